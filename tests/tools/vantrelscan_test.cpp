// vantrelscan run as a process: JSON documents scripts rely on, and one stderr line on bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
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
        "vendor":"Fixie Works","name":"Fixie","file":"FIXIE.BSD","notes":[]})j"));

    r = s.run({"identify", "1940303F", "--data", s.dir().string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    doc = json::parse(r.out);
    EXPECT_TRUE(doc["file"].is_null());
    EXPECT_EQ(doc["vendor"], "");
    EXPECT_EQ(doc["name"], "Unbekanntes IC Herst.:1F Part.: 9403 Version: 1");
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
        {{"identify", "123456789"}, "123456789"},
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
    s.write("fixie.bsd", fixture);
    std::filesystem::create_directories(s.dir() / "sub");
    s.write("sub/Broken.BSDL",
            "entity E is\nattribute BOUNDARY_REGISTER of E : entity is \"x (BC_1, A, input, X)\";\nend E;\n");
    s.write("sub/notes.txt", "not a BSDL file");
    Result r = s.run({"check", s.dir().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "OK   " + (s.dir() / "fixie.bsd").string() +
                         "  Fixie IDCODE 0x10005007 3 cells packages DIP8,SO8  Second IDCODE - 0 cells packages -\n"
                         "FAIL " +
                         (s.dir() / "sub" / "Broken.BSDL").string() +
                         ":2: cell number \"x\" is not a number in cell \"x (BC_1, A, input, X)\"\n");
    r = s.run({"check", (s.dir() / "fixie.bsd").string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["failed"], 0);
    EXPECT_EQ(doc["files"][0]["entities"][0], json::parse(R"j({"name":"Fixie","idcode":"0x10005007","cells":3,
        "instructions":2,"packages":["DIP8","SO8"]})j"));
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
    EXPECT_EQ(doc["watch"]["instruction"], "SAMPLE");
    std::map<std::string, std::string> seen;
    for (const auto &pin : doc["watch"]["pins"]) seen[pin["name"]] = pin["in"];
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(seen["PB(" + std::to_string(i) + ")"], levels[i] == '1' ? "on" : "off") << i;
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
