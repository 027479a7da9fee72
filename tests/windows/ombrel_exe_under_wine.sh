#!/usr/bin/env bash
# ombrel.exe as a Windows script runs it, under Wine: on the simulated unit it prints what the
# Linux ombrel prints, and on the D2XX path (the emulated ftd2xx.dll beside it, as FTDI's
# driver would be found) it lists, reads, writes with verification, flashes, explains a
# refused adapter, and says what to do when the driver is missing.
#
#   ombrel_exe_under_wine.sh WINE OMBREL_EXE FTD2XX_DLL [LINUX_OMBREL]
set -uo pipefail
wine="$1"
exe="$2"
dll="$3"
linux="${4:-}"
fault=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  fault=1
}

# A folder as the download unpacks: the program and its catalog; one with the driver too.
for folder in bare station; do
  mkdir -p "$work/$folder"
  cp "$exe" "$work/$folder/"
  cp -r "$(dirname "$exe")/locale" "$work/$folder/"
done
cp "$dll" "$work/station/"

# Runs ombrel.exe in FOLDER with the rest as arguments; sets out, err, code.
run() {
  local folder="$1"
  shift
  out="$(cd "$work/$folder" && "$wine" ./ombrel.exe "$@" 2>"$work/err")"
  code=$?
  err="$(cat "$work/err")"
}
expect_code() {
  [ "$code" -eq "$1" ] || fail "$2: exit $code, not $1 (stderr: $err)"
}

run bare --version
expect_code 0 "--version"
[ "$out" = "ombrel 5.32" ] || fail "--version printed '$out'"

# The simulated unit: the same output as on Linux, byte for byte.
if [ -n "$linux" ]; then
  for args in "read" "--json read" "version" "--json info" "eeprom get 0 15"; do
    # shellcheck disable=SC2086
    run bare --simulate=unit.json $args
    expect_code 0 "simulated $args"
    windows_out="$out"
    # shellcheck disable=SC2086
    linux_out="$(cd "$work" && "$linux" --simulate=linux-unit.json $args 2>/dev/null)"
    [ "$windows_out" = "$linux_out" ] || {
      fail "simulated '$args' differs from Linux"
      diff <(echo "$linux_out") <(echo "$windows_out") | head -20 >&2
    }
  done
  cmp -s "$work/bare/unit.json" "$work/linux-unit.json" ||
    fail "the simulated unit's state file differs from the Linux one"
fi

# The D2XX path: a dual-channel chip first (skipped), then an FT232R with its unit.
export OMBREL_D2XX_CHIPS=FT2232,FT232R
run station list
expect_code 0 "list on D2XX"
[ "$(echo "$out" | cut -f1,2)" = "$(printf '3166202780\tFT232R')" ] || fail "list printed '$out'"

run station read -o before.ini
expect_code 0 "read on D2XX"
grep -q '^ID 5001' <<<"$out" || fail "read printed no ID: $out"
[ -s "$work/station/before.ini" ] || fail "read wrote no settings file"

sed 's/^On=.*/On=200/' "$work/station/before.ini" >"$work/station/edited.ini"
run station --json write edited.ini
expect_code 0 "write on D2XX"
grep -q '"differing": 0' <<<"$out" || fail "write did not verify: $out"

# Three blocks of firmware, 16 bytes a record.
{
  for ((a = 0; a < 192; a += 16)); do
    line="$(printf '10%04X00' "$a")"
    sum=$((16 + (a >> 8) + (a & 255)))
    for ((i = 0; i < 16; i++)); do
      b=$(((a + i) * 7 & 255))
      line+="$(printf '%02X' "$b")"
      sum=$((sum + b))
    done
    printf ':%s%02X\r\n' "$line" $(((256 - sum % 256) % 256))
  done
  printf ':00000001FF\r\n'
} >"$work/station/small.hex"
run station -q flash --yes small.hex
expect_code 0 "flash on D2XX"

export OMBREL_D2XX_CHIPS=FT232R:refused
run station list
expect_code 3 "a refused adapter"
[ -n "$err" ] || fail "a refused adapter was not explained"

export OMBREL_D2XX_CHIPS=FT232R
run bare list
expect_code 3 "no D2XX driver"
grep -q "The FTDI D2XX driver is not installed" <<<"$err" ||
  fail "no D2XX driver: stderr was '$err'"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "no D2XX driver: more than one line: '$err'"

exit "$fault"
