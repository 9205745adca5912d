#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""vantrelscan svf and openocd's svf command play the same files on the same simulated FTDI probe.

Each file says what should happen in a comment line "! expect: pass" or "! expect: fail at line N".
Both programs run on the libusb-1.0 stand-in with the scenario's board; for each file their verdict
(pass, or the line of the first TDO mismatch) must be the expected one. Exit status 77 (skipped)
when openocd is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def expectation(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*!\s*expect:\s*(pass|fail at line (\d+))", line)
            if m:
                return ("pass", None) if m.group(1) == "pass" else ("fail", int(m.group(2)))
    sys.exit(f"{path}: no '! expect:' line")


def with_lib_dir(lib_dir):
    return os.pathsep.join(p for p in [lib_dir, os.environ.get("LD_LIBRARY_PATH")] if p)


def ours(args, path, env):
    run = subprocess.run([args.cli, "svf", path, "--probe", args.serial], env=env, capture_output=True, text=True,
                         timeout=120)
    if run.returncode == 0:
        return ("pass", None), run.stdout + run.stderr
    m = re.search(r"FAIL at line (\d+)", run.stdout)
    if run.returncode == 1 and m:
        return ("fail", int(m.group(1))), run.stdout + run.stderr
    return ("error", run.returncode), run.stdout + run.stderr


def openocd(args, path, env):
    commands = ["adapter driver ftdi", f"ftdi vid_pid 0x0403 {getattr(args, 'pid', '0x6010')}", "ftdi channel 0",
                "ftdi layout_init 0x0008 0x000b", "adapter speed 1000", "transport select jtag",
                f"adapter serial {args.serial}", "init", f"svf -quiet {path}", "shutdown"]
    run = subprocess.run([args.openocd] + [a for c in commands for a in ("-c", c)], env=env, capture_output=True,
                         text=True, timeout=120)
    log = run.stdout + run.stderr
    if run.returncode == 0:
        return ("pass", None), log
    m = re.search(r"tdo check error at line (\d+)", log)
    if m:
        return ("fail", int(m.group(1))), log
    return ("error", run.returncode), log


def show(verdict):
    return "pass" if verdict[0] == "pass" else f"{verdict[0]} {verdict[1]}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--serial", required=True, help="the scenario's FTDI probe serial number")
    parser.add_argument("--lib-dir", required=True, help="folder of the stand-in's libusb-1.0.so.0")
    parser.add_argument("--cli", required=True)
    parser.add_argument("--libusb0", required=True, help="the libusb 0.1 stand-in vantrelscan loads")
    parser.add_argument("--openocd", default="openocd")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    found = shutil.which(args.openocd)
    if not found:
        print(f"{args.openocd} is not installed (Debian package openocd): skipped")
        return 77
    args.openocd = found
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, VANTREL_SIM_SCENARIO=os.path.abspath(args.scenario),
                   VANTREL_LIBUSB=os.path.abspath(args.libusb0),
                   LD_LIBRARY_PATH=with_lib_dir(os.path.abspath(args.lib_dir)), XDG_CACHE_HOME=scratch,
                   XDG_CONFIG_HOME=scratch, HOME=scratch)
        for path in args.files:
            want = expectation(path)
            mine, my_log = ours(args, path, env)
            theirs, their_log = openocd(args, path, env)
            ok = mine == want and theirs == want
            print(f"{'ok  ' if ok else 'FAIL'} {os.path.basename(path)}: expected {show(want)}, "
                  f"vantrelscan {show(mine)}, openocd {show(theirs)}")
            if not ok:
                failed += 1
                print(my_log if mine != want else their_log)
    print(f"{len(args.files) - failed} agreed, {failed} differed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
