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

usage() {
  echo "usage: $0 TARGET SECONDS   (targets: hex2bin settings_file preferences unit_answers)" >&2
  exit 2
}
[[ $# -eq 2 ]] || usage
target="$1"
seconds="$2"
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

root="$(cd "$(dirname "$0")/.." && pwd)"
work="${FUZZ_DIR:-/tmp/ombrel-fuzz}/$target"

# One case per target: its sources (from the repository root), extra compiler and linker
# flags, and extra libFuzzer options.
flags=()
sanitizer_options=""
case "$target" in
  hex2bin)
    sources=(fuzz/hex2bin_fuzz.cpp firmware/Hex2Bin.cpp firmware/HexRegion.cpp dongle/Text.cpp)
    options=(-dict="$root/fuzz/hex2bin.dict" -max_len=2048)
    ;;
  settings_file)
    sources=(fuzz/settings_file_fuzz.cpp settings/SettingsFile.cpp settings/IniFile.cpp
             settings/SettingsRecord.cpp dongle/Text.cpp)
    read -r -a flags <<< "-fPIC $(pkg-config --cflags --libs Qt6Core)"
    options=(-dict="$root/fuzz/settings_file.dict" -max_len=4096)
    ;;
  preferences)
    sources=(fuzz/preferences_fuzz.cpp app/Preferences.cpp app/QSettingsPreferenceStore.cpp)
    read -r -a flags <<< "-fPIC $(pkg-config --cflags --libs Qt6Core)"
    options=(-dict="$root/fuzz/preferences.dict" -max_len=4096)
    # A damaged "@Variant(...)" value makes Qt ask for as many bytes as the value's length
    # field names (22 GB were seen); Qt copes when it does not get them. Under the sanitizer
    # such a request would succeed and cost gigabytes of shadow memory, so here it fails as
    # on an ordinary machine.
    sanitizer_options="allocator_may_return_null=1:max_allocation_size_mb=1024"
    ;;
  unit_answers)
    sources=(fuzz/unit_answers_fuzz.cpp dongle/AdapterLayer.cpp dongle/PortId.cpp
             dongle/UnitCommands.cpp dongle/Exchange.cpp dongle/Log.cpp dongle/Text.cpp
             dongle/Clock.cpp
             settings/Readout.cpp settings/ReadoutReply.cpp settings/SettingsRecord.cpp)
    options=(-max_len=128)
    ;;
  *)
    usage
    ;;
esac

# Targets that read files write them into a scratch folder, in memory where there is one.
scratch="${FUZZ_SCRATCH:-$work/scratch}"
[[ -z "${FUZZ_SCRATCH:-}" && -d /dev/shm && -w /dev/shm ]] && scratch="/dev/shm/ombrel-fuzz-$target"
mkdir -p "$work/corpus" "$work/artifacts" "$scratch"
"${CXX:-clang++}" -std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$root" "${sources[@]/#/$root/}" "${flags[@]}" -o "$work/$target"

export FUZZ_SCRATCH="$scratch"
[[ -n "$sanitizer_options" ]] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$sanitizer_options"

"$work/$target" "${options[@]}" -use_value_profile=1 -timeout=10 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$root/fuzz/corpus/$target"
