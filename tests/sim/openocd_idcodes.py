#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""openocd on the libusb-1.0 stand-in must find the IDCODEs of a scenario's FTDI or CMSIS-DAP probe chain.

openocd (its ftdi driver, or its cmsis-dap driver over bulk endpoints) auto-probes the chain of the
probe named by --probe (its "ftdi" or "cmsisdap" line, counted from 0) and
prints one "tap/device found" line per chip, nearest TDO first. The IDCODEs it reports are compared
with what the chips should answer: the IDCODE_REGISTER of each chip's BSDL file (X bits read as 0,
as the simulator reads them) or its idcode= option. With --expect-from cli the project's own reading
of the same probe (vantrelscan chain --json --probe SERIAL, or the chip's generic layout when the
probe has no serial) must list the same chips in the same order too: both programs and the files
agree.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

DEFAULT_PIDS = {"ft2232h": 0x6010, "ft2232d": 0x6010, "ft4232h": 0x6011, "ft232h": 0x6014}


def words(line):
    line = line.split("#", 1)[0]
    return [shlex.split(part) for part in line.split(";") if part.strip()]


def options(ws):
    return dict(w.split("=", 1) if "=" in w else (w, "") for w in ws)


def read_scenario(path):
    """The datadir folders and, per ftdi statement, its options and chip lines."""
    base = os.path.dirname(os.path.abspath(path))
    datadirs, probes, current = [], [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            for ws in words(line):
                if ws[0] == "datadir":
                    datadirs.append(os.path.join(base, ws[1]))
                elif ws[0] in ("ftdi", "cmsisdap"):
                    current = {"kind": ws[0], "options": options(ws[1:]), "chips": []}
                    probes.append(current)
                elif ws[0] == "adapter":
                    current = None
                elif ws[0] == "chip" and current is not None:
                    current["chips"].append((ws[1], options(ws[2:])))
    return base, datadirs, probes


def find_bsdl(name, base, datadirs):
    for folder in [base] + datadirs:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return candidate
    sys.exit(f"BSDL file not found: {name}")


def bsdl_idcode(path):
    text = re.sub(r"--[^\n]*", "", open(path, encoding="latin-1").read())
    match = re.search(r"attribute\s+IDCODE_REGISTER\s+of\s+\w+\s*:\s*entity\s+is(.*?);", text, re.I | re.S)
    if not match:
        sys.exit(f"{path}: no IDCODE_REGISTER")
    bits = "".join(re.findall(r'"([01xX]*)"', match.group(1))).upper().replace("X", "0")
    if len(bits) != 32:
        sys.exit(f"{path}: IDCODE_REGISTER has {len(bits)} bits")
    return int(bits, 2)


def expected_from_bsdl(probe, base, datadirs):
    ids = []
    for name, opts in probe["chips"]:
        if "idcode" in opts:
            ids.append(int(opts["idcode"], 0))
        elif "bsdl" in opts:
            ids.append(bsdl_idcode(find_bsdl(opts["bsdl"], base, datadirs)))
        else:
            sys.exit(f"chip {name} has no IDCODE for openocd to find")
    return ids


def probe_name(probe):
    """What names the probe to vantrelscan --probe: its serial, else its chip's generic layout (FTDI)
    or its product string (CMSIS-DAP)."""
    opts = probe["options"]
    if probe["kind"] == "cmsisdap":
        return opts.get("serial") or opts.get("product", "Vantrel CMSIS-DAP")
    return opts.get("serial") or f"generic-{opts['chip']}"


def with_lib_dir(lib_dir):
    return os.pathsep.join(p for p in [lib_dir, os.environ.get("LD_LIBRARY_PATH")] if p)


def cli_idcodes(cli, libusb0, lib_dir, scenario, probe, folders, scratch):
    """The IDCODEs vantrelscan reads from the probe, with the libusb 0.1 stand-in for its Vantrel
    adapters and the libusb-1.0 stand-in under libftdi1; None and the reason when it fails."""
    env = dict(os.environ, VANTREL_SIM_SCENARIO=scenario, VANTREL_LIBUSB=libusb0, LD_LIBRARY_PATH=with_lib_dir(lib_dir),
               XDG_CACHE_HOME=scratch)
    argv = [cli, "chain", "--json", "--probe", probe_name(probe)] + [a for f in folders for a in ("--data", f)]
    run = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        return None, f"vantrelscan exited with {run.returncode}: {run.stderr}"
    adapters = json.loads(run.stdout)["adapters"]
    if len(adapters) != 1 or adapters[0]["probe"]["kind"] != probe["kind"]:
        return None, f"--probe {probe_name(probe)} should pick the one {probe['kind']} probe:\n{run.stdout}"
    entry = adapters[0]
    if "message" in entry or entry["device_count"] != len(entry["devices"]):
        return None, f"vantrelscan did not read the chain:\n{run.stdout}"
    # Each chip identified by the file the scenario made it from.
    files = [os.path.basename(opts["bsdl"]) if "bsdl" in opts else None for _, opts in probe["chips"]]
    if [d["file"] for d in entry["devices"]] != files:
        return None, f"vantrelscan should identify the chips by their files {files}:\n{run.stdout}"
    return [int(d["idcode"], 16) if d["idcode"] else 0 for d in entry["devices"]], run.stdout


def openocd_commands(probe):
    opts = probe["options"]
    if probe["kind"] == "cmsisdap":
        vid = int(opts.get("vid", "0x2E8A"), 0)
        pid = int(opts.get("pid", "0x000C"), 0)
        return ["adapter driver cmsis-dap", "cmsis_dap_backend usb_bulk", f"cmsis_dap_vid_pid {vid:#06x} {pid:#06x}",
                "adapter speed 1000", "transport select jtag"]
    chip = opts["chip"]
    vid = int(opts.get("vid", "0x0403"), 0)
    pid = int(opts.get("pid", str(DEFAULT_PIDS[chip])), 0)
    channel = ord(opts.get("channel", "A").upper()) - ord("A")
    return ["adapter driver ftdi", f"ftdi vid_pid {vid:#06x} {pid:#06x}", f"ftdi channel {channel}",
            "ftdi layout_init 0x0008 0x000b", "adapter speed 1000", "transport select jtag"]


def openocd_idcodes(openocd, probe, scenario, lib_dir):
    opts = probe["options"]
    commands = openocd_commands(probe)
    if "serial" in opts:
        commands.append(f"adapter serial {opts['serial']}")
    commands += ["init", "shutdown"]
    env = dict(os.environ, VANTREL_SIM_SCENARIO=scenario, LD_LIBRARY_PATH=with_lib_dir(lib_dir))
    argv = [openocd] + [arg for c in commands for arg in ("-c", c)]
    run = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=120)
    log = run.stdout + run.stderr
    found = [int(h, 16) for h in re.findall(r"tap/device found: (0x[0-9a-fA-F]{8})", log)]
    return run.returncode, found, log


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--probe", type=int, default=0, help="which ftdi or cmsisdap line of the scenario, from 0")
    parser.add_argument("--lib-dir", required=True, help="folder of the stand-in's libusb-1.0.so.0")
    parser.add_argument("--datadir", action="append", default=[], help="more folders for BSDL files")
    parser.add_argument("--openocd", default="openocd")
    parser.add_argument("--expect-from", choices=["bsdl", "cli"], default="bsdl")
    parser.add_argument("--cli", help="vantrelscan, for --expect-from cli")
    parser.add_argument("--libusb0", help="the libusb 0.1 stand-in vantrelscan loads, for --expect-from cli")
    args = parser.parse_args()

    openocd = shutil.which(args.openocd)
    if not openocd:
        sys.exit(f"{args.openocd} is not installed (Debian package openocd): this test needs it")
    if args.expect_from == "cli" and not (args.cli and args.libusb0):
        sys.exit("--expect-from cli needs --cli and --libusb0")
    lib_dir = os.path.abspath(args.lib_dir)
    with tempfile.TemporaryDirectory() as scratch:
        scenario = os.path.abspath(args.scenario)
        if args.datadir:
            # A copy that names the extra folders; the chips' relative paths are looked up there.
            text = "".join(f"datadir {os.path.abspath(d)}\n" for d in args.datadir)
            text += open(scenario, encoding="utf-8").read()
            scenario = os.path.join(scratch, "with-datadir.scenario")
            with open(scenario, "w", encoding="utf-8") as f:
                f.write(text)
        base, datadirs, probes = read_scenario(scenario)
        if args.probe >= len(probes):
            sys.exit(f"{args.scenario} has no probe {args.probe}")
        probe = probes[args.probe]
        expected = expected_from_bsdl(probe, base, datadirs)
        if args.expect_from == "cli":
            # vantrelscan's own data folder first, then the folders the chips come from.
            folders = [os.path.join(os.path.dirname(os.path.abspath(args.cli)), "data")] + datadirs
            cli, cli_log = cli_idcodes(args.cli, os.path.abspath(args.libusb0), lib_dir, scenario, probe, folders,
                                       scratch)
        code, found, log = openocd_idcodes(openocd, probe, scenario, lib_dir)

    show = lambda ids: " ".join(f"{i:#010x}" for i in ids)
    print(f"files:       {show(expected)}")
    print(f"openocd:     {show(found)}")
    if args.expect_from == "cli":
        print(f"vantrelscan: {show(cli) if cli is not None else 'failed'}")
        if cli != expected:
            print(cli_log)
            print("FAILED: vantrelscan reads other chips than the scenario's files name")
            return 1
    if code != 0 or found != expected:
        print(log)
        print(f"FAILED: openocd exited with {code}" if code else "FAILED: the IDCODEs differ")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
