#!/usr/bin/env bash
# Builds fuzz targets with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each first over its corpus in fuzz/corpus/TARGET/, input by input, then for SECONDS of
# fuzzing from that corpus. The settings_file and preferences targets fuzz in memory; the
# corpus pass sets FUZZ_THROUGH_FILES, so its inputs also go through real files (and, for
# preferences, through QSettings' own reader, which must read them as the fuzzing does).
# A crash input replays the same way: FUZZ_THROUGH_FILES=1 $FUZZ_DIR/TARGET/TARGET INPUT.
#
#   fuzz/run.sh TARGET SECONDS        e.g. fuzz/run.sh hex2bin 180
#   fuzz/run.sh all SECONDS           every target in turn (the test command: all 25)
#
# Not part of the CMake build. New inputs found go to a scratch corpus under $FUZZ_DIR
# (default /tmp/ombrel-fuzz), next to any crash input; the corpus in the repository only
# changes by hand. Exits non-zero at the first target that does not build, stops on an input
# of its corpus, or finds a fault.
set -euo pipefail

targets=(hex2bin settings_file preferences unit_answers)

usage() {
  echo "usage: $0 TARGET|all SECONDS   (targets: ${targets[*]})" >&2
  exit 2
}
[[ $# -eq 2 ]] || usage
seconds="$2"
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || usage

root="$(cd "$(dirname "$0")/.." && pwd)"

# One target: build it, replay its corpus, fuzz it.
check_target() {
  local target="$1"
  local work="${FUZZ_DIR:-/tmp/ombrel-fuzz}/$target"
  local sources=() flags=() options=() sanitizer_options=""
  # Sources (from the repository root), extra compiler and linker flags, libFuzzer options.
  case "$target" in
    hex2bin)
      sources=(fuzz/hex2bin_fuzz.cpp firmware/Hex2Bin.cpp firmware/HexRegion.cpp dongle/Text.cpp
               locale/GettextGlibc.cpp)
      options=(-dict="$root/fuzz/hex2bin.dict" -max_len=2048)
      ;;
    settings_file)
      sources=(fuzz/settings_file_fuzz.cpp settings/SettingsFile.cpp settings/IniFile.cpp
               settings/LegendEncoding.cpp settings/Utf8.cpp settings/SettingsRecord.cpp dongle/Text.cpp
               dongle/AtomicFilePosix.cpp locale/GettextGlibc.cpp)
      options=(-dict="$root/fuzz/settings_file.dict" -max_len=4096)
      ;;
    preferences)
      sources=(fuzz/preferences_fuzz.cpp fuzz/QSettingsIniText.cpp app/Preferences.cpp
               app/QSettingsPreferenceStore.cpp app/PreferenceKeyFile.cpp app/PreferenceKeyPosix.cpp
               app/StoredPreferenceValue.cpp)
      read -r -a flags <<< "-fPIC $(pkg-config --cflags --libs Qt6Core)"
      options=(-dict="$root/fuzz/preferences.dict" -max_len=4096)
      # A damaged "@Variant(...)" value makes Qt ask for as many bytes as the value's length
      # field names (22 GB were seen); Qt copes when it does not get them. Under the
      # sanitizer such a request would succeed and cost gigabytes of shadow memory, so here
      # it fails as on an ordinary machine.
      sanitizer_options="allocator_may_return_null=1:max_allocation_size_mb=1024"
      ;;
    unit_answers)
      sources=(fuzz/unit_answers_fuzz.cpp dongle/AdapterLayer.cpp dongle/AdapterLayerEeprom.cpp
               dongle/AdapterEeprom.cpp dongle/PortId.cpp
               dongle/UnitCommands.cpp dongle/Exchange.cpp dongle/Log.cpp dongle/Text.cpp
               dongle/Clock.cpp locale/GettextGlibc.cpp
               settings/Readout.cpp settings/ReadoutReply.cpp settings/SettingsRecord.cpp)
      options=(-max_len=128)
      ;;
    *)
      usage
      ;;
  esac

  # Targets that read files write them into a scratch folder, in memory where there is one.
  local scratch="${FUZZ_SCRATCH:-$work/scratch}"
  [[ -z "${FUZZ_SCRATCH:-}" && -d /dev/shm && -w /dev/shm ]] && scratch="/dev/shm/ombrel-fuzz-$target"
  mkdir -p "$work/corpus" "$work/artifacts" "$scratch"
  echo "== $target: build"
  if ! "${CXX:-clang++}" -std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra \
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
      -I "$root" "${sources[@]/#/$root/}" "${flags[@]}" -o "$work/$target"; then
    echo "== $target: does not build" >&2
    return 1
  fi

  local asan="${ASAN_OPTIONS:-}"
  [[ -n "$sanitizer_options" ]] && asan="${asan:+$asan:}$sanitizer_options"
  local run=(env FUZZ_SCRATCH="$scratch" ASAN_OPTIONS="$asan" "$work/$target" "${options[@]}"
             -timeout=10 -artifact_prefix="$work/artifacts/")

  # The corpus also goes through the real files (and Qt's own reader of them) that the
  # fuzzing leaves out for speed.
  echo "== $target: corpus"
  local inputs=("$root/fuzz/corpus/$target"/*)
  if ! env FUZZ_THROUGH_FILES=1 "${run[@]}" "${inputs[@]}" > "$work/corpus.log" 2>&1; then
    tail -n 40 "$work/corpus.log" >&2
    echo "== $target: stops on an input of its corpus" >&2
    return 1
  fi

  echo "== $target: fuzzing for $seconds s"
  if ! "${run[@]}" -use_value_profile=1 -max_total_time="$seconds" -print_final_stats=1 \
      "$work/corpus" "$root/fuzz/corpus/$target" > "$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log" >&2
    echo "== $target: found a fault; the input is in $work/artifacts/" >&2
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$work/fuzz.log" || true
}

if [[ "$1" == all ]]; then
  for t in "${targets[@]}"; do check_target "$t"; done
else
  check_target "$1"
fi
