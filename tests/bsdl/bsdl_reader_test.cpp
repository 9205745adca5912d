// The line-oriented BSDL reader: statements, values, line ends and the end-of-input error.
#include <gtest/gtest.h>

#include <sstream>

#include "bsdl/bsdl_file.h"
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
    EXPECT_EQ(e->GetParameter("BOUNDARY_REGISTER"), nullptr);
    EXPECT_EQ(valuesOf(e->GetParameter("boundary_register")), (Lines{"1 (BC_1, A, input, X),"}));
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

// Each case: the statement lines inside an entity and the value lines the attribute A keeps.
TEST(BSDLReader, ValueCollection) {
    const struct {
        const char *name, *text;
        Lines want;
    } cases[] = {
        {"one line", "attribute A of E : entity is 4;\n", {"4"}},
        {"semicolon alone ends with empty line", "attribute A of E : entity is\n\"x\" &\n;\n", {"x", ""}},
        {"unclosed literal adds nothing", "attribute A of E : entity is\n\"abc &\n\"def\";\n", {"def"}},
        {"unclosed literal on the last line adds empty", "attribute A of E : entity is\n\"abc;\n", {""}},
        {"comment with semicolon ends the value",
         "attribute A of E : entity is\n\"a\" &\n-- x; y\n\"b\";\n",
         {"a", "-- x"}},
        {"unquoted line kept whole", "attribute A of E : entity is\nfoo & -- c\n\"b\";\n", {"foo & -- c", "b"}},
        {"only the first literal of a line", "attribute A of E : entity is\n\"a\" & \"b\"\n\"c\";\n", {"a", "c"}},
        {"missing IS gives a wrong first line", "attribute A of E : entity\n\"b\";\n", {"entity", "b"}},
        {"missing OF", "attribute A : entity is 5;\n", {"5"}},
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

TEST(BSDLReader, MissingOfGivesEmptyName) {
    const auto filePtr = read("entity E is\nattribute A : entity is 5;\nend E;\n");
    const TBSDLFile &file = *filePtr;
    EXPECT_EQ(file.GetDeviceByIndex(0)->Get(0)->FName, "");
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
    // ":=" and the one character after it are skipped, so the opening quote of the first line goes.
    EXPECT_EQ(c->FParameter, (Lines{"A : 1,\" &", "B : 2"}));
}

TEST(BSDLReader, EntityNameCutAtLettersIS) {
    const auto filePtr = read("entity XISP42 is\nend;\nentityFoo\n");
    const TBSDLFile &file = *filePtr;
    ASSERT_EQ(file.GetDeviceCount(), 2);
    EXPECT_EQ(file.GetDeviceByIndex(0)->FName, "X");
    // "entity" needs no word boundary; with no IS the name is empty.
    EXPECT_EQ(file.GetDeviceByIndex(1)->FName, "");
}

TEST(BSDLReader, StatementsOutsideEntitiesIgnored) {
    const auto filePtr = read(
        "attribute A of E : entity is 1;\n"
        "entity E is\n"
        "attribute B of E : entity is 2;\n"
        "endpoint\n"  // counts as "end"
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
            "\"y\" &");
        FAIL() << "no error";
    } catch (const EListError &e) {
        EXPECT_STREQ(e.what(), "List index (0) out of bounds");
    }
    ASSERT_EQ(file.GetDeviceCount(), 1);
    const TEntityParameter *e = file.GetDeviceByIndex(0);
    ASSERT_EQ(e->Count(), 2);
    EXPECT_EQ(valuesOf(e->Get(1)), (Lines{"x", "y"}));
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

TEST(BSDLReader, GenericReadFromOneLine) {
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
    // The value is not looked for on the next line: no ')' on this one gives an empty value.
    EXPECT_EQ(valuesOf(e->Get(1)), Lines{""});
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
