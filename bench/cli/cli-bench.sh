#!/bin/sh
# Whole-process speed of zel-isp-cli, side by side with public tools:
#  1. converting a 256 KiB Intel HEX image to Motorola S-records with --offline, against
#     srec_cat and avr-objcopy doing the same conversion (hyperfine wall time, and
#     instruction counts from valgrind's callgrind, which stay steady on a noisy machine);
#  2. program + verify of 256 KiB (ATmega2560) on the simulated board in real time,
#     against the link's lower bound: the erase and page-write delays the chip needs;
#  3. read-flash with and without the read check on both links in real time.
# Results go to a scratch folder and are printed; nothing is written into the tree.
#
#   BUILD_DIR=build-batch bench/cli/cli-bench.sh
#
# Instruction counts depend on the build (Release and RelWithDebInfo differ by some 15 %):
# say which one a figure is for.
set -eu
cd "$(dirname "$0")/../.."
B=${BUILD_DIR:-build}
CLI=$(realpath "$B/src/cli/zel-isp-cli")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"

# The measuring tools are the benchmark's own; the build and the tests do not need them.
if ! command -v hyperfine >/dev/null || ! command -v valgrind >/dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y hyperfine valgrind
fi
for tool in hyperfine valgrind srec_cat srec_cmp avr-objcopy python3; do
    command -v "$tool" >/dev/null || { echo "cli-bench: $tool is not installed" >&2; exit 1; }
done

# A full 256 KiB image of varied bytes, 16 bytes a record, an extended linear address
# record before each 64 KiB.
python3 - "$WORK/in.hex" <<'PY'
import random, sys
random.seed(2560)
# No FFh: that is erased memory, which the writers leave out.
data = bytes(random.randrange(255) for _ in range(256 * 1024))
def record(kind, address, payload):
    body = bytes([len(payload), address >> 8, address & 0xFF, kind]) + payload
    return ":" + body.hex().upper() + "%02X" % (-sum(body) & 0xFF) + "\r\n"
with open(sys.argv[1], "w", newline="") as out:
    for a in range(0, len(data), 16):
        if a % 0x10000 == 0:
            out.write(record(4, 0, bytes([0, a >> 16])))
        out.write(record(0, a & 0xFFFF, data[a:a + 16]))
    out.write(":00000001FF\r\n")
PY

ZEL="$CLI --offline --device ATmega2560 load-flash $WORK/in.hex save-flash $WORK/zel.s:motorola"
SREC="srec_cat $WORK/in.hex -intel -o $WORK/srec.s -motorola"
OBJCOPY="avr-objcopy -I ihex -O srec $WORK/in.hex $WORK/objcopy.s"

# The three must agree on the data before their speed means anything.
$ZEL >/dev/null
$SREC
$OBJCOPY
for out in zel srec objcopy; do
    srec_cmp "$WORK/$out.s" -motorola "$WORK/in.hex" -intel || {
        echo "cli-bench: $out.s differs from the input" >&2
        exit 1
    }
done

echo "== 256 KiB Intel HEX to Motorola S-records: wall time"
hyperfine -N --warmup 3 --export-json "$WORK/convert.json" \
    -n zel-isp-cli "$ZEL" -n srec_cat "$SREC" -n avr-objcopy "$OBJCOPY"

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" "$@" >/dev/null 2>&1
    sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$WORK/cg.out"
}
echo
echo "== 256 KiB Intel HEX to Motorola S-records: instructions (callgrind)"
I_ZEL=$(instructions $ZEL)
I_SREC=$(instructions $SREC)
I_OBJ=$(instructions $OBJCOPY)
python3 - "$I_ZEL" "$I_SREC" "$I_OBJ" <<'PY'
import sys
zel, srec, obj = (int(v) for v in sys.argv[1:])
print(f"zel-isp-cli  {zel:>14,}")
print(f"srec_cat     {srec:>14,}   zel-isp-cli / srec_cat    = {zel / srec:.3f}  (aim < 0.1)")
print(f"avr-objcopy  {obj:>14,}   zel-isp-cli / avr-objcopy = {zel / obj:.3f}  (aim < 0.5)")
PY

# Program + verify on the simulated board in real time, against the delays the chip needs.
# The start-up (connecting takes its own 2.6 s of reset waits) and the load are timed alone
# and taken off.
LINE=$("$CLI" --list-devices | awk -F'\t' '$1 == "ATmega2560"')
BASE="$CLI --simulate=realtime --device ATmega2560 load-flash $WORK/in.hex erase"
PROGRAM="$BASE program-flash verify-flash"
echo
echo "== program + verify of 256 KiB, simulated board in real time (parallel link)"
hyperfine -N --runs 3 --export-json "$WORK/program.json" -n start-up+erase "$BASE" \
    -n start-up+erase+program+verify "$PROGRAM"
python3 - "$WORK/program.json" "$LINE" <<'PY'
import json, sys
base, full = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
fields = sys.argv[2].split("\t")
flash, page = int(fields[2]), int(fields[4])
erase, eeprom, write = (int(v) for v in fields[9].split("/"))
pages = flash // page
bound = pages * write / 1000
spent = full - base
print(f"lower bound: {pages} pages x {write} ms write time = {bound:.3f} s")
print(f"measured   : {full:.3f} s - {base:.3f} s = {spent:.3f} s   measured / bound = {spent / bound:.3f}")
PY
# The serial entry takes over a minute a run, so only when asked: SERIAL=1.
if [ "${SERIAL:-0}" = 1 ]; then
    SBASE="$CLI --simulate=realtime --hardware 'AVR ZEL ISP (COM)' --device ATmega2560"
    echo
    echo "== program + verify of 256 KiB, simulated board in real time (serial link, 115200 baud)"
    hyperfine -N --runs 1 --export-json "$WORK/serial.json" \
        -n start-up+erase "$SBASE load-flash $WORK/in.hex erase" \
        -n start-up+erase+program+verify "$SBASE load-flash $WORK/in.hex erase program-flash verify-flash"
    python3 - "$WORK/serial.json" <<'PY'
import json, sys
base, full = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
wire = 2 * 256 * 1024 * 10 / 115200  # every byte once each way, 10 bits at 115200 baud
spent = full - base
print(f"lower bound: 2 x 256 KiB on the wire = {wire:.3f} s")
print(f"measured   : {full:.3f} s - {base:.3f} s = {spent:.3f} s   measured / bound = {spent / wire:.3f}")
PY
fi

# The read check reads every byte twice: its cost against a single read, on both links in
# real time (the serial entry at 115200 baud on an 8 KiB ATmega8, the parallel one on the
# 256 KiB ATmega2560). The start-up is timed alone and taken off.
echo
echo "== read-flash with and without the read check, simulated board in real time"
SER="$CLI --simulate=realtime --hardware 'AVR ZEL ISP (COM)' --device ATmega8"
PAR="$CLI --simulate=realtime --device ATmega2560"
hyperfine -N --runs 3 --export-json "$WORK/read.json" \
    -n "serial start-up" "$SER info" \
    -n "serial read once" "$SER --no-read-check read-flash" \
    -n "serial read checked" "$SER read-flash" \
    -n "parallel start-up" "$PAR info" \
    -n "parallel read once" "$PAR --no-read-check read-flash" \
    -n "parallel read checked" "$PAR read-flash"
python3 - "$WORK/read.json" <<'PY'
import json, sys
m = [r["mean"] for r in json.load(open(sys.argv[1]))["results"]]
for name, (base, once, checked) in (("serial, 8 KiB", m[0:3]), ("parallel, 256 KiB", m[3:6])):
    print(f"{name:18} read once {once - base:7.3f} s   checked {checked - base:7.3f} s   "
          f"checked / once = {(checked - base) / (once - base):.2f}")
PY

echo
echo "== program + verify of 256 KiB on virtual time: instructions (callgrind)"
I_PROG=$(instructions $CLI --simulate --device ATmega2560 load-flash "$WORK/in.hex" erase program-flash verify-flash)
python3 -c "import sys; print(f'zel-isp-cli  {int(sys.argv[1]):>14,}')" "$I_PROG"
