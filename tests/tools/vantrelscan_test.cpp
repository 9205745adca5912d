// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan run as a process: JSON documents scripts rely on, and one stderr line on bad input.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "test_env.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Result {
    int status = -1;  // exit status; -1 when the process did not exit normally
    std::string out, err;
};

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Scratch {
public:
    Scratch() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("vantrelscan-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path write(const std::string &name, const std::string &text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    const fs::path &dir() const { return dir_; }

    // Runs vantrelscan with args, without a shell, capturing stdout and stderr in files.
    Result run(const std::vector<std::string> &args) const {
        const fs::path outFile = dir_ / "stdout.txt", errFile = dir_ / "stderr.txt";
        vantrel::test::setEnv("XDG_CACHE_HOME", dir_.string());   // the BSDL library index stays here
        vantrel::test::setEnv("XDG_CONFIG_HOME", dir_.string());  // and the settings file is the test's own
        Result r;
        r.status = spawnAndWait(args, outFile, errFile);
        r.out = textLines(slurp(outFile));
        r.err = textLines(slurp(errFile));
        return r;
    }

private:
    // The tool writes text lines, ended by "\r\n" on Windows; compared here as "\n".
    static std::string textLines(std::string text) {
#ifdef _WIN32
        std::string lines;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
        return lines;
#else
        return text;
#endif
    }
#ifdef _WIN32
    // One argument as the C run-time splits a command line: quoted, with the backslashes before a
    // quote doubled.
    static std::wstring quoted(const std::wstring &arg) {
        std::wstring text = L"\"";
        std::size_t backslashes = 0;
        for (const wchar_t c : arg) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
            backslashes = 0;
            text += c;
        }
        text.append(2 * backslashes, L'\\');
        return text + L"\"";
    }
    static HANDLE inheritableFile(const fs::path &file) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    static int spawnAndWait(const std::vector<std::string> &args, const fs::path &outFile, const fs::path &errFile) {
        const fs::path exe = fs::path(VANTREL_BIN_DIR) / "vantrelscan.exe";
        std::wstring commandLine = quoted(exe.wstring());
        for (const auto &a : args) commandLine += L" " + quoted(fs::path(a).wstring());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = inheritableFile(outFile);
        startup.hStdError = inheritableFile(errFile);
        PROCESS_INFORMATION process{};
        int status = -1;
        if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        CloseHandle(startup.hStdOutput);
        CloseHandle(startup.hStdError);
        return status;
    }
#else
    static int spawnAndWait(const std::vector<std::string> &args, const fs::path &outFile, const fs::path &errFile) {
        const fs::path exe = fs::path(VANTREL_BIN_DIR) / "vantrelscan";
        std::vector<std::string> argv{exe.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char *> cargv;
        for (auto &a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        int status = -1;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, cargv.data(), environ) == 0) {
            int wstatus = 0;
            waitpid(pid, &wstatus, 0);
            if (WIFEXITED(wstatus)) status = WEXITSTATUS(wstatus);
        }
        posix_spawn_file_actions_destroy(&actions);
        return status;
    }
#endif

    fs::path dir_;
};

const char *fixture =
    "entity Fixie is\n"
    "generic (PHYSICAL_PIN_MAP : string := \"DIP8\");\n"
    "attribute INSTRUCTION_OPCODE of Fixie : entity is\n"
    "\"EXTEST (00),\" &\n"
    "\"BYPASS (11)\";\n"
    "attribute IDCODE_REGISTER of Fixie : entity is\n"
    "\"0001\" &\n"
    "\"0000000000000101\" &\n"
    "\"00000000011\" &\n"
    "\"1\";\n"
    "attribute BOUNDARY_REGISTER of Fixie : entity is\n"
    "\"2 (BC_1, *, control, 0),\" &\n"
    "\"1 (BC_2, Q, OUTPUT3, X, 2, 0, Z),\" &\n"
    "\"0 (BC_4, D(0), input, 1)\";\n"
    "constant DIP8 : PIN_MAP_STRING :=\n"
    "\"Q : 1,\" &\n"
    "\"D : (2, 3),\" &\n"
    "\"VCC : 8\";\n"
    "constant SO8 : PIN_MAP_STRING := \"Q : 5\";\n"
    "end Fixie;\n"
    "entity Second is\n"
    "end Second;\n";

// A file the library check passes clean: ports declared, every attribute BSDL asks for. Its IDCODE
// is the fixture's.
const char *checkedFixture =
    "entity Fixie is\n"
    "generic (PHYSICAL_PIN_MAP : string := \"DIP8\");\n"
    "port (Q : out bit; D : in bit_vector(0 to 1); VCC : linkage bit);\n"
    "attribute INSTRUCTION_LENGTH of Fixie : entity is 2;\n"
    "attribute INSTRUCTION_OPCODE of Fixie : entity is \"EXTEST (00), BYPASS (11)\";\n"
    "attribute IDCODE_REGISTER of Fixie : entity is\n"
    "\"0001\" & \"0000000000000101\" & \"00000000011\" & \"1\";\n"
    "attribute BOUNDARY_LENGTH of Fixie : entity is 3;\n"
    "attribute BOUNDARY_REGISTER of Fixie : entity is\n"
    "\"2 (BC_1, *, control, 0),\" &\n"
    "\"1 (BC_2, Q, OUTPUT3, X, 2, 0, Z),\" &\n"
    "\"0 (BC_4, D(0), input, 1)\";\n"
    "constant DIP8 : PIN_MAP_STRING := \"Q : 1, D : (2, 3), VCC : 8\";\n"
    "end Fixie;\n";

int countLines(const std::string &text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

TEST(VantrelscanBsdl, JsonDocument) {
    Scratch s;
    const auto file = s.write("fixie.bsd", fixture);
    const Result r = s.run({"bsdl", file.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["file"], file.string());
    ASSERT_EQ(doc["entities"].size(), 2u);
    const json &e = doc["entities"][0];
    EXPECT_EQ(e["name"], "Fixie");
    EXPECT_EQ(e["idcode"], "00010000000000000101000000000111");
    EXPECT_EQ(e["instructions"], json::parse(R"j([{"name":"EXTEST","opcode":"00","opcodes":["00"]},
        {"name":"BYPASS","opcode":"11","opcodes":["11"]}])j"));
    EXPECT_EQ(e["boundary_length"], 3);  // the register's length in cells
    EXPECT_EQ(e["highest_cell"], 2);
    EXPECT_EQ(e["cells"], json::parse(R"j([
        {"number":0,"cell":4,"port":"D(0)","function":"input","safe":"1","control":-1,"disable_value":"","disable_result":"","type":"BC_4"},
        {"number":1,"cell":2,"port":"Q","function":"output3","safe":"X","control":2,"disable_value":"0","disable_result":"z","type":"BC_2"},
        {"number":2,"cell":1,"port":"*","function":"control","safe":"0","control":-1,"disable_value":"","disable_result":"","type":"BC_1"}])j"));
    EXPECT_EQ(e["default_package"], "DIP8");
    ASSERT_EQ(e["packages"].size(), 2u);
    EXPECT_EQ(e["packages"][0], json::parse(R"j({"name":"DIP8","pins":[
        {"name":"Q","pin":"1","number":1,"cells":2,"function":"output3"},
        {"name":"D(0)","pin":"2","number":2,"cells":1,"function":"input"},
        {"name":"D(1)","pin":"3","number":3,"cells":0,"function":""},
        {"name":"VCC","pin":"8","number":8,"cells":0,"function":""}]})j"));
    EXPECT_EQ(e["packages"][1]["name"], "SO8");
    // The second entity has no statements: empty fields, and no packages of its own.
    const json &second = doc["entities"][1];
    EXPECT_EQ(second["name"], "Second");
    EXPECT_EQ(second["idcode"], "");
    EXPECT_TRUE(second["cells"].empty());
    EXPECT_EQ(second["boundary_length"], 0);
    EXPECT_TRUE(second["highest_cell"].is_null());
    EXPECT_EQ(second["packages"].size(), 0u);
}

TEST(VantrelscanBsdl, TextOutput) {
    Scratch s;
    const Result r = s.run({"bsdl", s.write("fixie.bsd", fixture).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Entity: Fixie"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Package DIP8 (4 pins)"), std::string::npos) << r.out;
}

TEST(VantrelscanIdentify, JsonMatchAndNoMatch) {
    Scratch s;
    s.write("idcodes.dat", "00000000011;Fixie Works\n");
    s.write("FIXIE.BSD", fixture);
    Result r = s.run({"identify", "0x70005007", "--data", s.dir().string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);
    EXPECT_EQ(doc, json::parse(R"j({"idcode":"0x70005007","manufacturer_id":3,"part_number":5,"version":7,
        "vendor":"Fixie Works","name":"Fixie","file":"FIXIE.BSD","candidates":["FIXIE.BSD"],"notes":[]})j"));

    r = s.run({"identify", "1940303F", "--data", s.dir().string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    doc = json::parse(r.out);
    EXPECT_TRUE(doc["file"].is_null());
    EXPECT_TRUE(doc["candidates"].empty());
    EXPECT_EQ(doc["vendor"], "Atmel") << "--data adds to the data folder, whose maker table stays";
    EXPECT_EQ(doc["name"], "Unbekanntes IC Herst.:1F Part.: 9403 Version: 1");

    // Values a chain reads that are no IDCODE: a note says so.
    for (const auto &[value, note] :
         {std::pair{"1D040FFE", "bit 0 is 0: not an IDCODE"}, std::pair{"FFFFFFFF", "past the chain's end"}}) {
        r = s.run({"identify", value, "--data", s.dir().string(), "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        doc = json::parse(r.out);
        ASSERT_FALSE(doc["notes"].empty()) << value;
        EXPECT_NE(doc["notes"][0].get<std::string>().find(note), std::string::npos) << doc["notes"];
    }
}

// Each case: arguments (with @ for the scratch folder), the text the single stderr line must hold.
TEST(VantrelscanErrors, OneStderrLineAndExitStatus1) {
    Scratch s;
    s.write("unclosed.bsd", "entity E is\nattribute A of E : entity is\n\"x\" &\n");
    s.write("badcell.bsd", "entity E is\nattribute BOUNDARY_REGISTER of E : entity is \"0 (BC_1, A, foo, X)\";\n");
    s.write("badmap.bsd", "entity E is\nconstant P : PIN_MAP_STRING := \"A : (1, 2x)\";\n");
    s.write("empty.bsd", "");
    static const char garbageBytes[] = "\0\xff\xfe entity \x01 is\n attribute\r\0;";
    s.write("binary.bsd", std::string(garbageBytes, sizeof garbageBytes - 1));
    const std::string at = s.dir().string() + "/";
    const struct {
        std::vector<std::string> args;
        std::string needle;
    } cases[] = {
        {{"bsdl", at + "missing.bsd"}, at + "missing.bsd"},
        {{"bsdl", at + "unclosed.bsd", "--json"},
         at + "unclosed.bsd:4: file ends inside attribute A begun at line 2 (List index (0) out of bounds)"},
        {{"bsdl", at + "badcell.bsd"}, at + "badcell.bsd:2: Unkebannter Boundary Scan Cell Type foo"},
        {{"bsdl", at + "badmap.bsd"}, at + "badmap.bsd:2: pin map P: \"2x\" is not a pin designator in entry"},
        {{"bsdl", at + "empty.bsd", "--json"}, at + "empty.bsd: no entity found"},
        {{"bsdl", at + "binary.bsd", "--json"}, at + "binary.bsd: no entity found"},
#ifndef _WIN32
        {{"bsdl", "/dev/zero"}, "/dev/zero: not a regular file"},
#endif
        {{"bsdl", at}, at},
        {{"identify", "xyz"}, "\"xyz\""},
        {{"identify", "1940303F", "--data", at + "empty.bsd"}, "--data " + at + "empty.bsd: not a folder"},
        {{"identify", "123456789"}, "123456789"},
        // An empty value is not taken for "not given".
        {{"sample", "--adapter", "0", "--device", "0", "--count", "5", "--vcd", ""}, "option --vcd is empty"},
        {{"identify", "0x70005007", "--data", ""}, "option --data is empty"},
    };
    for (const auto &c : cases) {
        const Result r = s.run(c.args);
        EXPECT_EQ(r.status, 1) << c.args[1] << "\n" << r.out << r.err;
        EXPECT_EQ(countLines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.needle), std::string::npos) << r.err;
    }
}

// A bad line of the index and a broken file of the data folder are skipped with a note naming them.
TEST(VantrelscanIdentify, BadIndexLineAndBrokenFileAreNotes) {
    Scratch s;
    s.write("idcodes.dat", "0000 0000011;Blank in the key\n00000000011;Fixie Works\n");
    s.write("a_broken.bsd", "entity E is\nattribute A of E : entity is \"x\" &\n");
    s.write("fixie.bsdl", fixture);
    const Result r = s.run({"identify", "70005007", "--data", s.dir().string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["name"], "Fixie");
    EXPECT_EQ(doc["vendor"], "Fixie Works");
    ASSERT_EQ(doc["notes"].size(), 2u);
    EXPECT_EQ(doc["notes"][0],
              (s.dir() / "idcodes.dat").string() + ":1: skipped: key \"0000 0000011\" is not a row of binary digits");
    EXPECT_EQ(doc["notes"][1], "skipped: " + (s.dir() / "a_broken.bsd").string() +
                                   ":3: file ends inside attribute A begun at line 2 (List index (0) out of bounds)");
}

TEST(VantrelscanCheck, OneLinePerFileAndExitStatus) {
    Scratch s;
    s.write("fixie.bsd", checkedFixture);
    std::filesystem::create_directories(s.dir() / "sub");
    s.write("sub/Broken.BSDL",
            "entity E is\nattribute BOUNDARY_REGISTER of E : entity is \"x (BC_1, A, input, X)\";\nend E;\n");
    s.write("sub/notes.txt", "not a BSDL file");
    Result r = s.run({"check", s.dir().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "OK   " + (s.dir() / "fixie.bsd").string() +
                         "  Fixie IDCODE 0x10005007 3 cells packages DIP8\n"
                         "FAIL " +
                         (s.dir() / "sub" / "Broken.BSDL").string() +
                         ":2: cell number \"x\" is not a number in cell \"x (BC_1, A, input, X)\"\n");
    r = s.run({"check", (s.dir() / "fixie.bsd").string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["failed"], 0);
    EXPECT_EQ(doc["files"][0]["entities"][0], json::parse(R"j({"name":"Fixie","idcode":"0x10005007","cells":3,
        "instructions":2,"packages":["DIP8"]})j"));
    EXPECT_TRUE(doc["files"][0]["warnings"].empty());
}

// Faults of a file the tool copes with: OK with the count and the list below it, the same in the
// JSON; --strict fails them. A file whose fault is an error fails either way.
TEST(VantrelscanCheck, WarningsAndStrict) {
    Scratch s;
    std::string warned = checkedFixture;
    warned.replace(warned.find("BOUNDARY_LENGTH of"), 15, "BOUNDARY_WIDTH");
    const std::string file = s.write("warned.bsd", warned).string();
    const std::string warning = file + ":9: entity Fixie has no BOUNDARY_LENGTH: the highest cell number counts";
    Result r = s.run({"check", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK (1 warning) " + file + "  Fixie IDCODE 0x10005007 3 cells packages DIP8\n" +
                         "     warning: " + warning + "\n");
    r = s.run({"check", file, "--strict"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "FAIL " + file + ": 1 warning (--strict)\n     warning: " + warning + "\n");
    for (const bool strict : {false, true}) {
        std::vector<std::string> args{"check", file, "--json"};
        if (strict) args.push_back("--strict");
        r = s.run(args);
        EXPECT_EQ(r.status, strict ? 1 : 0) << r.err;
        const json doc = json::parse(r.out);
        EXPECT_EQ(doc["failed"], strict ? 1 : 0);
        EXPECT_EQ(doc["files"][0]["ok"], !strict);
        EXPECT_EQ(doc["files"][0]["warnings"], json::parse(R"j([{"line":9,
            "message":"entity Fixie has no BOUNDARY_LENGTH: the highest cell number counts"}])j"));
    }
    std::string broken = checkedFixture;
    broken.replace(broken.find("EXTEST (00)"), 11, "EXTEST (0z)");
    const std::string brokenFile = s.write("broken.bsd", broken).string();
    r = s.run({"check", brokenFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "FAIL " + brokenFile + ":5: instruction EXTEST: opcode \"0z\" is not made of 0, 1 and X\n");
}

TEST(VantrelscanBsdl, SeveralFilesAndBytesThatAreNotUtf8) {
    Scratch s;
    const auto one = s.write("one.bsd", fixture);
    const auto two = s.write("two.bsd", "-- \xa9 1997, \x93quoted\x94\nentity T\xe9st is\nend;\n");
    const Result r = s.run({"bsdl", one.string(), two.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0]["entities"].size(), 2u);
    EXPECT_EQ(doc[1]["entities"][0]["name"], "T\\xE9st");
}

// The shipped demo board through the simulated adapter: the chain is listed by name, and EXTEST on
// the first chip drives pins that the second chip, sampling in the same passes, reads back.
TEST(VantrelscanDemoBoard, ChainAndExtestSeenByAnotherChip) {
    vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
    Scratch scratch;
    const Result chain = scratch.run({"chain", "--json"});
    ASSERT_EQ(chain.status, 0) << chain.err;
    const json adapters = json::parse(chain.out)["adapters"];
    ASSERT_EQ(adapters.size(), 1u);
    ASSERT_EQ(adapters[0]["device_count"], 5);
    EXPECT_EQ(adapters[0]["devices"][0]["name"], "VT40D");
    EXPECT_EQ(adapters[0]["devices"][1]["vendor"], "Vantrel Demo");

    const std::string levels = "10110010";  // PB(0) .. PB(7), wired to the second chip's PB(0) .. PB(7)
    std::vector<std::string> args{"sample",        "--adapter", "0",       "--device", "0",
                                  "--instruction", "EXTEST",    "--watch", "1",        "--json"};
    for (size_t i = 0; i < levels.size(); ++i) {
        args.push_back("--set");
        args.push_back("PB(" + std::to_string(i) + ")=" + (levels[i] == '1' ? "on" : "off"));
    }
    const Result sample = scratch.run(args);
    ASSERT_EQ(sample.status, 0) << sample.err;
    const json doc = json::parse(sample.out);
    EXPECT_EQ(doc["instruction"], "EXTEST");
    // The watched chip's own logic must not drive the nets while another drives them.
    EXPECT_EQ(doc["watch"]["instruction"], "EXTEST");
    std::map<std::string, std::string> seen;
    for (const auto &pin : doc["watch"]["pins"]) seen[pin["name"]] = pin["in"];
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(seen["PB(" + std::to_string(i) + ")"], levels[i] == '1' ? "on" : "off") << i;
}

// Several chips watched, each under the instruction given or the safe default; levels set under an
// instruction that drives nothing, and a chip watched twice, are refused before anything is sent.
TEST(VantrelscanDemoBoard, SeveralChipsWatchedAndSetNeedsADrivingInstruction) {
    vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
    Scratch scratch;
    const Result r = scratch.run({"sample", "--adapter", "0", "--device", "0", "--instruction", "EXTEST", "--set",
                                  "PB(0)=on", "--watch", "1,2:SAMPLE", "--watch", "3:BYPASS", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json watches = json::parse(r.out)["watches"];
    ASSERT_EQ(watches.size(), 3u);
    const char *expected[][2] = {{"1", "EXTEST"}, {"2", "SAMPLE"}, {"3", "BYPASS"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(watches[i]["device"], std::stoi(expected[i][0]));
        EXPECT_EQ(watches[i]["instruction"], expected[i][1]);
    }
    const struct {
        std::vector<std::string> args;
        const char *message;
        int status;
    } refused[] = {
        {{"--instruction", "SAMPLE", "--set", "PB(0)=on"}, "under SAMPLE", 2},
        {{"--watch", "1", "--watch", "1:SAMPLE"}, "twice", 1},
        {{"--watch", "1:"}, "K:INSTRUCTION", 1},
    };
    for (const auto &c : refused) {
        std::vector<std::string> args{"sample", "--adapter", "0", "--device", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result bad = scratch.run(args);
        EXPECT_EQ(bad.status, c.status) << c.message;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    }
}

// Scenarios of the simulated adapter written beside the demo chips' files.
class SimulatedBoard {
public:
    explicit SimulatedBoard(const std::string &scenario) {
        for (const char *chip : {"vt40d.bsd", "vt32m.bsd", "vt100q.bsd"})
            fs::copy_file(fs::path(VANTREL_SOURCE_DATA_DIR) / chip, scratch.dir() / chip);
        vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
        vantrel::test::setEnv("VANTREL_SIM_SCENARIO", scratch.write("board.scenario", scenario).string());
    }
    ~SimulatedBoard() { vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO"); }
    Scratch scratch;
};

// Chips without IDCODE at the start, in the middle and at the end; VT32M's file lies about its
// boundary register. Every chip in its place, the lie in "checks".
TEST(VantrelscanChain, ChipsWithoutIdcodeAndAFileThatLies) {
    SimulatedBoard board(
        "adapter\nchip A irlen=3\nchip U1 bsdl=vt40d.bsd\nchip B irlen=5\nchip U3 bsdl=vt32m.bsd boundary=40\n"
        "chip U4 bsdl=vt100q.bsd\nchip C irlen=2\n");
    const Result r = board.scratch.run({"chain", "--json", "--data", VANTREL_SOURCE_DATA_DIR});
    ASSERT_EQ(r.status, 0) << r.err;
    const json devices = json::parse(r.out)["adapters"][0]["devices"];
    std::vector<std::string> names;
    for (const auto &d : devices) names.push_back(d["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"kein IDCODE (Position 0)", "VT40D", "kein IDCODE (Position 2)", "VT32M",
                                               "VT100Q", "kein IDCODE (Position 5)"}));
    EXPECT_EQ(devices[0]["idcode"], nullptr);
    EXPECT_EQ(devices[3]["idcode"], "0x1D032FFF");
    // Three chips without a file: their register lengths cannot be told apart, so the checks that
    // need a load do not run; the version is still compared.
    ASSERT_FALSE(devices[3]["checks"].empty());

    SimulatedBoard lone("adapter\nchip A irlen=3\nchip U3 bsdl=vt32m.bsd boundary=40\n");
    const Result l = lone.scratch.run({"chain", "--json", "--data", VANTREL_SOURCE_DATA_DIR});
    ASSERT_EQ(l.status, 0) << l.err;
    const json checks = json::parse(l.out)["adapters"][0]["devices"][1]["checks"];
    bool boundaryFailed = false;
    for (const auto &c : checks)
        if (c["check"] == "boundary_length")
            boundaryFailed = c["ok"] == false && c["expected"] == "52" && c["measured"] == "40";
    EXPECT_TRUE(boundaryFailed) << checks.dump();
}

// The chips' checks by their language-neutral names in the JSON, worded in English in the text.
TEST(VantrelscanChain, ChecksNamedForScriptsAndWordedInEnglish) {
    SimulatedBoard board("adapter\nchip U1 bsdl=vt40d.bsd\nchip U3 bsdl=vt32m.bsd boundary=40\n");
    const Result j = board.scratch.run({"chain", "--json", "--data", VANTREL_SOURCE_DATA_DIR});
    ASSERT_EQ(j.status, 0) << j.err;
    std::vector<std::string> ids;
    const json doc = json::parse(j.out);
    for (const auto &c : doc["adapters"][0]["devices"][1]["checks"]) ids.push_back(c["check"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"ir_length", "ir_capture", "idcode_version", "boundary_length"}));
    const Result t = board.scratch.run({"chain", "--data", VANTREL_SOURCE_DATA_DIR});
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.out.find("      check failed: boundary register length: file 52, chip 40\n"), std::string::npos)
        << t.out;
    EXPECT_EQ(t.out.find("Länge"), std::string::npos) << t.out;
}

// Two chips without IDCODE side by side beside one with a file: their lengths are not told apart,
// but BYPASS is all ones at any length, so the chip with the file is sampled and its checks pass.
TEST(VantrelscanSample, TwoChipsWithoutIdcodeSideBySideLeaveTheOtherSampled) {
    struct Case {
        const char *chain;
        int device;  // VT40D's place
    };
    for (const Case &c : {Case{"chip U1 bsdl=vt40d.bsd\nchip A irlen=3\nchip B irlen=5\n", 0},
                          Case{"chip A irlen=3\nchip B irlen=5\nchip U1 bsdl=vt40d.bsd\n", 2}}) {
        SCOPED_TRACE(c.chain);
        SimulatedBoard board(std::string("adapter\n") + c.chain + "tie U1.PD(0) high\ntie U1.PD(1) low\n");
        const Result chain = board.scratch.run({"chain", "--json", "--data", VANTREL_SOURCE_DATA_DIR});
        ASSERT_EQ(chain.status, 0) << chain.err;
        const json listed = json::parse(chain.out);
        const json &checks = listed["adapters"][0]["devices"][c.device]["checks"];
        EXPECT_FALSE(checks.empty());
        for (const auto &check : checks) EXPECT_TRUE(check["ok"].get<bool>()) << check.dump();
        const Result r = board.scratch.run({"sample", "--adapter", "0", "--device", std::to_string(c.device), "--json",
                                            "--data", VANTREL_SOURCE_DATA_DIR});
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, std::string> levels;
        const json sampled = json::parse(r.out);
        for (const auto &pin : sampled["pins"]) levels[pin["name"].get<std::string>()] = pin["in"].get<std::string>();
        EXPECT_EQ(levels["PD(0)"], "on") << r.out;
        EXPECT_EQ(levels["PD(1)"], "off") << r.out;
    }
}

// A chain whose TDO sticks from the start: the read fails with the English sentence, in the text and
// in the JSON "message", and the JSON names its kind.
TEST(VantrelscanChain, FailedReadIsWordedInEnglishWithItsKind) {
    for (const char *level : {"1 (high)", "0 (low)"}) {
        SCOPED_TRACE(level);
        SimulatedBoard board(std::string("adapter tdo_stuck=") + level[0] + "\nchip U1 bsdl=vt40d.bsd\n");
        const std::string sentence = std::string("TDO stays at ") + level +
                                     ": no chip answers. Check the TDO line, the cable and the board's power.";
        const Result j = board.scratch.run({"chain", "--json", "--data", VANTREL_SOURCE_DATA_DIR});
        ASSERT_EQ(j.status, 1) << "a chain not read fails the command\n" << j.err;
        const json adapter = json::parse(j.out)["adapters"][0];
        EXPECT_EQ(adapter["device_count"], -1);
        EXPECT_EQ(adapter["message_kind"], "stuck_tdo");
        EXPECT_EQ(adapter["message"], sentence);
        const Result t = board.scratch.run({"chain", "--data", VANTREL_SOURCE_DATA_DIR});
        ASSERT_EQ(t.status, 1) << t.err;
        EXPECT_NE(t.out.find("chain not readable (no device count)\n  reading the chain failed: " + sentence + "\n"),
                  std::string::npos)
            << t.out;
        const Result s =
            board.scratch.run({"sample", "--adapter", "0", "--device", "0", "--data", VANTREL_SOURCE_DATA_DIR});
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(s.err, "vantrelscan: reading the chain of adapter 0 failed: " + sentence + "\n");
    }
    // A chain read whole has neither.
    SimulatedBoard healthy("adapter\nchip U1 bsdl=vt40d.bsd\n");
    const Result r = healthy.scratch.run({"chain", "--json", "--data", VANTREL_SOURCE_DATA_DIR});
    ASSERT_EQ(r.status, 0) << r.err;
    const json adapter = json::parse(r.out)["adapters"][0];
    EXPECT_FALSE(adapter.contains("message"));
    EXPECT_FALSE(adapter.contains("message_kind"));
}

// A transfer that fails in the middle of the passes: exit 1 with the adapter's message, no pin list.
// Without the failure, --count reports the rate reached.
TEST(VantrelscanSample, FailedTransferExitsWithTheMessageAndCountReportsTheRate) {
    const std::vector<std::string> args{"sample",  "--adapter", "0",      "--device", "0",
                                        "--count", "40",        "--json", "--data",   VANTREL_SOURCE_DATA_DIR};
    {
        SimulatedBoard board("adapter\nchip U1 bsdl=vt40d.bsd\n");
        const Result r = board.scratch.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = json::parse(r.out);
        EXPECT_EQ(doc["shifts"], 40);
        EXPECT_GT(doc["cycles_per_second"].get<double>(), 0.0);
    }
    SimulatedBoard board("adapter fail_after=200\nchip U1 bsdl=vt40d.bsd\n");
    const Result r = board.scratch.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(countLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("vantrelscan: the adapter does not answer: "), std::string::npos) << r.err;
}

// A lone chip whose TDO sticks at one level in the middle of the passes: exit 1 with the one message
// that names it (a lone chip has no BYPASS or IDCODE bits in its path to give it away).
TEST(VantrelscanSample, TdoStuckDuringThePassesOfALoneChip) {
    for (const char *level : {"1 (high)", "0 (low)"}) {
        SCOPED_TRACE(level);
        SimulatedBoard board(std::string("adapter tdo_stuck=") + level[0] +
                             " tdo_stuck_after=200\nchip U1 bsdl=vt40d.bsd\n");
        const Result r = board.scratch.run({"sample", "--adapter", "0", "--device", "0", "--count", "40", "--json",
                                            "--data", VANTREL_SOURCE_DATA_DIR});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(countLines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(std::string("TDO stays at ") + level + " while shifting: no chip answers."),
                  std::string::npos)
            << r.err;
    }
}

// A scenario the simulator rejects: its reason, with the line, instead of "no adapter".
TEST(VantrelscanChain, RejectedScenarioIsShownWithItsLine) {
    SimulatedBoard board("adapter\nchip U1 bsdl=vt40d.bsd\nnet U9.A U1.PB(0)\n");
    const Result r = board.scratch.run({"chain"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 3: unknown chip 'U9'"), std::string::npos) << r.err;
}

// An adapter whose very first request, the firmware type, fails is named with that request and fails
// the command; one with another firmware is named too, and a working adapter beside it is read.
// Commands that only use the adapters warn about them on stderr.
TEST(VantrelscanChain, AdaptersThatCannotBeUsedAreNamed) {
    struct Case {
        const char *options;
        const char *reason;
        int status;
    };
    const Case cases[] = {
        {"fail_after=0", "the firmware-type request (FUNC_TYPE) failed (result -5)", 1},
        {"firmware=3", "it runs firmware type 3, not the JTAG firmware (type 10)", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        SimulatedBoard board(std::string("adapter ") + c.options + "\nchip U1 bsdl=vt40d.bsd\n");
        const Result t = board.scratch.run({"chain", "--data", VANTREL_SOURCE_DATA_DIR});
        EXPECT_EQ(t.status, c.status) << t.err;
        EXPECT_EQ(t.out.find("No adapter found"), std::string::npos) << t.out;
        EXPECT_EQ(t.out.rfind(std::string("Vantrel adapter, bus 1 device 2, cannot be used: ") + c.reason, 0), 0u)
            << t.out;
        const Result j = board.scratch.run({"chain", "--json", "--data", VANTREL_SOURCE_DATA_DIR});
        EXPECT_EQ(j.status, c.status) << j.err;
        const json unusable = json::parse(j.out)["unusable"];
        ASSERT_EQ(unusable.size(), 1u) << j.out;
        EXPECT_EQ(unusable[0]["address"], 2);
        EXPECT_EQ(unusable[0]["failed"], c.status == 1);
        const Result s =
            board.scratch.run({"sample", "--adapter", "0", "--device", "0", "--data", VANTREL_SOURCE_DATA_DIR});
        EXPECT_EQ(s.status, 1);
        EXPECT_NE(s.err.find(std::string("warning: Vantrel adapter, bus 1 device 2, cannot be used: ") + c.reason),
                  std::string::npos)
            << s.err;
    }
    // Beside a working adapter: both listed, the working one read.
    SimulatedBoard both("adapter fail_after=0\nadapter\nchip U1 bsdl=vt40d.bsd\n");
    const Result r = both.scratch.run({"chain", "--data", VANTREL_SOURCE_DATA_DIR});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Vantrel adapter, bus 1 device 2, cannot be used: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Adapter 0 (Vantrel adapter, bus 1 device 3): 1 device\n"), std::string::npos) << r.out;
}

// The STM32F405 of the vendor corpus in the simulator: under EXTEST its PA pins, each with a
// separate output, control and input cell, are driven and read back through their input cells.
// A pin switched to z reads the pull of the board. (PA13 to PA15 are the TAP's own pins, JTMS,
// JTCK and JTDI, in this package; they have no boundary cells.)
TEST(VantrelscanCorpusBoard, Stm32f405PortADrivenUnderExtestAndReadBack) {
    Scratch scratch;
    const std::string corpus = VANTREL_CORPUS_DIR;
    const auto scenario = scratch.write("stm32.scenario",
                                        "adapter\n"
                                        "chip U1 bsdl=" +
                                            corpus +
                                            "/st/STM32F405_415_407_417_LQFP64.bsd\n"
                                            "pull U1.PA5 up\n");
    vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    vantrel::test::setEnv("VANTREL_SIM_SCENARIO", scenario.string());
    const std::string levels = "1011001110001";  // PA0 .. PA12
    for (const bool inverted : {false, true}) {
        std::vector<std::string> args{"sample",        "--adapter", "0",      "--device",     "0",
                                      "--instruction", "EXTEST",    "--data", corpus + "/st", "--json"};
        for (size_t i = 0; i < levels.size(); ++i) {
            const bool on = (levels[i] == '1') != inverted;
            args.push_back("--set");
            args.push_back("PA" + std::to_string(i) + "=" + (i == 5 ? "z" : on ? "on" : "off"));
        }
        const Result r = scratch.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = json::parse(r.out);
        EXPECT_EQ(doc["name"], "STM32F405_415_407_417_LQFP64");
        EXPECT_EQ(doc["package"], "LQFP64_PACKAGE");
        EXPECT_EQ(doc["instruction"], "EXTEST");
        std::map<std::string, json> pins;
        for (const auto &pin : doc["pins"]) pins[pin["name"]] = pin;
        for (size_t i = 0; i < levels.size(); ++i) {
            const json &pin = pins["PA" + std::to_string(i)];
            const bool on = (levels[i] == '1') != inverted;
            const std::string want = i == 5 ? "on" : on ? "on" : "off";  // PA5 floats to its pull-up
            EXPECT_EQ(pin["type"], "output3") << i;
            EXPECT_EQ(pin["state"], i == 5 ? "z" : want) << i;
            EXPECT_EQ(pin["in"], want) << "PA" << i << (inverted ? " inverted" : "");
        }
    }
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
    vantrel::test::unsetEnv("VANTREL_LIBUSB");
}

// Pins the STM32F405 drives against a short (PA0 held low, PA1 held high by the board) are reported
// as conflicts from the second pass on, in the JSON and after the levels in the text; a pin driven
// on a free net is not.
TEST(VantrelscanCorpusBoard, PinsDrivenAgainstAShortAreConflicts) {
    Scratch scratch;
    const std::string corpus = VANTREL_CORPUS_DIR;
    const auto scenario =
        scratch.write("short.scenario", "adapter\nchip U1 bsdl=" + corpus +
                                            "/st/STM32F405_415_407_417_LQFP64.bsd\ntie U1.PA0 low\ntie U1.PA1 high\n");
    vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    vantrel::test::setEnv("VANTREL_SIM_SCENARIO", scenario.string());
    const std::vector<std::string> args{"sample",        "--adapter", "0",       "--device",     "0",
                                        "--instruction", "EXTEST",    "--data",  corpus + "/st", "--set",
                                        "PA0=on",        "--set",     "PA1=off", "--set",        "PA2=on"};
    for (const char *shifts : {"1", "2"}) {
        SCOPED_TRACE(shifts);
        std::vector<std::string> withJson = args;
        withJson.insert(withJson.end(), {"--shifts", shifts, "--json"});
        const Result r = scratch.run(withJson);
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = json::parse(r.out);
        std::map<std::string, json> pins;
        for (const auto &pin : doc["pins"]) pins[pin["name"]] = pin;
        const bool judged = std::string(shifts) == "2";  // the first pass captured before the pins were driven
        EXPECT_EQ(pins["PA0"]["conflict"], judged ? json("driven 1, reads 0") : json(nullptr));
        EXPECT_EQ(pins["PA1"]["conflict"], judged ? json("driven 0, reads 1") : json(nullptr));
        EXPECT_EQ(pins["PA2"]["conflict"], nullptr);
        if (judged) {
            EXPECT_EQ(pins["PA2"]["in"], "on");
        }
    }
    const Result t = scratch.run(args);
    ASSERT_EQ(t.status, 0) << t.err;
    std::istringstream lines(t.out);
    int conflicts = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("conflict: ") != std::string::npos) {
            ++conflicts;
            EXPECT_TRUE(line.find(" PA0 ") != std::string::npos || line.find(" PA1 ") != std::string::npos) << line;
        }
    EXPECT_EQ(conflicts, 2) << t.out;
    EXPECT_NE(t.out.find("on   off  conflict: driven 1, reads 0\n"), std::string::npos) << t.out;
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
    vantrel::test::unsetEnv("VANTREL_LIBUSB");
}

namespace {

// The demo board through the simulated adapter, with the scenario's text changed by `extra` lines.
void useDemoBoard(const Scratch &scratch, const std::string &extra = "") {
    vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    if (extra.empty()) {
        vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
        return;
    }
    const std::string demo = slurp(fs::path(VANTREL_BIN_DIR) / "data" / "demo.scenario");
    const fs::path file = scratch.write("demo.scenario", demo + extra);
    for (const auto &entry : fs::directory_iterator(fs::path(VANTREL_BIN_DIR) / "data"))
        if (entry.path().extension() == ".bsd")
            fs::copy_file(entry.path(), scratch.dir() / entry.path().filename(), fs::copy_options::overwrite_existing);
    vantrel::test::setEnv("VANTREL_SIM_SCENARIO", file.string());
}

// Value changes per wire name of a dump: "time:value" in order.
std::map<std::string, std::vector<std::string>> vcdChanges(const std::string &text) {
    std::map<std::string, std::string> names;
    std::map<std::string, std::vector<std::string>> changes;
    std::istringstream in(text);
    std::string line, time = "0";
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w, type, size, code, name;
        words >> w;
        if (w == "$var" && words >> type >> size >> code >> name) names[code] = name;
        if (w.size() > 1 && w[0] == '#') time = w.substr(1);
        if (w.size() > 1 && std::string("01xz").find(w[0]) != std::string::npos && names.count(w.substr(1)))
            changes[names[w.substr(1)]].push_back(time + ":" + w[0]);
    }
    return changes;
}

}  // namespace

// The demo board's clock and counter, recorded and read back by sigrok-cli with the same changes.
TEST(VantrelscanRecording, SampleCountWritesAVcdThatSigrokReadsBack) {
    Scratch scratch;
    useDemoBoard(scratch);
    const fs::path vcd = scratch.dir() / "demo.vcd";
    const Result r = scratch.run({"sample", "--adapter", "0", "--device", "3", "--count", "40", "--vcd", vcd.string(),
                                  "--pins", "CLK,DIN(0),DIN(1),PA(0)", "--watch", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["recording"]["captures"], 40);
    EXPECT_EQ(doc["recording"]["signals"], 4);
    EXPECT_EQ(doc["recording"]["written"], true);
    const auto changes = vcdChanges(slurp(vcd));
    ASSERT_EQ(changes.size(), 4u) << slurp(vcd);
    EXPECT_EQ(changes.at("CLK").size(), 40u) << "the initial value and 39 toggles";
    EXPECT_EQ(changes.at("DIN_0").size(), 20u);
    EXPECT_EQ(changes.at("PA_0").size(), 1u);

#ifdef VANTREL_SIGROK_CLI
    // sigrok-cli: one row per microsecond; every change of the dump must be a change there.
    const std::string cmd = std::string(VANTREL_SIGROK_CLI) + " -I vcd -i '" + vcd.string() +
                            "' -O csv:header=false:label=channel > '" + (scratch.dir() / "csv").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::istringstream rows(slurp(scratch.dir() / "csv"));
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> seen;
    std::vector<char> last;
    std::string line;
    for (long row = -1; std::getline(rows, line);) {
        if (line.empty() || line[0] == ';' || line.rfind("META", 0) == 0) continue;
        std::istringstream cells(line);
        std::vector<std::string> values;
        for (std::string c; std::getline(cells, c, ',');) values.push_back(c);
        if (names.empty()) {
            names = values;
            continue;
        }
        ++row;
        last.resize(values.size(), 0);
        for (size_t i = 0; i < values.size() && i < names.size(); ++i)
            if (row == 0 || values[i][0] != last[i]) seen[names[i]].push_back(std::to_string(row) + ":" + values[i]);
        for (size_t i = 0; i < values.size(); ++i) last[i] = values[i][0];
    }
    for (const auto &[name, list] : changes) EXPECT_EQ(seen[name], list) << name;
#endif
}

TEST(VantrelscanRecording, BadRecordingOptions) {
    Scratch scratch;
    useDemoBoard(scratch);
    const struct {
        std::vector<std::string> extra;
        const char *message;
    } cases[] = {
        {{"--vcd", "x.vcd"}, "--vcd FILE needs --count N"},
        {{"--count", "5", "--pins", "CLK"}, "--pins needs --count N and --vcd FILE"},
        {{"--count", "0", "--vcd", "x.vcd"}, "--count must be at least 1"},
        {{"--count", "1000001", "--vcd", "x.vcd"}, "--count must be at most 1000000"},
        {{"--count", "5", "--vcd", "x.vcd", "--shifts", "3"}, "--shifts and --count exclude each other"},
        {{"--count", "5", "--vcd", "x.vcd", "--pins", "NOPE"}, "--pins: pin \"NOPE\" not found in package"},
        {{"--count", "5", "--vcd", "x.vcd", "--pins", "7:CLK"}, "--pins: device 7 in \"7:CLK\" is not recorded"},
        {{"--count", "5", "--vcd", (scratch.dir() / "no" / "x.vcd").string()}, "cannot write the recording to"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"sample", "--adapter", "0", "--device", "3"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Result r = scratch.run(args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A golden that a save cannot replace stays byte for byte: made read-only, or with the write cut
// short (a limit on the size of files stands for a full disk), no temporary file left beside it.
TEST(VantrelscanSnapshot, FailedSaveLeavesTheGolden) {
    Scratch scratch;
    useDemoBoard(scratch);
    const fs::path golden = scratch.dir() / "golden.json";
    ASSERT_EQ(scratch.run({"snapshot", "save", golden.string()}).status, 0);
    const std::string saved = slurp(golden);
    ASSERT_GT(saved.size(), 1024u);
    auto leftovers = [&] {
        int count = 0;
        for (const auto &entry : fs::directory_iterator(scratch.dir()))
            count += entry.path().filename().string().rfind(".golden.json", 0) == 0;
        return count;
    };

    fs::permissions(golden, fs::perms::owner_read);
    Result r = scratch.run({"snapshot", "save", golden.string()});
    fs::permissions(golden, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write snapshot \"" + golden.string() + "\": the file is read-only"), std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(golden), saved);

#ifndef _WIN32
    // Files of at most 512 bytes; the signal ignored, so that the write fails instead of the process.
    const fs::path err = scratch.dir() / "limited.txt";
    const std::string command = "trap '' XFSZ; ulimit -f 1; exec '" +
                                (fs::path(VANTREL_BIN_DIR) / "vantrelscan").string() + "' snapshot save '" +
                                golden.string() + "' 2>'" + err.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(slurp(err).find("cannot write snapshot \"" + golden.string() + "\""), std::string::npos) << slurp(err);
    EXPECT_EQ(slurp(golden), saved);
#endif
    EXPECT_EQ(leftovers(), 0);
}

// Pipes and folders where a file is read or written are errors naming the file, never a wait for a
// writer or a reader that does not come; the pipe stays a pipe.
TEST(VantrelscanRecording, PipesAndFoldersAreNoFiles) {
    Scratch scratch;
    useDemoBoard(scratch);
    std::vector<fs::path> places{scratch.dir()};
#ifndef _WIN32
    const fs::path pipe = scratch.dir() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    places.push_back(pipe);
#endif
    for (const fs::path &place : places) {
        const std::vector<std::vector<std::string>> commands{
            {"sample", "--adapter", "0", "--device", "3", "--count", "5", "--vcd", place.string()},
            {"snapshot", "save", place.string()},
            {"snapshot", "compare", place.string()},
        };
        for (const auto &args : commands) {
            const Result r = scratch.run(args);
            EXPECT_EQ(r.status, 1) << args[0] << ' ' << place;
            EXPECT_NE(r.err.find(place.string()), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("Unable to open file"), std::string::npos) << r.err;
        }
    }
#ifndef _WIN32
    vantrel::test::setEnv("VANTREL_SIM_SCENARIO", pipe.string());
    const Result r = scratch.run({"chain"});
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(pipe.string() + ": not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_fifo(pipe));
#endif
}

// A golden board saved and compared: the same board matches; a board with a changed strap differs in
// exactly that pin; "don't care" pins are skipped; files of another board or not JSON compare nothing.
TEST(VantrelscanSnapshot, SaveCompareAndBadFiles) {
    Scratch scratch;
    useDemoBoard(scratch);
    const fs::path golden = scratch.dir() / "golden.json";
    Result r = scratch.run({"snapshot", "save", golden.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("chips to"), std::string::npos) << r.out;
    const json snap = json::parse(slurp(golden));
    ASSERT_EQ(snap["chips"].size(), 5u);
    EXPECT_EQ(snap["chips"][0]["instruction"], "SAMPLE");
    r = scratch.run({"snapshot", "compare", golden.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("The board matches"), std::string::npos) << r.out;

    useDemoBoard(scratch, "tie U4.PA(5) low\n");  // a board whose U4.PA(5) is shorted to ground
    r = scratch.run({"snapshot", "compare", golden.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "chip 3 (VT100Q) pin PA(5) [" + std::string(snap["chips"][3]["pins"][5]["designator"]) +
                         "]: saved 1, now 0\n1 difference from " + golden.string() + "\n");

    json careless = snap;
    careless["chips"][3]["pins"][5]["dontcare"] = true;
    const fs::path relaxed = scratch.write("relaxed.json", careless.dump());
    r = scratch.run({"snapshot", "compare", relaxed.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    json other = snap;
    other["chips"][1]["idcode"] = "0x12345678";
    json noSuch = snap;
    noSuch["chips"][0]["instruction"] = "NOPE";
    json unknownPin = snap;
    unknownPin["chips"][0]["pins"][0]["port"] = "NOSUCHPIN";
    json nothing = snap;  // every pin marked dontcare: nothing left to compare is no match
    for (auto &chip : nothing["chips"])
        for (auto &pin : chip["pins"]) pin["dontcare"] = true;
    const struct {
        fs::path file;
        const char *message;
    } bad[] = {
        {scratch.write("bad.json", "{\"format\": \"vantrel-snapshot\", "), "not a snapshot (no valid JSON)"},
        {scratch.write("other.json", other.dump()), "IDCODE"},
        {scratch.write("unknown.json", unknownPin.dump()), "has no pin NOSUCHPIN"},
        {scratch.dir() / "missing.json", "cannot read snapshot"},
        {scratch.write("nosuch.json", noSuch.dump()), "has no instruction NOPE"},
        {scratch.write("nothing.json", nothing.dump()), "nothing compared"},
    };
    // Each chip is read under the instruction it was saved in (SAMPLE for older files naming none): one
    // saved in IDCODE is compared by its IDCODE alone, in one line.
    // U4's clock and counter run on their own; another sequence of loads reads them elsewhere.
    json steady = snap;
    for (auto &pin : steady["chips"][3]["pins"])
        if (pin["port"] == "CLK" || std::string(pin["port"]).rfind("DIN(", 0) == 0) pin["dontcare"] = true;
    json idcodeOnly = steady;
    idcodeOnly["chips"][1]["instruction"] = "IDCODE";
    for (auto &pin : idcodeOnly["chips"][1]["pins"]) pin["level"] = "x";
    json older = steady;
    for (auto &chip : older["chips"]) {
        chip.erase("instruction");
        chip.erase("package");
    }
    const struct {
        fs::path file;
        int status;
        std::string out;
    } kept[] = {
        {scratch.write("idcode.json", idcodeOnly.dump()), 0,
         "chip 1 (" + std::string(snap["chips"][1]["name"]) +
             "): not read under a boundary instruction (saved IDCODE, now IDCODE), compared by IDCODE only\n"},
        {scratch.write("older.json", older.dump()), 0, ""},
    };
    useDemoBoard(scratch);
    for (const auto &c : kept) {
        r = scratch.run({"snapshot", "compare", c.file.string()});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
        EXPECT_NE(r.out.find("The board matches"), std::string::npos) << r.out;
    }
    for (const auto &c : bad) {
        r = scratch.run({"snapshot", "compare", c.file.string()});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(countLines(r.err), 1) << r.err;
    }
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
}

#ifdef VANTREL_USB1SIM_DIR
namespace {

// One board, the same chips on a Vantrel adapter and on an FT2232H probe (the libusb-1.0 stand-in
// put in front of the system's library for the tool), with a file that lies about VT32M's
// boundary register on both. On the probe, the first chip's port B feeds the last one's.
std::string twoProbeChains() {
    std::string chains;
    for (const std::string line : {"adapter", "ftdi chip=ft2232h serial=FTCLI1"}) {
        const std::string p = line == "adapter" ? "U" : "F";
        chains += line + "\nchip " + p + "1 bsdl=vt40d.bsd\nchip " + p + "2 bsdl=vt32m.bsd boundary=40\nchip " + p +
                  "3 irlen=5\nchip " + p + "4 bsdl=vt44q.bsd\n";
        chains += "tie " + p + "1.EN high\ntie " + p + "1.INT0 low\ntie " + p + "1.RESET high\n";
        chains += "tie " + p + "4.OE high\ntie " + p + "4.MODE low\ntie " + p + "4.RESET high\n";
    }
    for (int i = 0; i < 8; ++i) chains += "net F1.PB(" + std::to_string(i) + ") F4.PB(" + std::to_string(i) + ")\n";
    return chains;
}

class TwoProbeBoard {
public:
    explicit TwoProbeBoard(const std::string &chains = twoProbeChains()) {
        for (const char *chip : {"vt40d.bsd", "vt32m.bsd", "vt44q.bsd"})
            fs::copy_file(fs::path(VANTREL_SOURCE_DATA_DIR) / chip, scratch.dir() / chip);
        const char *libraryPath = std::getenv("LD_LIBRARY_PATH");
        oldLibraryPath = libraryPath ? libraryPath : "";
        vantrel::test::setEnv("LD_LIBRARY_PATH",
                              std::string(VANTREL_USB1SIM_DIR) + (libraryPath ? ":" + oldLibraryPath : ""));
        vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
        vantrel::test::setEnv("VANTREL_SIM_SCENARIO", scratch.write("board.scenario", chains).string());
    }
    ~TwoProbeBoard() {
        vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
        if (oldLibraryPath.empty())
            vantrel::test::unsetEnv("LD_LIBRARY_PATH");
        else
            vantrel::test::setEnv("LD_LIBRARY_PATH", oldLibraryPath);
    }
    Result run(std::vector<std::string> args) const {
        args.insert(args.end(), {"--data", VANTREL_SOURCE_DATA_DIR});
        return scratch.run(args);
    }
    Scratch scratch;
    std::string oldLibraryPath;
};

}  // namespace

// Both kinds of probe listed, the adapter first; the simulated adapter and the FTDI stand-in agree
// on every device, name and check, the lie included.
TEST(VantrelscanFtdi, ChainListsBothKindsWithTheSameDevicesAndChecks) {
    TwoProbeBoard board;
    const Result r = board.run({"chain", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json adapters = json::parse(r.out)["adapters"];
    ASSERT_EQ(adapters.size(), 2u) << r.out;
    EXPECT_EQ(adapters[0]["probe"]["kind"], "vantrel");
    EXPECT_EQ(adapters[1]["probe"]["kind"], "ftdi");
    EXPECT_EQ(adapters[1]["probe"]["name"], "generic-ft2232h");
    EXPECT_EQ(adapters[1]["probe"]["serial"], "FTCLI1");
    EXPECT_EQ(adapters[1]["probe"]["channel"], "A");
    const json &devices = adapters[1]["devices"];
    ASSERT_EQ(devices.size(), 4u) << r.out;
    EXPECT_EQ(devices, adapters[0]["devices"]);
    std::vector<std::string> names;
    for (const auto &d : devices) names.push_back(d["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"VT40D", "VT32M", "kein IDCODE (Position 2)", "VT44Q"}));
    bool lieSeen = false;
    for (const auto &c : devices[1]["checks"])
        lieSeen = lieSeen || (c["check"] == "boundary_length" && c["ok"] == false && c["measured"] == "40");
    EXPECT_TRUE(lieSeen) << devices[1]["checks"].dump();
}

// --probe picks one probe by serial or layout name; one that names none is an error naming it.
TEST(VantrelscanFtdi, ProbeOptionPicksOneOrNamesTheUnknown) {
    TwoProbeBoard board;
    const struct {
        std::string probe;
        const char *kind;
    } picks[] = {{"FTCLI1", "ftdi"}, {"GENERIC-FT2232H", "ftdi"}, {"vantrel", "vantrel"}};
    for (const auto &pick : picks) {
        const Result r = board.run({"chain", "--json", "--probe", pick.probe});
        ASSERT_EQ(r.status, 0) << pick.probe << ": " << r.err;
        const json adapters = json::parse(r.out)["adapters"];
        ASSERT_EQ(adapters.size(), 1u) << pick.probe;
        EXPECT_EQ(adapters[0]["probe"]["kind"], pick.kind) << pick.probe;
        EXPECT_EQ(adapters[0]["device_count"], 4) << pick.probe;
    }
    const Result r = board.run({"chain", "--probe", "NOPE1234"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(countLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("--probe NOPE1234: no such probe found"), std::string::npos) << r.err;
}

// An FT2232H divides 30 MHz by whole numbers: 7 MHz asked gives 7.5 MHz, said on stderr, in the
// probe's line and in the JSON.
TEST(VantrelscanFtdi, TckIsSetToTheNearestTheProbeMakes) {
    TwoProbeBoard board;
    Result r = board.run({"chain", "--probe", "FTCLI1", "--tck", "7M"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("TCK 7 MHz asked, set to 7.5 MHz"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("serial FTCLI1, bus "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", TCK 7.5 MHz): 4 devices"), std::string::npos) << r.out;
    r = board.run({"chain", "--json", "--probe", "FTCLI1", "--tck", "7M"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json probe = json::parse(r.out)["adapters"][0]["probe"];
    EXPECT_EQ(probe["tck_hz"], 7500000);
    EXPECT_EQ(probe["tck_asked_hz"], 7000000);
}

// EXTEST on the probe's first chip drives port B; the last chip, sampling in the same passes, reads
// it back: both through the FTDI probe, the adapter's chips untouched.
TEST(VantrelscanFtdi, SampleDrivesAndReadsAPinThroughTheProbe) {
    TwoProbeBoard board;
    for (const std::string levels : {"10110010", "01001101"}) {
        SCOPED_TRACE(levels);
        std::vector<std::string> args{"sample", "--probe",       "FTCLI1", "--adapter", "0", "--device",
                                      "0",      "--instruction", "EXTEST", "--watch",   "3", "--json"};
        for (size_t i = 0; i < levels.size(); ++i)
            args.insert(args.end(), {"--set", "PB(" + std::to_string(i) + ")=" + (levels[i] == '1' ? "on" : "off")});
        const Result r = board.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = json::parse(r.out);
        EXPECT_EQ(doc["instruction"], "EXTEST");
        EXPECT_EQ(doc["watch"]["name"], "VT44Q");
        std::map<std::string, std::string> seen;
        for (const auto &pin : doc["watch"]["pins"]) seen[pin["name"]] = pin["in"];
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(seen["PB(" + std::to_string(i) + ")"], levels[i] == '1' ? "on" : "off") << i;
    }
}

// The same chips on the Vantrel adapter, a CMSIS-DAP v2 probe (512-byte packets) and a v1 probe
// (64-byte HID reports): the probes list the devices and checks the adapter lists, for the demo
// board's chips and for a chain of vendor chips from the corpus.
TEST(VantrelscanCmsisDap, BothVersionsListTheSameDevicesAndChecksAsTheAdapter) {
    const std::string corpus = VANTREL_CORPUS_DIR, demo = VANTREL_SOURCE_DATA_DIR;
    const struct {
        const char *name;
        std::vector<std::string> chips;
        std::string data;
    } boards[] = {
        {"demo",
         {demo + "/vt40d.bsd", demo + "/vt44q.bsd", demo + "/vt32m.bsd", demo + "/vt100q.bsd", demo + "/vt64b.bsd"},
         demo},
        {"corpus",
         {corpus + "/atmel/ATMEGA128.bsdl", corpus + "/xilinx/xc7a35t_csg324.bsd", corpus + "/ti/am335x.bsd"},
         corpus},
    };
    for (const auto &board : boards) {
        SCOPED_TRACE(board.name);
        std::string chains;
        for (const std::string line : {"adapter", "cmsisdap version=2 serial=DAP2", "cmsisdap version=1 serial=DAP1"}) {
            chains += line + "\n";
            for (size_t i = 0; i < board.chips.size(); ++i)
                chains += "chip " + std::string(1, line[0] == 'a' ? 'U' : line.back()) + std::to_string(i) +
                          " bsdl=" + board.chips[i] + "\n";
        }
        TwoProbeBoard probes(chains);
        const Result r = probes.scratch.run({"chain", "--json", "--data", board.data});
        ASSERT_EQ(r.status, 0) << r.err;
        const json adapters = json::parse(r.out)["adapters"];
        ASSERT_EQ(adapters.size(), 3u) << r.out;
        EXPECT_EQ(adapters[0]["probe"]["kind"], "vantrel");
        ASSERT_EQ(adapters[0]["devices"].size(), board.chips.size()) << r.out;
        for (const int i : {1, 2}) {
            EXPECT_EQ(adapters[i]["probe"]["kind"], "cmsisdap");
            EXPECT_EQ(adapters[i]["probe"]["name"], "Vantrel CMSIS-DAP");
            EXPECT_EQ(adapters[i]["probe"]["serial"], i == 1 ? "DAP2" : "DAP1");
            EXPECT_EQ(adapters[i]["devices"], adapters[0]["devices"]) << i;
        }
    }
}

// --probe by serial or product name, --tck as asked; a probe without JTAG is refused with a
// message that says so, as a chain that cannot be read.
TEST(VantrelscanCmsisDap, ProbeOptionTckAndAProbeWithoutJtag) {
    TwoProbeBoard board(
        "cmsisdap version=2 serial=DAPX product=\"Bench DAP\"\nchip A bsdl=vt40d.bsd\n"
        "cmsisdap version=1 serial=SWD1 jtag=no\nchip B bsdl=vt40d.bsd\n");
    for (const std::string pick : {"DAPX", "bench dap"}) {
        const Result r = board.run({"chain", "--json", "--probe", pick, "--tck", "2M"});
        ASSERT_EQ(r.status, 0) << pick << ": " << r.err;
        const json probe = json::parse(r.out)["adapters"][0]["probe"];
        EXPECT_EQ(probe["serial"], "DAPX") << pick;
        EXPECT_EQ(probe["tck_hz"], 2000000) << pick;
    }
    const Result r = board.run({"chain", "--probe", "SWD1"});
    EXPECT_NE(r.out.find("reading the chain failed: CMSIS-DAP probe Vantrel CMSIS-DAP (bus 1, device "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("the probe has no JTAG"), std::string::npos) << r.out;
}

// vantrelscan svf on a board with the same two chips behind a Vantrel adapter (adapter 0) and an
// FT2232H probe (adapter 1): its exit status and its one stderr line per case.
TEST(VantrelscanSvf, ExitStatusAndMessagePerCase) {
    Scratch s;
    auto chips = [](const std::string &p) {
        return "chip " + p + "0 irlen=4 idcode=0x1234A0C3\nchip " + p + "1 irlen=5 idcode=0x0ABCD0E1\n";
    };
    const std::string scenario = "adapter\n" + chips("u") + "ftdi chip=ft2232h serial=SVFCLI\n" + chips("f");
    const char *libraryPath = std::getenv("LD_LIBRARY_PATH");
    const std::string oldLibraryPath = libraryPath ? libraryPath : "";
    vantrel::test::setEnv("LD_LIBRARY_PATH",
                          std::string(VANTREL_USB1SIM_DIR) + (libraryPath ? ":" + oldLibraryPath : ""));
    vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    vantrel::test::setEnv("VANTREL_SIM_SCENARIO", s.write("board.scenario", scenario).string());
    const std::string idcodes = "STATE RESET;\nSDR 64 TDI (0) TDO (0ABCD0E11234A0C3);\n";
    struct Case {
        std::string text;
        std::vector<std::string> options;
        int status;
        std::string says;  // on stdout for 0, else on stderr
    };
    const Case cases[] = {
        {idcodes, {}, 0, "PASS (2 statements, 1 scans, 1 with TDO compared)"},
        {idcodes + "RUNTEST 100 TCK;\n", {"--probe", "SVFCLI"}, 0, "PASS"},
        {idcodes + "SDR 64 TDI (0) TDO (0ABCD0E11234A0C2);\n",
         {"--adapter", "1"},
         1,
         "t.svf:3: TDO mismatch in SDR (64 bits): expected 0x0ABCD0E11234A0C2, read 0x0ABCD0E11234A0C3"},
        {idcodes + "RUNTEST 100 TCK;\n", {"--adapter", "0"}, 2, "t.svf:3: RUNTEST: 100 TCK in IDLE cannot be clocked"},
        {idcodes + "SDR 64 TDI (0) TDO (0ABCD0E11234A0C3\n", {}, 2, "t.svf:4: the file ends inside the SDR statement"},
        {idcodes, {"--adapter", "2"}, 2, "adapter 2 not found (2 probes)"},
        {idcodes, {"--probe", "NOSUCH"}, 2, "--probe NOSUCH: no such probe found"},
        // Only the file is read: the board is never asked, not even when there is none.
        {idcodes, {"--dry-run", "--probe", "NOSUCH"}, 0, "OK, not played"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"svf", s.write("t.svf", c.text).string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = s.run(args);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
        if (c.status != 0) {
            EXPECT_EQ(countLines(r.err), 1) << r.err;
        }
    }
    // XSVF: XSDRSIZE 64, XSDRTDO with c1's IDCODE one bit off, XCOMPLETE; its place is a byte offset.
    const std::string xsvf = std::string("\x08\0\0\0\x40\x09", 6) + std::string(8, '\0') +
                             "\x0A\xBC\xD0\xE3\x12\x34\xA0\xC3" + std::string(1, '\0');
    const Result x = s.run({"xsvf", s.write("t.xsvf", xsvf).string(), "--probe", "SVFCLI"});
    EXPECT_EQ(x.status, 1) << x.out << x.err;
    EXPECT_NE(x.out.find("t.xsvf: FAIL at byte 5"), std::string::npos) << x.out;
    EXPECT_NE(x.err.find("t.xsvf: byte 5: TDO mismatch in XSDRTDO (64 bits)"), std::string::npos) << x.err;
    const Result folder = s.run({"svf", s.dir().string()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("not a regular file"), std::string::npos) << folder.err;
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
    if (oldLibraryPath.empty())
        vantrel::test::unsetEnv("LD_LIBRARY_PATH");
    else
        vantrel::test::setEnv("LD_LIBRARY_PATH", oldLibraryPath);
}
#endif

namespace {

// The window's settings file in the scratch folder's configuration folder, with these attributes.
void writeSettings(const Scratch &scratch, const std::string &attributes) {
    fs::create_directories(scratch.dir() / "vantrel");
    std::ofstream(scratch.dir() / "vantrel" / "boundaryscantool.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n    <TApplication>\n        <fMain " << attributes
        << "/>\n    </TApplication>\n</CONFIG>\n";
}

// Text percent-encoded as the settings' lines of chosen files hold it.
std::string percentEncoded(const std::string &text) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        }
    }
    return out;
}

// vt40d.bsd twice more in a library folder: as it is, and calling TQFP44 its package.
fs::path writeVt40dPackages(const Scratch &scratch) {
    const fs::path lib = scratch.dir() / "lib";
    fs::create_directories(lib);
    const std::string dip = slurp(fs::path(VANTREL_SOURCE_DATA_DIR) / "vt40d.bsd");
    std::string tqfp = dip;
    const std::string generic = "PHYSICAL_PIN_MAP : string := \"DIP40\"";
    tqfp.replace(tqfp.find(generic), generic.size(), "PHYSICAL_PIN_MAP : string := \"TQFP44\"");
    std::ofstream(lib / "vt40d_dip.bsd", std::ios::binary) << dip;
    std::ofstream(lib / "vt40d_tqfp.bsd", std::ios::binary) << tqfp;
    return lib;
}

}  // namespace

// A chip whose IDCODE three files of the library match (the data folder's and two of a --data
// folder): chain lists them as candidates, the first used; the file the window's user chose for the
// probe and position in the settings is used by chain and sample; a choice for another probe is not.
TEST(VantrelscanLibrary, CandidatesAndTheWindowsChoice) {
    SimulatedBoard board("adapter\nchip U1 bsdl=vt40d.bsd\n");
    const Scratch &s = board.scratch;
    const fs::path lib = writeVt40dPackages(s);
    const std::vector<std::string> chain{"chain", "--json", "--data", lib.string()};
    Result r = s.run(chain);
    ASSERT_EQ(r.status, 0) << r.err;
    json device = json::parse(r.out)["adapters"][0]["devices"][0];
    EXPECT_EQ(device["file"], "vt40d.bsd");
    EXPECT_EQ(device["candidates"], json::parse(R"j(["vt40d.bsd","vt40d_dip.bsd","vt40d_tqfp.bsd"])j"));
    EXPECT_EQ(device["vendor"], "Vantrel Demo") << "--data adds to the data folder";
    r = s.run({"chain", "--data", lib.string()});
    EXPECT_NE(r.out.find("      3 files match: vt40d.bsd (used), vt40d_dip.bsd, vt40d_tqfp.bsd\n"), std::string::npos)
        << r.out;

#ifdef _WIN32
    GTEST_SKIP() << "the window's settings file lies in the local application data there, out of the scratch folder";
#endif
    const std::string choice = "/0=" + percentEncoded((lib / "vt40d_tqfp.bsd").string());
    for (const auto &[id, file, package] :
         {std::tuple{"layout:vantrel/A", "vt40d_tqfp.bsd", "TQFP44"}, {"serial:X1/A", "vt40d.bsd", "DIP40"}}) {
        SCOPED_TRACE(id);
        writeSettings(s, "BSDLFILECHOICES=\"" + percentEncoded(id) + choice + "\"");
        r = s.run(chain);
        ASSERT_EQ(r.status, 0) << r.err;
        device = json::parse(r.out)["adapters"][0]["devices"][0];
        EXPECT_EQ(device["file"], file);
        EXPECT_EQ(device["candidates"][0], file) << "the one used first";
        EXPECT_EQ(device["candidates"].size(), 3u);
        r = s.run({"sample", "--adapter", "0", "--device", "0", "--data", lib.string(), "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(json::parse(r.out)["package"], package);
    }
}

// The window's BSDL folders are the CLI's too (after the data folder, before --data); identify takes
// several --data; a settings file that cannot be read is passed over with a note.
TEST(VantrelscanLibrary, WindowFoldersAndSeveralDataFolders) {
    Scratch s;
    const fs::path one = s.dir() / "one", two = s.dir() / "two";
    fs::create_directories(one);
    fs::create_directories(two);
    std::ofstream(one / "fixie.bsd", std::ios::binary) << fixture;
    std::ofstream(two / "fixie_copy.bsd", std::ios::binary) << fixture;
    Result r = s.run({"identify", "0x70005007", "--data", one.string(), "--data", two.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);
    EXPECT_EQ(doc["file"], "fixie.bsd");
    EXPECT_EQ(doc["candidates"], json::parse(R"j(["fixie.bsd","fixie_copy.bsd"])j"));
    EXPECT_EQ(doc["vendor"], "Fairchild") << "the data folder's maker table";

#ifdef _WIN32
    GTEST_SKIP() << "the window's settings file lies in the local application data there, out of the scratch folder";
#endif
    writeSettings(s, "BSDLFOLDERLINES=\"" + two.string() + "&#xa;" + (s.dir() / "gone").string() + "\"");
    r = s.run({"identify", "0x70005007", "--data", one.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    doc = json::parse(r.out);
    EXPECT_EQ(doc["candidates"], json::parse(R"j(["fixie_copy.bsd","fixie.bsd"])j")) << "the window's folder first";
    r = s.run({"identify", "0x70005007", "--data", two.string()});
    EXPECT_EQ(r.out.find("Candidate:"), std::string::npos) << "a folder given twice counts once\n" << r.out;

    writeSettings(s, "BSDLFOLDERLINES=\"" + two.string());
    r = s.run({"identify", "0x70005007", "--data", one.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["candidates"], json::parse(R"j(["fixie.bsd"])j"));
    EXPECT_EQ(countLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("note: settings not used: " + (s.dir() / "vantrel" / "boundaryscantool.xml").string() + ":"),
              std::string::npos)
        << r.err;
}

// Files whose entities share an IDCODE (the version aside) get one warning line naming them; the
// exit status stays as for OK files, and the JSON has the same.
TEST(VantrelscanCheck, SharedIdcodeIsAWarning) {
    Scratch s;
    s.write("a_fixie.bsd", checkedFixture);
    std::string otherVersion = checkedFixture;
    otherVersion.replace(otherVersion.find("\"0001\""), 6, "\"0111\"");
    s.write("b_fixie.bsd", otherVersion);
    std::string other = checkedFixture;
    other.replace(other.find("\"0000000000000101\""), 18, "\"0000000000000110\"");
    s.write("c_other.bsd", other);
    Result r = s.run({"check", s.dir().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = "WARN IDCODE 0x10005007 in 2 files: " + (s.dir() / "a_fixie.bsd").string() + ", " +
                                (s.dir() / "b_fixie.bsd").string() + " (the first is used unless another is chosen)\n";
    EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("c_other.bsd ("), std::string::npos) << r.out;
    r = s.run({"check", s.dir().string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const json warnings = json::parse(r.out)["warnings"];
    ASSERT_EQ(warnings.size(), 1u) << warnings.dump();
    EXPECT_EQ(warnings[0]["warning"], "shared_idcode");
    EXPECT_EQ(warnings[0]["files"], (json{(s.dir() / "a_fixie.bsd").string(), (s.dir() / "b_fixie.bsd").string()}));
    r = s.run({"check", (s.dir() / "a_fixie.bsd").string()});
    EXPECT_EQ(r.out.find("WARN"), std::string::npos) << "one file alone shares nothing";
}

namespace {

// The interconnect test of a board of two corpus chips wired by a KiCad netlist: the faulty board
// fails with each fault named (exit 1), the same board without faults passes (exit 0), a board file
// made from the chain learns the nets, and a netlist that does not fit is refused with its line
// (exit 2: the test could not run).
class InterconnectBoard {
public:
    InterconnectBoard() {
        const fs::path docs = fs::path(VANTREL_SOURCE_DATA_DIR) / ".." / "docs" / "scenarios";
        fs::copy_file(docs / "board-test.net", scratch.dir() / "board-test.net");
        fs::copy_file(docs / "board-test.json", scratch.dir() / "board.json");
        std::string scenario = slurp(docs / "board-test.scenario");
        const std::string corpus = VANTREL_CORPUS_DIR;
        for (size_t at; (at = scenario.find("../../../shared/bsdl-corpus")) != std::string::npos;)
            scenario.replace(at, std::string("../../../shared/bsdl-corpus").size(), corpus);
        faulty = scratch.write("faulty.scenario", scenario);
        std::string good;
        for (std::istringstream lines(scenario); std::getline(lines, scenario);)
            if (scenario.rfind("short", 0) && scenario.rfind("open", 0) && scenario.rfind("tie", 0))
                good += scenario + "\n";
        this->good = scratch.write("good.scenario", good);
        vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    }
    ~InterconnectBoard() {
        vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
        vantrel::test::unsetEnv("VANTREL_LIBUSB");
    }
    Result run(const fs::path &scenario, std::vector<std::string> args) {
        vantrel::test::setEnv("VANTREL_SIM_SCENARIO", scenario.string());
        const std::string corpus = VANTREL_CORPUS_DIR;
        args.insert(args.begin(), "interconnect");
        for (const char *folder : {"/atmel", "/st"}) {
            args.push_back("--data");
            args.push_back(corpus + folder);
        }
        return scratch.run(args);
    }
    Scratch scratch;
    fs::path faulty, good;
};

TEST(VantrelscanInterconnect, FaultsNamedAndAGoodBoardPasses) {
    InterconnectBoard board;
    const std::string boardFile = (board.scratch.dir() / "board.json").string();
    const Result bad = board.run(board.faulty, {"--board", boardFile, "--json"});
    ASSERT_EQ(bad.status, 1) << bad.err;
    const json doc = json::parse(bad.out);
    EXPECT_FALSE(doc["passed"]);
    EXPECT_EQ(doc["nets"], 8);
    EXPECT_LE(doc["vectors"], 2 * 4 + 2);
    std::map<std::string, json> faults;
    for (const auto &fault : doc["faults"]) faults[fault["kind"]] = fault;
    ASSERT_EQ(faults.size(), 3u) << bad.out;
    EXPECT_EQ(faults["short"]["nets"], json::parse(R"(["/SCL", "/IRQ"])"));
    EXPECT_EQ(faults["short"]["wired"], "and");
    EXPECT_EQ(faults["open"]["nets"], json::parse(R"(["/ADDR3"])"));
    EXPECT_NE(std::find(faults["open"]["pins"].begin(), faults["open"]["pins"].end(), "U2.17"),
              faults["open"]["pins"].end());
    EXPECT_EQ(faults["stuck0"]["nets"], json::parse(R"(["/LED0"])"));

    const Result text = board.run(board.faulty, {"--board", boardFile});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("short: net /SCL (U1 pin 11, U2 pin 27) with net /IRQ (U1 pin 12, U2 pin 28)"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("stuck at 0: net /LED0 (U1 pin 35, U2 pin 41, D1 pin 2)"), std::string::npos) << text.out;

    const Result good =
        board.run(board.good, {"--board", boardFile, "--junit", (board.scratch.dir() / "j.xml").string()});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out.rfind("PASS: 8 nets tested", 0), 0u) << good.out;
    EXPECT_NE(slurp(board.scratch.dir() / "j.xml").find("tests=\"8\" failures=\"0\""), std::string::npos);
}

TEST(VantrelscanInterconnect, BoardFileFromTheChainLearnsTheNets) {
    InterconnectBoard board;
    const std::string boardFile = (board.scratch.dir() / "made.json").string();
    const std::string learned = (board.scratch.dir() / "learned.csv").string();
    ASSERT_EQ(board.run(board.good, {"--init", boardFile}).status, 0);
    const json made = json::parse(slurp(boardFile));
    ASSERT_EQ(made["parts"].size(), 2u);
    EXPECT_EQ(made["parts"][0]["ref"], "U1");
    EXPECT_EQ(made["parts"][1]["position"], 1);
    EXPECT_EQ(board.run(board.good, {"--init", boardFile}).status, 2);  // never over an existing file

    const Result learn = board.run(board.good, {"--board", boardFile, "--learn", learned});
    ASSERT_EQ(learn.status, 0) << learn.err;
    EXPECT_EQ(learn.out, "learned 8 nets, written to " + learned + "\n");
    // The learned nets test the good board and find the faults of the faulty one.
    EXPECT_EQ(board.run(board.good, {"--board", boardFile, "--netlist", learned}).status, 0);
    EXPECT_EQ(board.run(board.faulty, {"--board", boardFile, "--netlist", learned}).status, 1);
}

TEST(VantrelscanInterconnect, ANetlistThatDoesNotFitIsRefusedWithItsLine) {
    InterconnectBoard board;
    const std::string boardFile = (board.scratch.dir() / "board.json").string();
    const struct {
        const char *csv, *message;
    } cases[] = {
        {"refdes,pin,net\nU1,51,A\nU1,99,A\n", "bad.csv:3: U1 has no pin \"99\" in package TQFP"},
        {"refdes,pin,net\nU1,51\n", "bad.csv:2:"},
    };
    for (const auto &c : cases) {
        const fs::path netlist = board.scratch.write("bad.csv", c.csv);
        const Result r = board.run(board.good, {"--board", boardFile, "--netlist", netlist.string()});
        EXPECT_EQ(r.status, 2) << c.csv;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const Result missing = board.run(board.good, {"--board", (board.scratch.dir() / "none.json").string()});
    EXPECT_EQ(missing.status, 2);
}

}  // namespace

namespace {

// The STM32F405 keeps its pins to itself until a key goes through a private instruction (the
// simulator's compliance option): alone in the chain, the key is one SIR and one SDR.
const char *const unlockAlone =
    "STATE RESET;\n"
    "SIR 5 TDI (1C);\n"
    "SDR 8 TDI (A5) TDO (00);\n";

}  // namespace

// sample drives PA0 low under EXTEST: without the start-up sequence the pin is not driven (its net
// floats high, a conflict), with it the pin reads low; a sequence that fails or cannot be read is an
// error naming the file and its line, and nothing is sampled.
TEST(VantrelscanStartup, SampleDrivesOnlyAfterTheSequence) {
    Scratch scratch;
    const std::string corpus = VANTREL_CORPUS_DIR;
    const auto scenario = scratch.write("locked.scenario", "adapter\nchip U1 bsdl=" + corpus +
                                                               "/st/STM32F405_415_407_417_LQFP64.bsd core=off "
                                                               "compliance=11100:10100101\n");
    vantrel::test::setEnv("VANTREL_LIBUSB", VANTREL_SIM_LIBRARY);
    vantrel::test::setEnv("VANTREL_SIM_SCENARIO", scenario.string());
    const std::string good = scratch.write("good.svf", unlockAlone).string();
    const std::string wrong =
        scratch.write("wrong.svf", std::string(unlockAlone) + "SDR 8 TDI (A5) TDO (FF);\n").string();
    const std::string broken = scratch.write("broken.svf", "STATE RESET;\nSIR 5 TDI (1G);\n").string();
    const struct {
        std::vector<std::string> startup;
        int status;
        std::string in;  // PA0 read back, or the error's words
    } cases[] = {
        {{}, 0, "on"},
        {{"--startup", good}, 0, "off"},
        {{"--startup", wrong}, 1, "wrong.svf:4: TDO mismatch in SDR (8 bits)"},
        {{"--startup", broken}, 1, "broken.svf:2:"},
        {{"--startup", (scratch.dir() / "gone.svf").string()}, 1, "gone.svf: no such file"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"sample",        "--adapter", "0",     "--device", "0",
                                      "--instruction", "EXTEST",    "--set", "PA0=off",  "--data",
                                      corpus + "/st",  "--json"};
        args.insert(args.end(), c.startup.begin(), c.startup.end());
        const Result r = scratch.run(args);
        ASSERT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find(c.in), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty()) << r.out;
            continue;
        }
        const json doc = json::parse(r.out);
        json pa0;
        for (const auto &pin : doc["pins"])
            if (pin["name"] == "PA0") pa0 = pin;
        EXPECT_EQ(pa0["in"], c.in) << (c.startup.empty() ? "no sequence" : "sequence");
    }
    // chain names the failure's kind for scripts.
    const Result chain = scratch.run({"chain", "--json", "--startup", wrong, "--data", corpus + "/st"});
    EXPECT_EQ(chain.status, 1);
    const json doc = json::parse(chain.out);
    EXPECT_EQ(doc["adapters"][0]["message_kind"], "startup_failed");
    EXPECT_TRUE(doc["adapters"][0]["devices"].empty()) << chain.out;
    vantrel::test::unsetEnv("VANTREL_SIM_SCENARIO");
    vantrel::test::unsetEnv("VANTREL_LIBUSB");
}

// The interconnect test of the good board whose ATmega128 is locked: without a sequence its
// drivers reach no net and the test fails; with the board file's "startup" it passes; a sequence
// whose TDO differs stops the test before anything is driven (exit 2).
TEST(VantrelscanStartup, InterconnectTakesTheBoardFilesSequence) {
    InterconnectBoard board;
    std::string scenario = slurp(board.good);
    const std::string atmega = "ATMEGA128.bsdl core=off";
    ASSERT_NE(scenario.find(atmega), std::string::npos);
    scenario.replace(scenario.find(atmega), atmega.size(), atmega + " compliance=0111:10100101");
    const fs::path locked = board.scratch.write("locked.scenario", scenario);
    // U1 lies nearest TDO, before U2's 5 instruction bits and its bypass bit.
    const std::string unlock = "STATE RESET;\nTIR 5 TDI (1F);\nTDR 1 TDI (0);\nSIR 4 TDI (7);\nSDR 8 TDI (A5);\n";
    board.scratch.write("unlock.svf", unlock);
    board.scratch.write("wrong.svf", unlock + "SDR 8 TDI (A5) TDO (01);\n");
    json boardJson = json::parse(slurp(board.scratch.dir() / "board.json"));
    const std::string boardFile = (board.scratch.dir() / "board.json").string();

    const Result lockedRun = board.run(locked, {"--board", boardFile});
    EXPECT_EQ(lockedRun.status, 1) << lockedRun.err;
    boardJson["startup"] = "unlock.svf";
    board.scratch.write("board.json", boardJson.dump());
    const Result unlocked = board.run(locked, {"--board", boardFile});
    EXPECT_EQ(unlocked.status, 0) << unlocked.err;
    EXPECT_EQ(unlocked.out.rfind("PASS: 8 nets tested", 0), 0u) << unlocked.out;
    const Result wrong =
        board.run(locked, {"--board", boardFile, "--startup", (board.scratch.dir() / "wrong.svf").string()});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("wrong.svf:6: TDO mismatch in SDR"), std::string::npos) << wrong.err;
}
