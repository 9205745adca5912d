// SPDX-License-Identifier: GPL-3.0-or-later
// The three netlist readers: nets, members and lines from small files of each format, the errors
// with their lines, the CSV written and read back, the format told from the content.
#include "netlist/netlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "text/errors.h"

namespace vantrel {
namespace {

// "name: ref.pin@line ref.pin@line" per net, for comparisons that show the whole netlist at once.
std::vector<std::string> summary(const Netlist &netlist) {
    std::vector<std::string> nets;
    for (const auto &net : netlist.nets) {
        std::string text = net.name + "@" + std::to_string(net.line) + ":";
        for (const auto &pin : net.pins) text += " " + pin.ref + "." + pin.pin + "@" + std::to_string(pin.line);
        nets.push_back(text);
    }
    return nets;
}

using Strings = std::vector<std::string>;

TEST(KicadNetlist, VersionEightQuotesEverythingAndKeepsEveryPart) {
    const char *text = R"net((export (version "E")
  (design (source "board.kicad_sch") (tool "Eeschema 8.0.1"))
  (components
    (comp (ref "U1") (value "VT40D") (fields (field (name "Footprint") "TQFP44")))
    (comp (ref "R1") (value "10k")))
  (nets
    (net (code "1") (name "/SDA") (class "Default")
      (node (ref "U1") (pin "23") (pinfunction "PB3") (pintype "bidirectional"))
      (node (ref "R1") (pin "1") (pintype "passive")))
    (net (code "2") (name "Net-(U1-PA0)")
      (node (ref "U1") (pin "B4") (pinfunction "PA0"))
      (node (ref "U2") (pin "7")))
    (net (code "3") (name "say \"hi\" \\ back")
      (node (ref "J1") (pin "2")))))
)net";
    const Netlist n = parseKicadNetlist(text, "board.net");
    EXPECT_EQ(n.format, "kicad");
    EXPECT_EQ(summary(n), (Strings{"/SDA@7: U1.23@8 R1.1@9", "Net-(U1-PA0)@10: U1.B4@11 U2.7@12",
                                   "say \"hi\" \\ back@13: J1.2@14"}));
}

TEST(KicadNetlist, VersionFiveWritesAtomsUnquoted) {
    const char *text =
        "(export (version D)\n"
        "  (nets\n"
        "    (net (code 1) (name /SDA)\n"
        "      (node (ref U1) (pin 23)) (node (ref R1) (pin 1)))\n"
        "    (net (code 2) (name \"Net-(U1-Pad3)\")\n"
        "      (node (ref U1) (pin 3)))))\n";
    EXPECT_EQ(summary(parseKicadNetlist(text, "old.net")),
              (Strings{"/SDA@3: U1.23@4 R1.1@4", "Net-(U1-Pad3)@5: U1.3@6"}));
}

TEST(Ipc356Netlist, ReadsTheColumnsAndPassesOverTheRest) {
    const std::string text =
        "C  board test data\n"
        "P  JOB   BOARD 1\n"
        "P  NNAME1     /A_NET_NAME_TOO_LONG_FOR_ITS_COLUMNS\n"
        "317+3.3V            J13   -2    D0400PA00X+043550Y+006480\n"
        "327+3.3V            C171  -1          A01X+041900Y+006660\n"
        "317BSP_R0_B5        VIA         D0098PA00X+023895Y+022535\n"
        "327NNAME1           U26   -B4         A01X+030400Y+019515\n"
        "\n"
        "027NNAME1           U27   -35  M\n"
        "367                             D0125UA00X+000100Y+000100\n"
        "999\n"
        "317AFTER_END        U9    -1\n";
    const Netlist n = parseIpc356Netlist(text, "board.ipc");
    EXPECT_EQ(n.format, "ipc356");
    EXPECT_EQ(summary(n),
              (Strings{"+3.3V@4: J13.2@4 C171.1@5", "/A_NET_NAME_TOO_LONG_FOR_ITS_COLUMNS@7: U26.B4@7 U27.35@9"}));
}

TEST(CsvNetlist, HeaderCommentsQuotesAndBlanks) {
    const char *text =
        "RefDes, Pin , Net\n"
        "# exported by hand\n"
        "U1,23,SDA\n"
        "  R1 ,  1 ,SDA  \n"
        "\n"
        "U1,\"B4\",\"RESET#, \"\"main\"\"\"\n"
        "\"#J1\",1,RESET#\n";
    const Netlist n = parseCsvNetlist(text, "board.csv");
    EXPECT_EQ(n.format, "csv");
    EXPECT_EQ(summary(n), (Strings{"SDA@3: U1.23@3 R1.1@4", "RESET#, \"main\"@6: U1.B4@6", "RESET#@7: #J1.1@7"}));
    // Without a header the first line is a pin like the others.
    EXPECT_EQ(summary(parseCsvNetlist("U1,1,A\r\nU2,2,A\r\n", "x.csv")), (Strings{"A@1: U1.1@1 U2.2@2"}));
}

TEST(CsvNetlist, WrittenTextReadsBackAsTheSameNetlist) {
    Netlist n;
    n.format = "kicad";
    n.nets = {{"/SDA", {{"U1", "23", 0}, {"R1", "1", 0}}, 0},
              {"A,B \"quoted\"", {{"#J1", "B4", 0}, {" U7 ", "", 0}}, 0},
              {"RESET#", {{"ref", "pin", 0}}, 0}};
    n.nets[1].pins[1].pin = "x,y";
    const Netlist back = parseCsvNetlist(csvNetlistText(n), "back.csv");
    ASSERT_EQ(back.nets.size(), n.nets.size()) << csvNetlistText(n);
    for (size_t i = 0; i < n.nets.size(); ++i) {
        EXPECT_EQ(back.nets[i].name, n.nets[i].name);
        ASSERT_EQ(back.nets[i].pins.size(), n.nets[i].pins.size());
        for (size_t k = 0; k < n.nets[i].pins.size(); ++k) {
            EXPECT_EQ(back.nets[i].pins[k].ref, n.nets[i].pins[k].ref);
            EXPECT_EQ(back.nets[i].pins[k].pin, n.nets[i].pins[k].pin);
        }
    }
}

TEST(Netlist, ErrorsNameTheirLine) {
    using Parser = std::function<Netlist(std::string_view, const std::string &)>;
    const Parser kicad = parseKicadNetlist, ipc = parseIpc356Netlist, csv = parseCsvNetlist;
    struct Case {
        Parser parse;
        std::string text;
        int line;
        const char *message;
    };
    const std::string ipcPin = "327SDA" + std::string(14, ' ') + "U1    -1\n";
    const Case cases[] = {
        {kicad, "(export\n (nets\n  (net (name a)\n", 3, "'(' not closed"},
        {kicad, "(export (nets))\n)\n", 2, "')' without a matching '('"},
        {kicad, "(export (nets\n (net (name a)\n  (node (pin 1)))))", 3, "without a reference designator"},
        {kicad, "(export (nets\n (net (name a)\n  (node (ref U1)))))", 3, "U1 without a pin"},
        {kicad,
         "(export (nets (net (name a) (node (ref U1) (pin 1)))\n"
         " (net (name b) (node (ref U2) (pin 1)) (node (ref U1) (pin 1)))))",
         2, "pin U1.1 stands in two nets: \"a\" (line 1) and \"b\" (line 2)"},
        {kicad, "(export (nets\n (net (name \"a)\n", 2, "string not closed"},
        {kicad, "\n(kicad_sch (version 1))", 2, "not a KiCad netlist"},
        {kicad, "(export (version E))", 1, "no (nets ...) section"},
        {kicad, "(export (nets)) (export)", 1, "text after the end"},
        {kicad, " \n\t\n", 1, "the file is empty"},
        {ipc, "C  x\n317SDA              U1    +1\n", 2, "without '-' in column 27"},
        {ipc, "317SDA              U1    -    D0400\n", 1, "without a pin in columns 28-31"},
        {ipc, "317                 U1    -1\n", 1, "without a net name in columns 4-17"},
        {ipc, "C  x\nhello world\n", 2, "not an IPC-D-356 record"},
        {ipc, "P  NNAME1\n", 1, "without a net name"},
        {ipc, ipcPin + "C  x\n" + ipcPin, 3, "listed twice in net \"SDA\" (lines 1 and 3)"},
        {ipc, "", 1, "the file is empty"},
        {csv, "U1,1,A\n\nU2,2\n", 3, "2 fields; expected 3"},
        {csv, "U1,1,A,extra\n", 1, "4 fields"},
        {csv, "U1,\"1,A\n", 1, "quoted field not closed"},
        {csv, "U1,\"1\"x,A\n", 1, "text after a quoted field"},
        {csv, "refdes,pin,net\nU1,,A\n", 2, "empty pin"},
        {csv, "U1,1,A\nU2,1,B\nU1,1,B\n", 3, "stands in two nets: \"A\" (line 1) and \"B\" (line 3)"},
    };
    for (const auto &c : cases) {
        try {
            c.parse(c.text, "f.net");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const ESourceError &e) {
            EXPECT_EQ(e.FLine, c.line) << c.text << " gave: " << e.what();
            EXPECT_NE(e.FMessage.find(c.message), std::string::npos) << c.text << " gave: " << e.what();
            EXPECT_EQ(e.FFile, "f.net");
        }
    }
}

TEST(Netlist, FileFormatIsToldFromTheContent) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "vantrel_netlist_files";
    std::filesystem::create_directories(dir);
    struct Case {
        const char *name;
        const char *text;
        const char *format;  // empty: an error is expected
        const char *message;
    };
    const Case cases[] = {
        {"a.net", "\xEF\xBB\xBF\n  (export (nets (net (name A) (node (ref U1) (pin 1)))))", "kicad", ""},
        {"b.ipc", "C  IPC-D-356\n327A                U1    -1\n999\n", "ipc356", ""},
        {"c.txt", "# pins\nU1,1,A\n", "csv", ""},
        {"d.csv", "P1,1,A\n", "csv", ""},
        {"e.txt", "\nJust some notes\n", "", "e.txt:2: not a netlist"},
        {"f.net", "\n\n", "", "f.net:1: the file is empty"},
    };
    for (const auto &c : cases) {
        std::ofstream(dir / c.name, std::ios::binary) << c.text;
        try {
            const Netlist n = readNetlistFile(dir / c.name);
            EXPECT_EQ(n.format, c.format) << c.name;
            ASSERT_EQ(n.nets.size(), 1u) << c.name;
            EXPECT_EQ(n.nets[0].pins.size(), 1u) << c.name;
        } catch (const ESourceError &e) {
            EXPECT_STREQ(c.format, "") << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(readNetlistFile(dir / "missing.net"), EFileOpenError);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
