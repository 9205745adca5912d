// SPDX-License-Identifier: GPL-3.0-or-later
// Sub-command dispatch, option helpers and the single place where errors become a stderr line.
#include "command_line.h"

#include <algorithm>
#include <exception>
#include <map>
#include <ostream>

#include "error_text.h"
#include "text/text_utils.h"

namespace vantrelscan {

namespace {

constexpr const char *usageText =
    "usage: vantrelscan bsdl FILE... [--json]\n"
    "       vantrelscan check PATH... [--json] [--strict]\n"
    "           reads each BSDL file (folders: every .bsd, .bsdl, .bsm below them) through the whole model\n"
    "           and prints one line per file, OK with entity, IDCODE, cell count and packages, or FAIL with\n"
    "           the error and its line, and a WARN line for files whose entities share an IDCODE (legal: one\n"
    "           file per package, say; the window lets the user choose); OK (n warnings) lists faults the\n"
    "           tool copes with below the file, --strict fails them; exit status 1 when any file fails\n"
    "       vantrelscan identify IDCODE [--data DIR ...] [--json]\n"
    "       vantrelscan interconnect --board FILE [--netlist FILE] [--learn OUT] [--json] [--junit FILE]\n"
    "                                [--report FILE] [--adapter N] [--probe NAME|SERIAL] [--tck FREQ] [--data DIR "
    "...]\n"
    "       vantrelscan interconnect --init FILE [--adapter N] [--probe NAME|SERIAL] [--data DIR ...]\n"
    "           tests the board's nets (KiCad .net, IPC-D-356 or CSV refdes,pin,net) through the chain: each\n"
    "           net driven by one pin with a code of its own, read back by every pin on it; prints PASS or FAIL\n"
    "           and one line per short, open or stuck net; exit 0 pass, 1 faults found, 2 the test could not\n"
    "           run; --learn drives each pin alone on a known-good board and writes the nets found (CSV);\n"
    "           --init writes a board file naming the chain's chips U1, U2, ... (device 0 first)\n"
    "       vantrelscan render FILE.bsd --package NAME [--size WxH] [--states FILE] -o OUT.png\n"
    "           draws a package (pin map NAME of the file's first entity), 201x275 by default;\n"
    "           the states file holds lines PIN=on|off|z|unknown, PIN a pin name (VCC0 for element 0\n"
    "           of a list entry) or a package pin number; # starts a comment line\n"
    "       vantrelscan chain [--probe NAME|SERIAL] [--tck FREQ] [--startup FILE] [--data DIR ...] [--json]\n"
    "           chain --json prints {adapters: [{index, probe, device_count, devices: [{idcode, vendor, name,\n"
    "           file, candidates, checks: [{check, ok, expected, measured, note}]}]}]}, check one of\n"
    "           ir_length, ir_capture, boundary_length, idcode_version; a failed read adds message (English)\n"
    "           and message_kind; exit status 1 when a chain could not be read to its end\n"
    "           (stuck_tdo, chain_unreadable, adapter_no_answer, probe_no_access, probe_busy, ...)\n"
    "       vantrelscan sample --adapter N --device K [--instruction SAMPLE|EXTEST|INTEST] [--package NAME]\n"
    "                          [--probe NAME|SERIAL] [--tck FREQ] [--startup FILE]\n"
    "                          [--set PIN=on|off|z ...] [--shifts N] [--watch K2] [--data DIR ...] [--json]\n"
    "                          [--count N --vcd FILE [--pins PIN,K:PIN,...]] [--svf FILE]\n"
    "       vantrelscan snapshot save|compare FILE [--adapter N] [--probe NAME|SERIAL] [--tck FREQ] [--startup FILE]\n"
    "                                  [--data DIR ...]\n"
    "           the BSDL library: the data folder beside the program, the window's BSDL folders (its settings\n"
    "           file), then each --data DIR; a chip that several files match is bound to the file chosen for it\n"
    "           in the window (per probe and chain position), else to the first; candidates lists them all\n"
    "           chain and sample use the USB library (VANTREL_LIBUSB may name another library file, such as\n"
    "           the simulated adapter) for Vantrel adapters and libftdi1 for FTDI probes (listed after them);\n"
    "           --probe takes only the probes of a layout name (e.g. tigard, generic-ft2232h) or a serial\n"
    "           number, --tck sets their TCK (1000000, 500k, 6M, 1.5MHz; rounded to what the probe can make);\n"
    "           --startup FILE (SVF or XSVF; interconnect: else the board file's \"startup\"; else the one the\n"
    "           window keeps for the probe) is checked whole, then played after each chain read, before\n"
    "           anything is sampled or driven, for chips that need a sequence before their boundary\n"
    "           register works; BYPASS is loaded everywhere after it; a bad file or a TDO mismatch fails the\n"
    "           read with the file's line (message_kind startup_failed) and nothing is driven\n"
    "           adapters and devices count from 0, devices in chain order, nearest\n"
    "           TDO first. sample passes (default 2) are whole data-register scans: pins set with --set are\n"
    "           driven from the first update on and read back from the second pass. sample --json prints\n"
    "           {adapter, device, name, package, instruction, shifts, pins: [{name, pin, type, state, in,\n"
    "           conflict}]}, state the wanted and in the captured level: \"on\", \"off\", \"z\" or \"-\" (unknown);\n"
    "           conflict \"driven 1, reads 0\" or \"driven 0, reads 1\" for a pin driven under EXTEST or INTEST that\n"
    "           reads back the other level (a short, another driver; judged from the second pass on), else null;\n"
    "           --watch K2 puts device K2 of the same chain in SAMPLE and prints its pins too (JSON: \"watch\");\n"
    "           --count N (at most 1000000) records N passes (instead of --shifts) of every pin of --device\n"
    "           (and --watch) and writes them to FILE as a value change dump (IEEE 1364 VCD, 1 us steps);\n"
    "           --pins writes only the pins named, K:PIN a pin of device K (JSON: \"recording\")\n"
    "           --svf FILE writes everything shifted, from a Test-Logic-Reset on, as SVF: each SIR and SDR\n"
    "           of the whole chain with its TDI and the TDO read under a MASK of the bits a replay on the\n"
    "           same board reads again (JSON: \"svf\": {file, scans, compared})\n"
    "           snapshot save puts every described chip of adapter N (default 0) in SAMPLE, shifts twice and\n"
    "           saves each pin's level (0, 1, z, x) to FILE (JSON); snapshot compare does the same and prints\n"
    "           one line per pin that differs (pins marked \"dontcare\": true in FILE are skipped), exit 1\n"
    "           when any does\n"
    "       vantrelscan svf FILE [--adapter N] [--probe NAME|SERIAL] [--tck FREQ] [--dry-run] [--progress]\n"
    "           checks the whole SVF file, then plays it through probe N (counted as chain counts them; the\n"
    "           chain is not read first): exit status 0 when every TDO matched, 1 at the first mismatch\n"
    "           (its line, the expected and read bits and the mask on stderr), 2 for a file that cannot be\n"
    "           played or a probe that cannot play it; --dry-run only checks the file, --progress notes each\n"
    "           tenth of the file on stderr; FREQUENCY in the file lowers TCK, never above --tck\n"
    "       vantrelscan xsvf FILE [same options as svf]\n"
    "           the same for the binary XSVF form; faults and mismatches name the command's byte offset\n";

const std::map<std::string, Command> &commands() {
    static const std::map<std::string, Command> table = {
        {"bsdl", runBsdl},
        {"check", runCheck},
        {"chain", runChain},
        {"identify", runIdentify},
        {"interconnect", runInterconnect},
        {"render", runRenderCompanion},
        {"sample", runSample},
        {"snapshot", runSnapshot},
        {"svf", runSvf},
        {"xsvf", runXsvf},
    };
    return table;
}

}  // namespace

bool takeFlag(Args &args, const std::string &flag) {
    const auto it = std::find(args.begin(), args.end(), flag);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

std::string takeOption(Args &args, const std::string &name, const std::string &fallback) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return fallback;
    if (it + 1 == args.end()) throw UsageError("option " + name + " needs a value");
    std::string value = *(it + 1);
    // An empty value would pass for "not given" (--vcd "" recording nothing, --pins "" every pin).
    if (value.empty()) throw UsageError("option " + name + " is empty; give it a value");
    args.erase(it, it + 2);
    return value;
}

int run(const Args &args, std::ostream &out, std::ostream &err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << usageText;
        return args.empty() ? 1 : 0;
    }
    const auto it = commands().find(args[0]);
    if (it == commands().end()) {
        err << "vantrelscan: unknown command \"" << args[0] << "\"\n" << usageText;
        return 1;
    }
    return runGuarded(it->second, Args(args.begin() + 1, args.end()), out, err);
}

int runGuarded(Command command, const Args &args, std::ostream &out, std::ostream &err) {
    try {
        return command(args, out);
    } catch (const UsageError &e) {
        out.flush();
        err << "vantrelscan: " << errorText(e) << '\n';
        return e.status;
    } catch (const std::exception &e) {
        out.flush();
        err << "vantrelscan: " << errorText(e) << '\n';
        return 1;
    }
}

std::vector<std::string> splitList(const std::string &text) {
    std::vector<std::string> items;
    std::string item;
    for (const char c : text + ",") {
        if (c != ',') {
            item += c;
            continue;
        }
        if (!vantrel::trimmedCopy(item).empty()) items.push_back(vantrel::trimmedCopy(item));
        item.clear();
    }
    return items;
}

}  // namespace vantrelscan
