#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""vantrelscan sample --svf writes what it shifted on a simulated board; openocd's svf command and
vantrelscan svf play the file back on the same board and both pass. Then a fault: the board with a
pin the export read high tied low, and the file with one compared TDO bit turned over; both players
fail, each time on the same line. Exit status 77 (skipped) when openocd is not installed.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from openocd_svf_compare import ours, openocd, show, with_lib_dir  # noqa: E402


def scenario_copy(scratch, name, scenario, datadirs, extra=""):
    """The scenario with its folders named (relative paths stay valid) and `extra` lines added."""
    text = "".join(f"datadir {os.path.abspath(d)}\n" for d in [os.path.dirname(scenario)] + datadirs)
    text += open(scenario, encoding="utf-8").read() + "\n" + extra
    path = os.path.join(scratch, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def environment(args, scenario, scratch):
    return dict(os.environ, VANTREL_SIM_SCENARIO=scenario, VANTREL_LIBUSB=os.path.abspath(args.libusb0),
                LD_LIBRARY_PATH=with_lib_dir(os.path.abspath(args.lib_dir)), XDG_CACHE_HOME=scratch,
                XDG_CONFIG_HOME=scratch, HOME=scratch)


def export(args, env, svf):
    data = [a for d in args.datadir for a in ("--data", os.path.abspath(d))]
    argv = [args.cli, "sample", "--json", "--probe", args.serial, "--svf", svf] + data + args.sample.split()
    run = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        sys.exit(f"vantrelscan sample failed ({run.returncode}):\n{run.stdout}{run.stderr}")
    return json.loads(run.stdout)


def high_input(doc):
    """A pin of the sampled chip the export read high through an input cell."""
    for pin in doc["pins"]:
        reads = pin["type"] in ("input", "clock", "bidir", "observe_only") and pin["in"] == "on"
        if reads and re.fullmatch(r"[\w()]+", pin["name"]):
            return pin["name"]
    sys.exit("no input of the sampled chip reads high: nothing to tie low")


def statements(lines):
    """(first line, last line, text) of each statement; comments left out."""
    out, current, first = [], [], 0
    for n, raw in enumerate(lines, start=1):
        line = raw.split("!")[0]
        if not line.strip():
            continue
        if not current:
            first = n
        current.append(line)
        if ";" in line:
            out.append((first, n, "\n".join(current)))
            current = []
    return out


def flip_last_compared_bit(text):
    """The file with one bit of the last compared SDR's TDO turned over: the lowest bit its MASK
    compares. Returns the new text and the line of that SDR."""
    lines = text.split("\n")
    for first, last, st in reversed(statements(lines)):
        if not st.lstrip().startswith("SDR") or "MASK" not in st:
            continue
        tdo = re.search(r"TDO\s*\(([^)]*)\)", st)
        mask = int(re.sub(r"\s", "", re.search(r"MASK\s*\(([^)]*)\)", st).group(1)), 16)
        value = re.sub(r"\s", "", tdo.group(1))
        bit = (mask & -mask).bit_length() - 1
        flipped = format(int(value, 16) ^ (1 << bit), "0" + str(len(value)) + "X")
        lines[first - 1:last] = (st[:tdo.start(1)] + flipped + st[tdo.end(1):]).split("\n")
        return "\n".join(lines), first
    sys.exit("no SDR with a MASK in the exported file")


def both(args, env, path, want):
    mine, my_log = ours(args, path, env)
    theirs, their_log = openocd(args, path, env)
    ok = mine == theirs and (mine == want if want else mine[0] == "fail")
    print(f"{'ok  ' if ok else 'FAIL'} {os.path.basename(path)}: vantrelscan {show(mine)}, openocd {show(theirs)}")
    if not ok:
        print(my_log)
        print(their_log)
    return ok, mine


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--serial", required=True, help="the scenario's FTDI probe serial number")
    parser.add_argument("--pid", default="0x6010", help="the probe's USB product ID (0x6014: FT232H)")
    parser.add_argument("--chip", required=True, help="the scenario's name of the sampled chip (--device 0)")
    parser.add_argument("--sample", required=True, help="the rest of the sample command line")
    parser.add_argument("--datadir", action="append", default=[], help="folders of the chips' BSDL files")
    parser.add_argument("--lib-dir", required=True, help="folder of the stand-in's libusb-1.0.so.0")
    parser.add_argument("--cli", required=True)
    parser.add_argument("--libusb0", required=True, help="the libusb 0.1 stand-in vantrelscan loads")
    parser.add_argument("--openocd", default="openocd")
    args = parser.parse_args()
    found = shutil.which(args.openocd)
    if not found:
        print(f"{args.openocd} is not installed (Debian package openocd): skipped")
        return 77
    args.openocd = found
    scenario = os.path.abspath(args.scenario)
    with tempfile.TemporaryDirectory() as scratch:
        good = scenario_copy(scratch, "board.scenario", scenario, args.datadir)
        env = environment(args, good, scratch)
        svf = os.path.join(scratch, "board.svf")
        doc = export(args, env, svf)
        print(f"exported {doc['svf']['scans']} scans ({doc['svf']['compared']} compared) from {doc['name']}, "
              f"{doc['instruction']}")
        ok, _ = both(args, env, svf, ("pass", None))

        pin = high_input(doc)
        tied = scenario_copy(scratch, "tied.scenario", scenario, args.datadir, f"tie {args.chip}.{pin} low\n")
        print(f"board fault: {args.chip}.{pin}, read high, tied low")
        ok_tied, _ = both(args, environment(args, tied, scratch), svf, None)

        text, line = flip_last_compared_bit(open(svf, encoding="utf-8").read())
        edited = os.path.join(scratch, "edited.svf")
        with open(edited, "w", encoding="utf-8") as f:
            f.write(text)
        print(f"file fault: one TDO bit of the SDR at line {line} turned over")
        ok_edited, _ = both(args, env, edited, ("fail", line))
    return 0 if ok and ok_tied and ok_edited else 1


if __name__ == "__main__":
    sys.exit(main())
