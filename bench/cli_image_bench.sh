#!/usr/bin/env bash
# `ombrel image` against srec_cat converting the same 10 MB Intel HEX file to binary, whole
# processes, interleaved in one run; and ombrel's start-up against /usr/bin/true. Prints the
# medians and their ratios, never a bare time as a verdict.
#
#   bench/cli_image_bench.sh [OMBREL] [ROUNDS]
#
# Two files: firmware-sized records over 3.6 MB of addresses (all but the first 16 KB outside
# the unit's regions, as a large foreign file would be), and the unit's 16 KB image written
# again and again until the file is 10 MB (every record stored; srec_cat needs -multiple).
set -euo pipefail
export LC_ALL=C  # a point in the numbers, whatever the user's locale
here="$(cd "$(dirname "$0")" && pwd)"
ombrel="${1:-$here/../build/app/ombrel}"
rounds="${2:-9}"
command -v srec_cat >/dev/null || {
  echo "srec_cat is missing: apt-get install srecord" >&2
  exit 2
}
[ -x "$ombrel" ] || {
  echo "no ombrel at $ombrel; build it first" >&2
  exit 2
}
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# 16 data bytes per record, as the unit's own firmware files have them.
srec_cat -generate 0 0x390000 -random -o "$scratch/spread.hex" -intel -obs=16
srec_cat -generate 0 0x4000 -random -o "$scratch/image.hex" -intel -obs=16
grep -v '^:00000001FF' "$scratch/image.hex" >"$scratch/body"
{
  while (($(stat -c %s "$scratch/repeated.hex" 2>/dev/null || echo 0) < 10000000)); do
    cat "$scratch/body" >>"$scratch/repeated.hex"
  done
  echo ":00000001FF" >>"$scratch/repeated.hex"
}

# Wall time of one whole process in microseconds, taken without starting another process.
elapsed_us() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  echo $(((${end//[.,]/} - ${start//[.,]/})))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

compare() {
  local name="$1" file="$2"
  shift 2
  local ours=() theirs=()
  for ((i = 0; i < rounds; ++i)); do
    ours+=("$(elapsed_us "$ombrel" image "$file" -o "$scratch/program.bin")")
    theirs+=("$(elapsed_us srec_cat "$@" "$file" -intel -o "$scratch/srec.bin" -binary)")
  done
  local a b
  a="$(printf '%s\n' "${ours[@]}" | median)"
  b="$(printf '%s\n' "${theirs[@]}" | median)"
  printf '%-9s %6.1f MB  ombrel image %7.1f ms  srec_cat %7.1f ms  srec_cat/ombrel %5.1fx\n' \
    "$name" "$(awk -v s="$(stat -c %s "$file")" 'BEGIN { print s / 1e6 }')" \
    "$(awk -v t="$a" 'BEGIN { print t / 1000 }')" "$(awk -v t="$b" 'BEGIN { print t / 1000 }')" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')"
  # Both must have succeeded, or the times mean nothing.
  [ "$(stat -c %s "$scratch/program.bin")" -eq 14848 ]
  [ -s "$scratch/srec.bin" ]
}

echo "median of $rounds rounds, whole processes"
compare spread "$scratch/spread.hex"
compare repeated "$scratch/repeated.hex" -multiple

# Start-up: many starts each, so the clock's resolution does not matter.
starts=50
total() {
  local start end
  start=$EPOCHREALTIME
  for ((i = 0; i < starts; ++i)); do "$@" >/dev/null 2>&1; done
  end=$EPOCHREALTIME
  echo $(((${end//[.,]/} - ${start//[.,]/})))
}
ours="$(total "$ombrel" --version)"
base="$(total /usr/bin/true)"
printf 'start-up  ombrel --version %.2f ms  true %.2f ms  ombrel/true %.1fx\n' \
  "$(awk -v t="$ours" -v n="$starts" 'BEGIN { print t / n / 1000 }')" \
  "$(awk -v t="$base" -v n="$starts" 'BEGIN { print t / n / 1000 }')" \
  "$(awk -v a="$ours" -v b="$base" 'BEGIN { print a / b }')"
