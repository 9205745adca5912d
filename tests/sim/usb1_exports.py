#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The libusb-1.0 stand-in defines every libusb_* name its users import.

libftdi1, openocd (and the libraries it loads) and hidapi's libusb back-end may be linked to bind
every symbol at load time, so one missing name stops the program before it starts.
"""
import re
import shutil
import subprocess
import sys

USERS = ["libftdi1.so.2", "libhidapi-libusb.so.0", "libjaylink.so.0"]


def library_path(soname):
    listing = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    match = re.search(rf"^\s*{re.escape(soname)} \(.*x86-64.*\) => (\S+)$", listing, re.M) or \
        re.search(rf"^\s*{re.escape(soname)} .* => (\S+)$", listing, re.M)
    if not match:
        sys.exit(f"{soname} is not installed: this test needs it")
    return match.group(1)


def symbols(path, undefined):
    flag = "--undefined-only" if undefined else "--defined-only"
    out = subprocess.run(["nm", "-D", flag, path], capture_output=True, text=True, check=True).stdout
    return {re.sub(r"@.*", "", line.split()[-1]) for line in out.splitlines() if "libusb_" in line}


def main():
    stand_in, openocd = sys.argv[1], shutil.which(sys.argv[2])
    if not openocd:
        sys.exit(f"{sys.argv[2]} is not installed (Debian package openocd): this test needs it")
    defined = symbols(stand_in, False)
    failed = 0
    for user in [openocd] + [library_path(u) for u in USERS]:
        missing = sorted(symbols(user, True) - defined)
        print(f"{user}: {'missing ' + ' '.join(missing) if missing else 'every libusb_* name defined'}")
        failed += bool(missing)
    print(f"{1 + len(USERS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
