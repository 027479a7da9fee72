#!/usr/bin/env bash
# A production station's cost: `ombrel --port all flash --yes` of a 16-block image on one
# emulated FT232R and on eight, on the real adapter path (the real libftdi1 over the libusb
# stand-in) in real time, whole processes, interleaved in one run. Prints the medians, the
# ratio wall(8)/wall(1) (aim: at most 1.10, eight units in the time of one) and the process's
# CPU seconds per adapter for both (aim: no higher with eight than with one).
#
#   bench/station_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
export LC_ALL=C
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-3}"
ombrel="$build/app/ombrel"
for needed in "$ombrel" "$build/usbemu/libusb-1.0.so.0"; do
  [ -e "$needed" ] || {
    echo "no $needed; build the targets ombrel and ombrel_usbemu first" >&2
    exit 2
  }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# 16 blocks of 64 bytes from address 0, 16 data bytes per record.
python3 - "$scratch/fw.hex" <<'PY'
import sys
def record(address, data):
    body = [len(data), address >> 8, address & 0xFF, 0] + data
    return ":" + "".join("%02X" % b for b in body) + "%02X" % (-sum(body) & 0xFF)
lines = [record(a, [(a * 7 + i) & 0xFF for i in range(16)]) for a in range(0, 16 * 64, 16)]
open(sys.argv[1], "w").write("\n".join(lines) + "\n:00000001FF\n")
PY

# One run: wall, user and system seconds of the whole process; a failed run ends the bench.
run() {
  local chips="$1" out="$scratch/times"
  TIMEFORMAT='%R %U %S'
  { time env LD_LIBRARY_PATH="$build/usbemu" OMBREL_USBEMU_CHIPS="$chips" \
      "$ombrel" -q --port all flash --yes "$scratch/fw.hex" >"$scratch/out" 2>&1; } 2>"$out" || {
    echo "ombrel failed on $chips:" >&2
    cat "$scratch/out" >&2
    exit 1
  }
  cat "$out"
}

one="FT232R"
eight="FT232R,FT232R,FT232R,FT232R,FT232R,FT232R,FT232R,FT232R"
: >"$scratch/1"
: >"$scratch/8"
for ((r = 0; r < rounds; r++)); do
  run "$one" >>"$scratch/1"
  run "$eight" >>"$scratch/8"
done

python3 - "$scratch/1" "$scratch/8" "$rounds" <<'PY'
import statistics, sys
def load(path):
    rows = [list(map(float, line.split())) for line in open(path) if line.strip()]
    return statistics.median(r[0] for r in rows), statistics.median(r[1] + r[2] for r in rows)
wall1, cpu1 = load(sys.argv[1])
wall8, cpu8 = load(sys.argv[2])
print(f"rounds {sys.argv[3]}, 16-block image, medians")
print(f"1 chip : wall {wall1:.2f} s, CPU {cpu1:.3f} s per adapter")
print(f"8 chips: wall {wall8:.2f} s, CPU {cpu8 / 8:.3f} s per adapter ({cpu8:.3f} s in all)")
print(f"wall(8)/wall(1) = {wall8 / wall1:.3f}  (aim <= 1.10)")
print(f"CPU per adapter, 8 vs 1 = {cpu8 / 8 / cpu1:.3f}  (aim <= 1.00)")
PY
