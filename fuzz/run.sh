#!/usr/bin/env bash
# Builds one fuzz target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer and
# runs it for SECONDS on its corpus in fuzz/corpus/TARGET/.
#
#   fuzz/run.sh TARGET SECONDS        e.g. fuzz/run.sh hex2bin 180
#
# Not part of the CMake build. New inputs found go to a scratch corpus under $FUZZ_DIR
# (default /tmp/ombrel-fuzz), next to any crash input; the corpus in the repository only
# changes by hand. Exits non-zero when the target finds a fault.
set -euo pipefail

usage() { echo "usage: $0 TARGET SECONDS   (targets: hex2bin)" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
target="$1"
seconds="$2"
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

root="$(cd "$(dirname "$0")/.." && pwd)"
work="${FUZZ_DIR:-/tmp/ombrel-fuzz}/$target"

# One case per target: its sources (from the repository root) and extra libFuzzer options.
case "$target" in
  hex2bin)
    sources=(fuzz/hex2bin_fuzz.cpp firmware/Hex2Bin.cpp firmware/HexRegion.cpp dongle/Text.cpp)
    options=(-dict="$root/fuzz/hex2bin.dict" -max_len=2048)
    ;;
  *)
    usage
    ;;
esac

mkdir -p "$work/corpus" "$work/artifacts"
"${CXX:-clang++}" -std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$root" "${sources[@]/#/$root/}" -o "$work/$target"

"$work/$target" "${options[@]}" -use_value_profile=1 -timeout=10 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$root/fuzz/corpus/$target"
