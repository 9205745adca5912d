// SPDX-License-Identifier: GPL-3.0-or-later
// The line-oriented BSDL reader: statements, values, line ends and the end-of-input error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bsdl/bsdl_file.h"
#include "entity_dump.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;
using Lines = std::vector<std::string>;

namespace {

const std::vector<std::string> &valuesOf(const TBSDLParameter *statement) {
    static const std::vector<std::string> none;
    return statement && statement->Values() ? *statement->Values() : none;
}

std::unique_ptr<TBSDLFile> read(const std::string &text) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromText(text);
    return file;
}

}  // namespace

TEST(BSDLReader, InstructionOpcodeExampleTable) {
    TBSDLFile file;
    file.LoadFromText(
        "entity XYZ is\n"
        "attribute INSTRUCTION_OPCODE of XYZ : entity is\n"
        "\"EXTEST (0000),\" &\n"
        "-- private instructions follow\n"
        "\"IDCODE (0001),\" & -- read the id\n"
        "\"BYPASS (1111)\";\n"
        "end XYZ;\n");
    ASSERT_EQ(file.GetDeviceCount(), 1);
    const TEntityParameter *e = file.GetDeviceByIndex(0);
    EXPECT_EQ(e->FName, "XYZ");
    ASSERT_EQ(e->Count(), 1);
    const auto *attr = dynamic_cast<const TAttribute *>(e->GetParameter("INSTRUCTION_OPCODE"));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->FParameter, (Lines{"EXTEST (0000),", "IDCODE (0001),", "BYPASS (1111)"}));
}

TEST(BSDLReader, KeywordsInAnyCaseNamesAsWritten) {
    TBSDLFile file;
    file.LoadFromText(
        "ENTITY Chip IS\n"
        "ATTRIBUTE boundary_register OF Chip : ENTITY IS \"1 (BC_1, A, input, X),\";\n"
        "Constant Pkg : PIN_MAP_STRING := \"A : 1\";\n"
        "GeNeRiC (PHYSICAL_PIN_MAP : string := \"Pkg\");\n"
        "End Chip;\n");
    ASSERT_EQ(file.GetDeviceCount(), 1);
    const TEntityParameter *e = file.GetDeviceByIndex(0);
    EXPECT_EQ(e->FName, "Chip");
    ASSERT_EQ(e->Count(), 3);
    // Names are stored as written and found without regard to case, as BSDL is case-insensitive.
    EXPECT_EQ(e->GetParameter("BOUNDARY_REGISTER")->FName, "boundary_register");
    EXPECT_EQ(valuesOf(e->GetParameter("boundary_register")), (Lines{"1 (BC_1, A, input, X),"}));
    EXPECT_EQ(e->GetParameter("PKG"), e->GetParameter("Pkg"));
    const auto *constant = dynamic_cast<const TConstant *>(e->GetParameter("Pkg"));
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->FType, "PIN_MAP_STRING");
    EXPECT_EQ(constant->FParameter, (Lines{"A : 1"}));
    const auto *generic = dynamic_cast<const TGenericParameter *>(e->Get(2));
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->FName, "PHYSICAL_PIN_MAP");
    EXPECT_EQ(generic->FType, " string ");
    EXPECT_EQ(generic->FParameter, (Lines{"Pkg"}));
}

// Each case: the statement lines inside an entity and the value lines the attribute A keeps: one
// entry per string literal (a run of other words on a line as one entry), comments removed first.
TEST(BSDLReader, ValueCollection) {
    const struct {
        const char *name, *text;
        Lines want;
    } cases[] = {
        {"one line", "attribute A of E : entity is 4;\n", {"4"}},
        {"semicolon alone ends with empty line", "attribute A of E : entity is\n\"x\" &\n;\n", {"x", ""}},
        {"a semicolon in a comment does not end the value",
         "attribute A of E : entity is\n\"a\" &\n-- x; y\n\"b\";\n",
         {"a", "b"}},
        {"a semicolon in a literal does not end the value",
         "attribute A of E : entity is \"x; y\" & \"z\";\n",
         {"x; y", "z"}},
        {"words outside literals without the comment",
         "attribute A of E : entity is\nfoo & -- c\n\"b\";\n",
         {"foo", "b"}},
        {"every literal of a line", "attribute A of E : entity is\n\"a\" & \"b\"\n\"c\";\n", {"a", "b", "c"}},
        {"no blanks around &, TABs", "attribute A of E : entity is\t\"a\"&\"b\"&\t--c\n\t\"c\"\t;\n", {"a", "b", "c"}},
        {"a comment line between the literals",
         "attribute A of E : entity is\n-- head\n\"a\" &\n--\n\"b\";\n",
         {"a", "b"}},
        {"missing OF", "attribute A : entity is 5;\n", {"5"}},
        {"signal attribute", "attribute A of TCK : signal is (10.0e6, BOTH);\n", {"(10.0e6, BOTH)"}},
    };
    for (const auto &c : cases) {
        const auto filePtr = read(std::string("entity E is\n") + c.text + "end E;\n");
        const TBSDLFile &file = *filePtr;
        ASSERT_EQ(file.GetDeviceCount(), 1) << c.name;
        const TEntityParameter *e = file.GetDeviceByIndex(0);
        ASSERT_EQ(e->Count(), 1) << c.name;
        EXPECT_EQ(valuesOf(e->Get(0)), c.want) << c.name;
    }
}

TEST(BSDLReader, MissingOfKeepsTheName) {
    const auto filePtr = read("entity E is\nattribute A : entity is 5;\nend E;\n");
    const TBSDLFile &file = *filePtr;
    EXPECT_EQ(file.GetDeviceByIndex(0)->Get(0)->FName, "A");
}

TEST(BSDLReader, ConstantNameTypeAndValue) {
    const auto filePtr = read(
        "entity E is\n"
        "constant DIP40:PIN_MAP_STRING:=\"A : 1,\" &\n"
        "\"B : 2\";\n"
        "end E;\n");
    const TBSDLFile &file = *filePtr;
    const auto *c = dynamic_cast<const TConstant *>(file.GetDeviceByIndex(0)->Get(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FName, "DIP40");
    EXPECT_EQ(c->FType, "PIN_MAP_STRING");
    EXPECT_EQ(c->FParameter, (Lines{"A : 1,", "B : 2"}));
    EXPECT_EQ(*c->ValueLines(), (std::vector<int>{2, 3}));
    EXPECT_EQ(c->FLine, 2);
}

TEST(BSDLReader, EntityNamesAreWholeWords) {
    const auto filePtr = read("entity XISP42 is\nend;\nentityFoo\n  ENTITY\tlower_case IS\nend lower_case;");
    const TBSDLFile &file = *filePtr;
    ASSERT_EQ(file.GetDeviceCount(), 2);
    EXPECT_EQ(file.GetDeviceByIndex(0)->FName, "XISP42");
    EXPECT_EQ(file.GetDeviceByIndex(1)->FName, "lower_case");
    EXPECT_EQ(file.GetDeviceByIndex(1)->FLine, 4);
}

TEST(BSDLReader, StatementsOutsideEntitiesIgnored) {
    const auto filePtr = read(
        "attribute A of E : entity is 1;\n"
        "entity E is\n"
        "attribute B of E : entity is 2;\n"
        "end E;\n"
        "attribute C of E : entity is 3;\n"
        "constant K : T := 4;\n"
        "generic (G : string := \"x\");\n");
    const TBSDLFile &file = *filePtr;
    ASSERT_EQ(file.GetDeviceCount(), 1);
    const TEntityParameter *e = file.GetDeviceByIndex(0);
    ASSERT_EQ(e->Count(), 1);
    EXPECT_EQ(e->Get(0)->FName, "B");
}

TEST(BSDLReader, SeveralEntitiesDuplicatesAndSecondFile) {
    TBSDLFile file;
    file.LoadFromText(
        "entity One is\n"
        "attribute A of One : entity is 1;\n"
        "attribute A of One : entity is 2;\n"
        "entity Two is\n"  // a new entity starts without an "end"
        "attribute A of Two : entity is 3;\n");
    std::istringstream second("entity Three is\nattribute A of Three : entity is 4;\nend Three;\n");
    file.LoadFromStream(second);
    ASSERT_EQ(file.GetDeviceCount(), 3);
    EXPECT_EQ(file.GetDeviceByIndex(0)->FName, "One");
    EXPECT_EQ(file.GetDeviceByIndex(1)->FName, "Two");
    EXPECT_EQ(file.GetDeviceByIndex(2)->FName, "Three");
    EXPECT_EQ(file.GetDeviceByIndex(3), nullptr);
    EXPECT_THROW(file.GetDeviceByIndex(-1), EListError);
    const TEntityParameter *one = file.GetDeviceByIndex(0);
    EXPECT_EQ(one->Count(), 2);
    EXPECT_EQ(valuesOf(one->GetParameter("A")), Lines{"1"});
    EXPECT_EQ(one->GetParameter("B"), nullptr);
    EXPECT_EQ(valuesOf(file.GetDeviceByIndex(2)->GetParameter("A")), Lines{"4"});
    file.Clear();
    EXPECT_EQ(file.GetDeviceCount(), 0);
}

TEST(BSDLReader, EndOfInputInsideValueKeepsWhatWasRead) {
    TBSDLFile file;
    try {
        file.LoadFromText(
            "entity E is\n"
            "attribute A of E : entity is 1;\n"
            "attribute B of E : entity is\n"
            "\"x\" &\n"
            "\"y\" &",
            "chip.bsd");
        FAIL() << "no error";
    } catch (const ESourceError &e) {
        EXPECT_STREQ(e.what(),
                     "chip.bsd:5: file ends inside attribute B begun at line 3 (List index (0) out of bounds)");
        EXPECT_EQ(e.FLine, 5);
    }
    ASSERT_EQ(file.GetDeviceCount(), 1);
    const TEntityParameter *e = file.GetDeviceByIndex(0);
    ASSERT_EQ(e->Count(), 2);
    EXPECT_EQ(valuesOf(e->Get(1)), (Lines{"x", "y"}));
}

// The file keeps what it read: its values stay readable when the caller's text is gone, also
// after a load that failed half-way, and lines put in later replace what was read.
TEST(BSDLReader, ValuesOutliveTheTextHandedIn) {
    TBSDLFile file;
    {
        std::string text = "entity E is\nattribute A of E : entity is \"a,\" &\n\"b\";\nend E;\n";
        file.LoadFromText(text);
        text.assign(text.size(), '#');
    }
    {
        std::string broken = "entity F is\nattribute B of F : entity is \"c\" &";
        EXPECT_THROW(file.LoadFromText(broken), ESourceError);
        broken.assign(broken.size(), '#');
    }
    ASSERT_EQ(file.GetDeviceCount(), 2);
    auto *a = dynamic_cast<TAttribute *>(file.GetDeviceByIndex(0)->GetParameter("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(valuesOf(a), (Lines{"a,", "b"}));
    EXPECT_EQ(valuesOf(file.GetDeviceByIndex(1)->GetParameter("B")), Lines{"c"});
    {
        const TValueElements elements(*a);
        ASSERT_EQ(elements.Items().size(), 2u);
        EXPECT_EQ(elements.Items()[1].Text, "b");
        EXPECT_EQ(elements.Items()[1].Line, 3);
    }
    a->FParameter = Lines{"x (1,", "2), y"};
    a->FLines = {7, 8};
    EXPECT_EQ(valuesOf(a), (Lines{"x (1,", "2), y"}));
    const TValueElements elements(*a);
    ASSERT_EQ(elements.Items().size(), 2u);
    EXPECT_EQ(elements.Items()[0].Text, "x (1,2)");  // joined over the two lines
    EXPECT_EQ(elements.Items()[0].Line, 7);
    EXPECT_EQ(elements.Items()[1].Text, "y");
    EXPECT_EQ(elements.Text(), "x (1,2), y");
}

TEST(BSDLReader, LineEnds) {
    for (const char *eol : {"\n", "\r", "\r\n"}) {
        const std::string n(eol);
        const auto filePtr = read("entity E is" + n + "attribute A of E : entity is" + n + "\"a\" &" + n + n +
                                  "\"b\";" + n + "end E;" + n);
        const TBSDLFile &file = *filePtr;
        ASSERT_EQ(file.GetDeviceCount(), 1);
        EXPECT_EQ(valuesOf(file.GetDeviceByIndex(0)->GetParameter("A")), (Lines{"a", "b"})) << int(eol[0]);
    }
    // A lone CR followed by LF-ended lines: each break counts once.
    const auto mixedPtr = read("entity E is\rattribute A of E : entity is\r\n\"a\" &\n\"b\";");
    const TBSDLFile &mixed = *mixedPtr;
    EXPECT_EQ(valuesOf(mixed.GetDeviceByIndex(0)->GetParameter("A")), (Lines{"a", "b"}));
}

// Every value line knows the line it was read from, whatever mix of line ends and runs of blanks
// lies between the literals (runs of blanks are skipped sixteen bytes at a time, so each line end
// is tried at every place in such a block). The lines are counted here by hand.
TEST(BSDLReader, LineNumbersOverRunsOfBlanks) {
    for (const char *eol : {"\n", "\r", "\r\n", "\r\r\n", "\n\r"})
        for (int pad = 0; pad < 40; ++pad) {
            const std::string blanks(static_cast<size_t>(pad), ' ');
            std::string text = "entity E is" + std::string(eol) + "attribute A of E : entity is";
            for (int k = 0; k < 6; ++k) {
                text += blanks.substr(0, static_cast<size_t>((pad + 5 * k) % 40));
                for (int breaks = 0; breaks <= k % 3; ++breaks) text += std::string(eol) + blanks.substr(0, 3 * k);
                text += "\"v" + std::to_string(k) + "\"" + (k < 5 ? " &" : ";");
            }
            text += std::string(eol) + "end E;";
            std::vector<int> want;  // the line of each literal's opening quote
            int line = 1;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
                if (text[i] == '"' && text[i + 1] == 'v') want.push_back(line);
            }
            const auto file = read(text);
            const auto *a = file->GetDeviceByIndex(0)->GetParameter("A");
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(*a->ValueLines(), want) << "line end " << int(eol[0]) << int(eol[1]) << ", padding " << pad;
        }
}

TEST(BSDLReader, GenericValues) {
    const auto filePtr = read(
        "entity E is\n"
        "generic (PHYSICAL_PIN_MAP : string := \" TQFP  \")    ;\n"
        "generic (SPLIT : string :=\n"
        "\"DIP\");\n"
        "end E;\n");
    const TBSDLFile &file = *filePtr;
    const TEntityParameter *e = file.GetDeviceByIndex(0);
    ASSERT_EQ(e->Count(), 2);
    EXPECT_EQ(valuesOf(e->Get(0)), Lines{"TQFP"});
    EXPECT_EQ(valuesOf(e->Get(1)), Lines{"DIP"});
}

TEST(BSDLReader, LoadFromFileErrorsNameTheFile) {
    test::TempDir dir;
    TBSDLFile file;
    const auto missing = (dir.path() / "missing.bsd").string();
    try {
        file.LoadFromFile(missing);
        FAIL() << "no error";
    } catch (const EFileOpenError &e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    // A folder is as unreadable as a missing file (it would otherwise read as empty).
    std::filesystem::create_directory(dir.path() / "folder.bsd");
    EXPECT_THROW(file.LoadFromFile((dir.path() / "folder.bsd").string()), EFileOpenError);
    file.LoadFromFile(dir.write("ok.bsd", "entity A is\nend;\n").string());
    EXPECT_EQ(file.GetDeviceCount(), 1);
}

// Text that cannot be read: each case gives its error with the file and the line.
TEST(BSDLReader, ErrorsNameFileAndLine) {
    using namespace std::string_view_literals;
    const struct {
        const char *name;
        std::string_view text;
        const char *message;
    } cases[] = {
        {"empty", "", "t.bsd: no entity found"},
        {"binary", "\x01\x02PK\x03\x04\xff\xfe", "t.bsd: no entity found"},
        {"UTF-16", "e\0n\0t\0i\0t\0y\0 \0E\0 \0i\0s\0\n\0"sv, "t.bsd: no entity found"},
        {"truncated header", "-- a BSDL file\nentity CHIP", "t.bsd: no entity found"},
        {"unclosed literal", "entity E is\nattribute A of E : entity is\n  \"abc;\nend E;\n",
         "t.bsd:3: string literal not closed on its line in attribute A"},
        {"end of file in a constant", "entity E is\n\nconstant P : PIN_MAP_STRING := \"A : 1\" &\n\n",
         "t.bsd:5: file ends inside constant P begun at line 3 (List index (0) out of bounds)"},
        {"end of file in a port-less header", "entity E is\nattribute A of E : entity",
         "t.bsd:2: file ends inside attribute A begun at line 2 (List index (0) out of bounds)"},
        {"IS missing", "entity E is\nattribute A of E : entity \"x\";\nend E;\n",
         "t.bsd:2: attribute A: IS missing before its value"},
    };
    for (const auto &c : cases) {
        TBSDLFile file;
        try {
            file.LoadFromText(c.text, "t.bsd");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ESourceError &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

TEST(BSDLReader, ControlBytesAfterEndAndExtensionStatements) {
    const auto file = read(
        "entity E is\n"
        "  generic (PHYSICAL_PIN_MAP : string := \"PKG\");\n"
        "  port (A : inout bit; D : in bit_vector(7 downto 0); Q : out bit_vector (1 to 4));\n"
        "  use STD_1149_6_2003.all;\n"
        "  attribute AIO_COMPONENT_CONFORMANCE of E : entity is \"STD_1149_6_2003\";\n"
        "  attribute AIO_PIN_BEHAVIOR of E : entity is \"A : LP_time=22.5e-9; HP_time=44.0e-9\";\n"
        "  attribute ISC_FLASH_MAP of E : entity is\n"
        "    \"FlashMap (0 to 9)\" & -- comment; with a semicolon\n"
        "    \"(1 to 2)\";\n"
        "end E;\r\n\x1a\x1a\x04");
    ASSERT_EQ(file->GetDeviceCount(), 1);
    const TEntityParameter *e = file->GetDeviceByIndex(0);
    ASSERT_EQ(e->Count(), 4);
    EXPECT_EQ(valuesOf(e->GetParameter("aio_pin_behavior")), Lines{"A : LP_time=22.5e-9; HP_time=44.0e-9"});
    EXPECT_EQ(valuesOf(e->GetParameter("ISC_FLASH_MAP")), (Lines{"FlashMap (0 to 9)", "(1 to 2)"}));
    ASSERT_EQ(e->FPorts.size(), 3u);
    EXPECT_FALSE(e->FPorts[0].Vector);
    EXPECT_EQ(e->GetPort("d")->Mode, "in");
    EXPECT_EQ(e->GetPort("D")->IndexOf(0), 7);
    EXPECT_EQ(e->GetPort("D")->IndexOf(7), 0);
    EXPECT_EQ(e->GetPort("Q")->IndexOf(0), 1);
}

TEST(BSDLReader, OnlyRegularFilesOfSaneSize) {
    test::TempDir dir;
    TBSDLFile file;
#ifndef _WIN32  // Windows has no named pipes in the file system and no /dev/zero
    const auto fifo = dir.path() / "pipe.bsd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {fifo.string(), std::string("/dev/zero")}) {
        try {
            file.LoadFromFile(path);
            ADD_FAILURE() << path;
        } catch (const EFileOpenError &e) {
            EXPECT_EQ(std::string(e.what()), path + ": not a regular file");
        }
    }
#endif
    const auto big = dir.path() / "big.bsd";
    { std::ofstream(big) << "entity E is\n"; }
    std::filesystem::resize_file(big, 65 * 1024 * 1024);  // sparse: no disk space used
    try {
        file.LoadFromFile(big.string());
        ADD_FAILURE() << "big file read";
    } catch (const EFileOpenError &e) {
        EXPECT_NE(std::string(e.what()).find("file too large"), std::string::npos) << e.what();
    }
    EXPECT_EQ(file.GetDeviceCount(), 0);
}

// A port item of the usual layout is read whole; every other layout token by token. Both give the
// same ports, statements and errors, whatever lies between the words.
TEST(BSDLReader, PortItemsReadWholeAsByTokens) {
    const std::vector<std::string> clauses = {
        "port (A, B : in bit; C : out bit_vector(0 to 3); D: inout bit_vector (7 DownTo 0) );",
        "port (\tA\t:\tin\tbit;\r\n\tB :out bit\t)\t;",
        "port (A : in bit)",
        "port (A : in bit;)",
        "port (A,\n B : in bit; C\n : out bit; D : in\n bit; E : in bit_vector\n(0 to 1));",
        "port (A : in bit; -- a comment; with a semicolon\n B : in bit -- after\n);",
        "port (A : in -- inside\n bit; B : -- inside\n out bit);",
        "port (A.B : in bit; C-D : in bit; E--F : in bit\n; G\xc3\x84 : in bit; H : in bit.x; I : in b'1');",
        "port (X := 1; A : in bit := '0'; B : in bit := 1; C : in bit_vector(0 to 3) := \"0000\");",
        "port (A : ; B : in; C : in bit bit; D in bit; : in bit; E, : in bit; , F : in bit);",
        "port (A : in bit_vector(0 to X); B : in bit_vector(0 upto 7); C : in bit_vector(1234567 to 0));",
        "port (A : in bit_vector( 0 to 7 ) ; B : in bit_vector(0 to 7) junk; C : in bit_vector(0 to 7)(1 to 2));",
        "port (A : in bit_vector((0) to 7); B : in bit_vector(0 to 7;\n C : in bit);",
        "port (A : in bit;; ; B : in bit ;);",
        "port (A : in bit; B : in bit",
        "port (A : in bit; B",
        "port A : in bit;",
        "port (\"A\" : in bit; B : in \"bit\"; C : in bit & x);",
        "port (A : in bit);  port (B : out bit);",
        "PORT (lower_case, UPPER : InOut Bit_Vector (3 DOWNTO 0));",
        "port (A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z : linkage bit);",
    };
    for (const auto &clause : clauses) {
        const std::string text = "entity E is\n" + clause + "\nattribute X of E : entity is \"1\";\nend E;\n";
        EXPECT_EQ(test::readingDump(text, false), test::readingDump(text, true)) << clause;
    }
    // What the first clause declares, read off by hand.
    const auto file = read("entity E is\n" + clauses[0] + "\nend E;\n");
    const auto &ports = file->GetDeviceByIndex(0)->FPorts;
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[1].Name, "B");
    EXPECT_EQ(ports[1].Mode, "in");
    EXPECT_EQ(ports[1].Line, 2);
    EXPECT_FALSE(ports[1].Vector);
    EXPECT_TRUE(ports[2].Vector);
    EXPECT_EQ(ports[2].First, 0);
    EXPECT_EQ(ports[2].Last, 3);
    EXPECT_EQ(ports[3].Mode, "inout");
    EXPECT_EQ(ports[3].First, 7);
    EXPECT_EQ(ports[3].Last, 0);
}

TEST(BSDLReader, WholeItemAndTokenReadingsAgreeOnTheCorpus) {
    int files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(VANTREL_CORPUS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string quick = test::readingDump(text, false);
        EXPECT_EQ(quick, test::readingDump(text, true)) << entry.path().filename();
        EXPECT_NE(quick.find("  port "), std::string::npos) << entry.path().filename();
        ++files;
    }
    EXPECT_GT(files, 0) << "no file in " << VANTREL_CORPUS_DIR;
}
