#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the BSDL fuzzer of the fuzz preset for SECONDS (default 900) at low priority, with the seeds
# and dictionary of this folder and the vendor corpus as further seeds. Small inputs (-max_len) and
# the plain scheduler (-entropic=0) keep it at thousands of executions per second: whole vendor
# files (up to 275 KB) as inputs, and the entropic scheduler's bookkeeping of the thousands of
# features one such file touches, held it near 100 per second.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-900}
work=${FUZZ_WORK:-$root/build/fuzz/corpus}
mkdir -p "$work"
exec nice -n 15 "$root/build/fuzz/bin/bsdl_fuzzer" -max_len=2048 -entropic=0 -dict="$here/bsdl.dict" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$root/build/fuzz/" \
    "$work" "$here/seeds" "$root/../shared/bsdl-corpus"
