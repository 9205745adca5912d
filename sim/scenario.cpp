// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing scenario text: one statement per line (or per ';'), '#' starts a comment.
#include "scenario.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "chip_loader.h"
#include "netlist_wiring.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace vantrel::sim {

namespace {

using Words = std::vector<std::string>;

// Words are separated by blanks; double quotes keep blanks inside a word and are dropped.
Words split(std::string_view line) {
    Words words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) throw ScenarioError("unterminated quote");
    if (inWord) words.push_back(word);
    return words;
}

bool fileExists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folderOf(const std::string &path) {
#ifdef _WIN32
    const size_t slash = path.find_last_of("/\\");  // Windows paths take either separator
#else
    const size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string joinPath(const std::string &dir, const std::string &file) {
    // Absolute stays as written: "/..." everywhere, and "C:/..." on Windows.
    if ((!file.empty() && file[0] == '/') || std::filesystem::path(file).is_absolute()) return file;
    return dir.empty() ? file : dir + "/" + file;
}

long long number(const std::string &text, const std::string &what) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used, 0);
        if (used == text.size()) return v;
    } catch (const std::exception &) {
    }
    throw ScenarioError(what + " is not a number: " + text);
}

// A number that must lie in lo..hi: an option out of range is an error, never taken as something else.
long long number(const std::string &text, const std::string &what, long long lo, long long hi) {
    const long long v = number(text, what);
    if (v < lo || v > hi)
        throw ScenarioError(what + " " + text + " out of range (" + std::to_string(lo) + ".." + std::to_string(hi) +
                            ")");
    return v;
}

constexpr long long maxCount = 1'000'000'000;

class Parser {
public:
    Parser(World &world, std::string baseDir, int adapter)
        : FWorld(world),
          FBase(std::move(baseDir)),
          FChain(adapter >= 0 ? &world.adapters[static_cast<size_t>(adapter)]->Chain : nullptr) {}

    void run(std::string_view text) {
        std::vector<std::pair<int, Words>> wiring;
        int lineNo = 0;
        for (std::string_view rest = text; !rest.empty() || lineNo == 0;) {
            ++lineNo;
            const size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
            for (std::string_view piece = line;;) {
                const size_t semi = piece.find(';');
                try {
                    const Words words = split(piece.substr(0, semi));
                    if (!words.empty()) {
                        if (isWiring(words[0]))
                            wiring.emplace_back(lineNo, words);  // chips may be listed further down
                        else
                            statement(words);
                    }
                } catch (const std::exception &e) {
                    throw ScenarioError("line " + std::to_string(lineNo) + ": " + e.what());
                }
                if (semi == std::string_view::npos) break;
                piece = piece.substr(semi + 1);
            }
            if (rest.empty()) break;
        }
        for (const auto &[no, words] : wiring) {
            try {
                wire(words);
            } catch (const std::exception &e) {
                throw ScenarioError("line " + std::to_string(no) + ": " + e.what());
            }
        }
        // Lifted last, so that every line joining the port, before or after the open line, joins
        // its pad instead.
        for (const auto &[chipName, port] : FOpen) FWorld.liftPort(chipName, port);
    }

private:
    static bool isWiring(const std::string &keyword) {
        for (const char *k : {"net", "tie", "pull", "toggle", "open", "short", "netlist"})
            if (keyword == k) return true;
        return false;
    }

    // key=value options after the fixed words; every key must be one the statement knows.
    std::map<std::string, std::string> options(const Words &words, size_t from, const std::vector<std::string> &known) {
        std::map<std::string, std::string> result;
        for (size_t i = from; i < words.size(); ++i) {
            const size_t eq = words[i].find('=');
            const std::string key = eq == std::string::npos ? words[i] : words[i].substr(0, eq);
            bool ok = false;
            for (const auto &k : known) ok = ok || key == k;
            if (!ok) throw ScenarioError("unknown option '" + key + "' of " + words[0]);
            result[key] = eq == std::string::npos ? "" : words[i].substr(eq + 1);
        }
        return result;
    }

    void statement(const Words &w) {
        const std::string &keyword = w[0];
        if (keyword == "datadir") {
            if (w.size() != 2) throw ScenarioError("datadir takes one folder");
            FDataDirs.push_back(joinPath(FBase, w[1]));
        } else if (keyword == "adapter") {
            auto o = options(w, 1, withFaultOptions({"bus", "device", "firmware"}));
            const int bus = o.count("bus") ? static_cast<int>(number(o["bus"], "bus", 1, 255)) : 1;
            const int dev = o.count("device") ? static_cast<int>(number(o["device"], "device", 0, 127)) : 0;
            const int fw =
                o.count("firmware") ? static_cast<int>(number(o["firmware"], "firmware", 0, 255)) : VSIM_FIRMWARE_JTAG;
            checkAddress(bus, dev);
            Adapter &added = *FWorld.adapters[static_cast<size_t>(FWorld.addAdapter(fw, bus, dev))];
            FChain = &added.Chain;
            faultOptions(o, {added.Plugged, added.Faults, added.Countdown, added.Chain, -EIO});
        } else if (keyword == "ftdi") {
            ftdi(w);
        } else if (keyword == "cmsisdap") {
            cmsisdap(w);
        } else if (keyword == "usbdevice") {
            auto o = options(w, 1, {"vendor", "product", "bus", "device"});
            if (!o.count("vendor") || !o.count("product")) throw ScenarioError("usbdevice needs vendor= and product=");
            FWorld.addOther(static_cast<int>(number(o["vendor"], "vendor", 0, 0xFFFF)) & 0xFFFF,
                            static_cast<int>(number(o["product"], "product", 0, 0xFFFF)) & 0xFFFF,
                            o.count("bus") ? static_cast<int>(number(o["bus"], "bus", 1, 255)) : 1,
                            o.count("device") ? static_cast<int>(number(o["device"], "device", 0, 127)) : 0);
        } else if (keyword == "chip") {
            chip(w);
        } else {
            throw ScenarioError("unknown keyword '" + keyword + "'");
        }
    }

    static std::vector<std::string> withFaultOptions(std::vector<std::string> known) {
        for (const char *k : {"unplugged", "fail_after", "unplug_after", "tdo_stuck", "tdo_stuck_after"})
            known.emplace_back(k);
        return known;
    }

    static void checkAddress(int bus, int device) {
        if (bus < 1 || bus > 255 || device < 0 || device > 127)
            throw ScenarioError("bus or device number out of range");
    }

    struct FaultTargets {
        bool &plugged;
        FaultList &faults;
        CountdownFaults &countdown;
        JtagChain &chain;
        int failError;  // what a failing transfer returns
    };

    // The faults every probe takes: counted in requests (adapter) or transfers (FTDI probe).
    static void faultOptions(std::map<std::string, std::string> &o, const FaultTargets &t) {
        if (o.count("unplugged")) t.plugged = false;
        // A transfer that fails after so many, say in the middle of continuous shifting.
        if (o.count("fail_after"))
            t.faults.add({FaultKind::Error, -1, -1,
                          static_cast<int>(number(o["fail_after"], "fail_after", 0, maxCount)), 1, t.failError});
        if (o.count("unplug_after"))
            t.countdown.unplugAfter = static_cast<int>(number(o["unplug_after"], "unplug_after", 0, maxCount));
        // TDO stuck at a level from the start, or from a request on (say in the middle of a shift).
        if (o.count("tdo_stuck_after") && !o.count("tdo_stuck"))
            throw ScenarioError("tdo_stuck_after needs tdo_stuck=0 or 1");
        if (!o.count("tdo_stuck")) return;
        const long long level = number(o["tdo_stuck"], "tdo_stuck");
        if (level != 0 && level != 1) throw ScenarioError("tdo_stuck must be 0 or 1");
        if (!o.count("tdo_stuck_after")) {
            t.chain.tdoStuck = static_cast<int>(level);
            return;
        }
        const long long after = number(o["tdo_stuck_after"], "tdo_stuck_after");
        if (after < 1 || after > 1000000000) throw ScenarioError("tdo_stuck_after out of range");
        t.countdown.tdoStuckLevel = static_cast<int>(level);
        t.countdown.tdoStuckAfter = static_cast<int>(after);
    }

    // An FTDI device; the chip lines after it form the chain on its channel's pins.
    void ftdi(const Words &w) {
        auto o = options(w, 1,
                         withFaultOptions({"chip", "channel", "vid", "pid", "serial", "description", "bus", "device"}));
        if (!o.count("chip")) throw ScenarioError("ftdi needs chip=ft2232h, ft232h, ft4232h or ft2232d");
        const auto type = ftdiChipNamed(o["chip"]);
        if (!type) throw ScenarioError("unknown FTDI chip '" + o["chip"] + "' (ft2232h, ft232h, ft4232h, ft2232d)");
        const FtdiChipInfo &info = ftdiChipInfo(*type);
        const std::string channel = o.count("channel") ? o["channel"] : "A";
        const int c = channel.size() == 1 ? std::toupper(static_cast<unsigned char>(channel[0])) - 'A' : -1;
        if (c < 0 || c >= info.channels) throw ScenarioError("the " + o["chip"] + " has no channel " + channel);
        if (c >= info.mpsseChannels)
            throw ScenarioError("channel " + channel + " of the " + o["chip"] + " has no MPSSE");
        const int bus = o.count("bus") ? static_cast<int>(number(o["bus"], "bus", 1, 255)) : 1;
        const int dev = o.count("device") ? static_cast<int>(number(o["device"], "device", 0, 127)) : 0;
        checkAddress(bus, dev);
        FtdiProbe &probe = *FWorld.ftdiProbes[static_cast<size_t>(FWorld.addFtdi(*type, c, bus, dev))];
        if (o.count("vid")) probe.vendor = static_cast<int>(number(o["vid"], "vid", 0, 0xFFFF)) & 0xFFFF;
        if (o.count("pid")) probe.product = static_cast<int>(number(o["pid"], "pid", 0, 0xFFFF)) & 0xFFFF;
        if (o.count("serial")) probe.serial = o["serial"];
        if (o.count("description")) probe.description = o["description"];
        FChain = &probe.chain;
        faultOptions(o, {probe.plugged, probe.faults, probe.countdown, probe.chain, kUsbErrorIo});
    }

    // A CMSIS-DAP probe; the chip lines after it form the chain on its JTAG pins.
    void cmsisdap(const Words &w) {
        auto o = options(w, 1,
                         withFaultOptions({"version", "vid", "pid", "serial", "product", "packet_size", "packet_count",
                                           "jtag", "bus", "device"}));
        if (!o.count("version")) throw ScenarioError("cmsisdap needs version=1 or version=2");
        DapSettings settings;
        settings.version = static_cast<int>(number(o["version"], "version"));
        if (settings.version != 1 && settings.version != 2) throw ScenarioError("cmsisdap version must be 1 or 2");
        settings.packetSize = settings.version == 1 ? 64 : 512;
        if (o.count("packet_size")) settings.packetSize = static_cast<int>(number(o["packet_size"], "packet_size"));
        if (settings.packetSize != 64 && settings.packetSize != 512 && settings.packetSize != 1024)
            throw ScenarioError("packet_size must be 64, 512 or 1024");
        if (settings.version == 1 && settings.packetSize != 64)
            throw ScenarioError("a version 1 probe has 64-byte reports (packet_size=64)");
        if (o.count("packet_count")) settings.packetCount = static_cast<int>(number(o["packet_count"], "packet_count"));
        if (settings.packetCount < 1 || settings.packetCount > 255) throw ScenarioError("packet_count must be 1..255");
        if (o.count("jtag")) {
            if (o["jtag"] != "yes" && o["jtag"] != "no") throw ScenarioError("jtag must be yes or no");
            settings.jtag = o["jtag"] == "yes";
        }
        if (o.count("product")) settings.product = o["product"];
        const int bus = o.count("bus") ? static_cast<int>(number(o["bus"], "bus", 1, 255)) : 1;
        const int dev = o.count("device") ? static_cast<int>(number(o["device"], "device", 0, 127)) : 0;
        checkAddress(bus, dev);
        UsbProbe &probe = *FWorld.usbProbes[static_cast<size_t>(FWorld.addDap(settings, bus, dev))];
        if (o.count("vid")) probe.vendor = static_cast<int>(number(o["vid"], "vid", 0, 0xFFFF)) & 0xFFFF;
        if (o.count("pid")) probe.product = static_cast<int>(number(o["pid"], "pid", 0, 0xFFFF)) & 0xFFFF;
        if (o.count("serial")) probe.serial = o["serial"];
        FChain = &probe.chain;
        faultOptions(o, {probe.plugged, probe.faults, probe.countdown, probe.chain, kUsbErrorIo});
    }

    void chip(const Words &w) {
        if (!FChain) throw ScenarioError("chip before any adapter, ftdi or cmsisdap probe");
        if (w.size() < 2 || w[1].find('=') != std::string::npos) throw ScenarioError("chip needs a name");
        const std::string &name = w[1];
        if (name.find('.') != std::string::npos) throw ScenarioError("chip name may not hold '.': " + name);
        if (FWorld.chip(name)) throw ScenarioError("chip '" + name + "' listed twice");
        auto o = options(w, 2, {"bsdl", "entity", "idcode", "irlen", "core", "capture", "boundary", "compliance"});
        ChipDefinition def;
        if (o.count("bsdl")) {
            // Options beside a file describe a chip whose file lies about it.
            const std::string path = findFile(o["bsdl"], "BSDL");
            def = chipFromBsdl(name, path, o["entity"]);
            FSources[name] = ChipSource{path, o["entity"]};
            ChipOverrides lies;
            if (o.count("irlen")) lies.irLength = static_cast<int>(number(o["irlen"], "irlen", 2, 63));
            if (o.count("capture")) lies.irCapture = o["capture"];
            if (o.count("boundary"))
                lies.boundaryLength = static_cast<int>(number(o["boundary"], "boundary", 1, 1'000'000));
            if (o.count("idcode")) lies.idcode = number(o["idcode"], "idcode", 0, 0xFFFFFFFFLL);
            if (lies.idcode > 0xFFFFFFFFLL) throw ScenarioError("idcode wider than 32 bits");
            applyOverrides(def, lies);
        } else {
            if (o.count("capture") || o.count("boundary")) throw ScenarioError("capture= and boundary= need bsdl=");
            if (!o.count("irlen")) throw ScenarioError("chip '" + name + "' needs bsdl= or irlen=");
            const long long ir = number(o["irlen"], "irlen");
            if (ir < 2 || ir > 63) throw ScenarioError("irlen out of range (2..63)");
            const long long id = o.count("idcode") ? number(o["idcode"], "idcode", 0, 0xFFFFFFFFLL) : -1;
            if (id > 0xFFFFFFFFLL) throw ScenarioError("idcode wider than 32 bits");
            def = inlineChip(name, id, static_cast<int>(ir));
        }
        if (o.count("core")) {
            const std::string &c = o["core"];
            if (c == "alternate")
                def.core = CoreMode::Alternate;
            else if (c == "low")
                def.core = CoreMode::Low;
            else if (c == "high")
                def.core = CoreMode::High;
            else if (c == "off")
                def.core = CoreMode::Off;
            else
                throw ScenarioError("core must be alternate, low, high or off");
        }
        if (o.count("compliance")) {
            const std::string &c = o["compliance"];
            const size_t colon = c.find(':');
            if (colon == std::string::npos)
                throw ScenarioError("compliance needs OPCODE:KEY (binary, most significant bit first), got '" + c +
                                    "'");
            def.complianceOpcode = c.substr(0, colon);
            def.complianceKey = c.substr(colon + 1);
            if (const std::string fault = complianceFault(def); !fault.empty()) throw ScenarioError(fault);
        }
        FWorld.addChip(std::move(def), *FChain);
    }

    std::string findFile(const std::string &file, const std::string &what) {
        if (fileExists(joinPath(FBase, file))) return joinPath(FBase, file);
        for (const auto &dir : FDataDirs)
            if (fileExists(joinPath(dir, file))) return joinPath(dir, file);
        throw ScenarioError(what + " file not found: " + file);
    }

    int endpoint(const std::string &text) {
        const size_t dot = text.find('.');
        if (dot == std::string::npos) throw ScenarioError("expected chip.port, got '" + text + "'");
        const std::string chipName = text.substr(0, dot), port = text.substr(dot + 1);
        if (!FWorld.chip(chipName)) throw ScenarioError("unknown chip '" + chipName + "'");
        const int node = FWorld.node(chipName, port);
        if (node < 0) throw ScenarioError("chip '" + chipName + "' has no port '" + port + "'");
        return node;
    }

    void wire(const Words &w) {
        if (w[0] == "net") {
            if (w.size() < 3) throw ScenarioError("net joins at least two ports");
            const int first = endpoint(w[1]);
            for (size_t i = 2; i < w.size(); ++i) FWorld.board.connect(first, endpoint(w[i]));
            return;
        }
        if (w[0] == "short") {
            if (w.size() != 3) throw ScenarioError("short takes two chip.port");
            const int a = endpoint(w[1]), b = endpoint(w[2]);
            if (a == b) throw ScenarioError("short needs two different ports");
            FWorld.board.connect(a, b);
            return;
        }
        if (w[0] == "open") {
            if (w.size() != 2) throw ScenarioError("open takes one chip.port");
            endpoint(w[1]);
            const size_t dot = w[1].find('.');
            FOpen.emplace(w[1].substr(0, dot), w[1].substr(dot + 1));
            return;
        }
        if (w[0] == "netlist") {
            netlist(w);
            return;
        }
        if (w[0] == "toggle") {
            if (w.size() < 2) throw ScenarioError("toggle takes chip.port");
            const int node = endpoint(w[1]);
            auto o = options(w, 2, {"every", "phase"});
            const long long every = o.count("every") ? number(o["every"], "every") : 1;
            const long long phase = o.count("phase") ? number(o["phase"], "phase") : 0;
            if (every < 1 || every > 1'000'000) throw ScenarioError("every out of range (1..1000000)");
            if (phase < 0 || phase > 1'000'000) throw ScenarioError("phase out of range (0..1000000)");
            FWorld.board.addToggle(node, static_cast<int>(every), static_cast<int>(phase));
            return;
        }
        if (w.size() != 3) throw ScenarioError(w[0] + " takes chip.port and a level");
        const int node = endpoint(w[1]);
        const bool tie = w[0] == "tie";
        const std::string &level = w[2];
        const bool high = tie ? level == "high" : level == "up";
        const bool low = tie ? level == "low" : level == "down";
        if (!high && !low) throw ScenarioError(tie ? "tie level must be high or low" : "pull must be up or down");
        if (tie)
            FWorld.board.setTie(node, high ? 1 : 0);
        else
            FWorld.board.setPull(node, high ? 1 : 0);
    }

    // netlist FILE [map REFDES=CHIP ...] [package REFDES=PINMAP ...]: each net's mapped members
    // joined like a net line.
    void netlist(const Words &w) {
        if (w.size() < 2 || w[1].find('=') != std::string::npos) throw ScenarioError("netlist needs a file");
        NetlistMapping mapping;
        std::map<std::string, std::string> *pairs = nullptr;
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "map" || w[i] == "package") {
                pairs = w[i] == "map" ? &mapping.chipOfRef : &mapping.packageOfRef;
                continue;
            }
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == w[i].size())
                throw ScenarioError("netlist: expected map REFDES=CHIP or package REFDES=PINMAP, got '" + w[i] + "'");
            if (!pairs) throw ScenarioError("netlist: '" + w[i] + "' needs map or package before it");
            if (!pairs->emplace(w[i].substr(0, eq), w[i].substr(eq + 1)).second)
                throw ScenarioError("netlist: " + w[i].substr(0, eq) + " given twice");
        }
        if (mapping.chipOfRef.empty()) throw ScenarioError("netlist maps no part to a chip (map REFDES=CHIP)");
        const std::string path = findFile(w[1], "netlist");
        const Netlist list = readNetlistFile(path);
        for (const auto &nodes : netlistNodes(FWorld, list, path, mapping, FSources))
            for (size_t i = 1; i < nodes.size(); ++i) FWorld.board.connect(nodes[0], nodes[i]);
    }

    World &FWorld;
    std::string FBase;
    JtagChain *FChain;  // where chip lines go: the last adapter's or FTDI probe's chain
    std::vector<std::string> FDataDirs;
    std::map<std::string, ChipSource> FSources;           // the BSDL file of each chip read from one
    std::set<std::pair<std::string, std::string>> FOpen;  // chip and port of each open line
};

}  // namespace

void loadScenario(World &world, std::string_view text, const std::string &baseDir, int implicitAdapter) {
    try {
        Parser(world, baseDir, implicitAdapter).run(text);
    } catch (const ScenarioError &) {
        throw;
    } catch (const std::exception &e) {
        throw ScenarioError(e.what());
    }
}

void loadScenarioFile(World &world, const std::string &path) {
    std::string text;
    try {
        text = readTextFile(path);
    } catch (const EFileOpenError &e) {
        // Its words name the file: missing, not a regular file (a pipe would block) or too large.
        throw ScenarioError(std::string("scenario file: ") + e.what());
    }
    loadScenario(world, text, folderOf(path));
}

}  // namespace vantrel::sim
