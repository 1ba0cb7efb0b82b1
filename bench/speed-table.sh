#!/bin/sh
# The speed table in one run: every measure side by side with its floor or its peer, with
# the goal, printed as a table at the end.
#   - window start: exec to mapped window and peak memory 1.5 s after the map, against a
#     Qt 6 QMainWindow+QLabel hello-world built here (Xvfb display, alternating hyperfine
#     rounds); instructions from the start to the first paint on the offscreen platform
#   - conversions of 256 KiB (bin->hex, hex->bin, hex->srec) against avr-objcopy, srec_cat
#     and a plain read+write program (callgrind instruction counts; wall time by hyperfine)
#   - the command-line program's fixed cost against an empty C++ program, linked both with
#     the shared C++ run-time and the way zel-isp-cli is
#   - 256 KiB program+verify on the virtual clock, LPT and COM (instructions)
#   - real-time serial program+verify of an ATmega8 against the link's bound (the serial
#     benchmark program, bench/serial)
# Results go to a scratch folder; nothing is written into the tree.
#
#   BUILD_DIR=build-release bench/speed-table.sh
#
# Figures are for a Release build (RelWithDebInfo counts some 15 % more): the script says
# which build it measured. ROUNDS=N sets the alternating rounds (default 5).
set -eu
cd "$(dirname "$0")/.."
B=${BUILD_DIR:-build-release}
for p in src/gui/zel-isp src/cli/zel-isp-cli bench/serial/bench_serial; do
    [ -x "$B/$p" ] || { echo "speed-table: $B/$p is not built" >&2; exit 1; }
done
WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$WORK/config"

# The measuring tools are the benchmark's own; the build and the tests do not need them.
need=""
command -v hyperfine >/dev/null || need="$need hyperfine"
command -v valgrind >/dev/null || need="$need valgrind"
[ -e /usr/include/X11/Xlib.h ] || need="$need libx11-dev"
if [ -n "$need" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $need
fi
for tool in hyperfine valgrind srec_cat avr-objcopy python3 Xvfb cc c++ pkg-config; do
    command -v "$tool" >/dev/null || { echo "speed-table: $tool is not installed" >&2; exit 1; }
done

# The floors and the peer: the helper (map watcher, read+write copy, empty C program), an
# empty C++ program on the shared C++ run-time (and one linked as zel-isp-cli is), and the Qt
# hello-world.
cc -O2 -o "$WORK/speed-table" bench/speed-table.c -lX11
cat >"$WORK/empty.cpp" <<'CPP'
#include <string>
int main(int argc, char** argv) { return std::string(argv[argc - 1]).empty(); }
CPP
c++ -O2 -o "$WORK/empty-cpp" "$WORK/empty.cpp"
# The second floor: the same program linked as this build's zel-isp-cli is (the C++ run-time
# linked in when the program needs no shared libstdc++, packed relative relocations when it
# has them), so the fixed cost stands beside what that way of linking costs by itself.
CLI_LINK=""
readelf -d "$B/src/cli/zel-isp-cli" | grep -q 'NEEDED.*libstdc++' ||
    CLI_LINK="-static-libstdc++ -static-libgcc"
readelf -d "$B/src/cli/zel-isp-cli" | grep -q '(RELR)' && CLI_LINK="$CLI_LINK -Wl,-z,pack-relative-relocs"
# shellcheck disable=SC2086
c++ -O2 $CLI_LINK -o "$WORK/empty-cpp-cli" "$WORK/empty.cpp"
cat >"$WORK/hello.cpp" <<'CPP'
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Hello, world"));
    if (argc == 3)  // the same window at another size: WIDTH HEIGHT
        window.resize(QString(argv[1]).toInt(), QString(argv[2]).toInt());
    window.show();
    return app.exec();
}
CPP
# shellcheck disable=SC2046
c++ -O2 -fPIC -o "$WORK/hello" "$WORK/hello.cpp" $(pkg-config --cflags --libs Qt6Widgets)

# A display of its own: Xvfb picks a free number and writes it once it listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
[ -s "$WORK/display" ] || { echo "speed-table: Xvfb did not start" >&2; exit 1; }
export SPEED_DISPLAY=":$(cat "$WORK/display")"

BUILD_TYPE=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$B/CMakeCache.txt")
python3 - "$B" "$WORK" "$BUILD_TYPE" "${ROUNDS:-5}" <<'PY'
import json, os, random, signal, statistics, subprocess, sys, time

build, work, build_type, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
gui = os.path.realpath(f"{build}/src/gui/zel-isp")
cli = os.path.realpath(f"{build}/src/cli/zel-isp-cli")
helper = f"{work}/speed-table"
hello = f"{work}/hello"
rows = []
print(f"speed-table: {build} ({build_type or 'no build type'} build)", flush=True)
if build_type != "Release":
    print("speed-table: the goals are for a Release build; these figures are not", flush=True)


def run(cmd, env=None, **kw):
    return subprocess.run(cmd, check=True, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, **kw)


def instructions(cmd, env=None):
    out = f"{work}/cg.out"
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd,
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise SystemExit(f"speed-table: no callgrind summary for {cmd}")


def hyperfine_rounds(named, env=None):
    """Median wall time of each command over alternating hyperfine rounds."""
    times = {name: [] for name, _ in named}
    for _ in range(rounds):
        args = ["hyperfine", "-N", "--warmup", "1", "--runs", "3",
                "--export-json", f"{work}/hf.json"]
        for name, cmd in named:
            args += ["-n", name, " ".join(cmd)]
        run(args, env=env)
        for r in json.load(open(f"{work}/hf.json"))["results"]:
            times[r["command"]] += r["times"]
    return {name: statistics.median(t) for name, t in times.items()}


def row(measure, now, peer, goal, met):
    rows.append((measure, now, peer, goal, "yes" if met else "NO"))
    print(f"  {measure}: {now} | {peer} | goal {goal}", flush=True)


x = dict(os.environ, DISPLAY=os.environ["SPEED_DISPLAY"])
x.pop("WAYLAND_DISPLAY", None)
x.pop("QT_QPA_PLATFORM", None)
window = [gui, "--simulate", "--device", "ATmega8"]

# ---- window: exec to mapped window, peak memory
print("== window start-up", flush=True)
walls = hyperfine_rounds([("zel-isp", [helper, "map", "0"] + window),
                          ("hello", [helper, "map", "0", hello])], env=x)
ratio = walls["zel-isp"] / walls["hello"]
row("exec to mapped window", f"{walls['zel-isp'] * 1000:.1f} ms = {ratio:.2f}x",
    f"hello-world {walls['hello'] * 1000:.1f} ms", "<= 1.20x", ratio <= 1.20)

# Beside the hello-world: the same hello-world at the window's size (its buffer, shared with
# the X server, grows with the window), and where the resident memory is, by kind.
memory = {"zel-isp": [], "hello": [], "sized": []}
kinds = {"zel-isp": {}, "hello": {}}
size = None
for _ in range(rounds):
    for name in ("zel-isp", "hello", "sized"):
        cmd = {"zel-isp": window, "hello": [hello], "sized": [hello] + list(size or ())}[name]
        fields = dict(kv.split("=") for kv in run([helper, "map", "1500"] + cmd, env=x).stdout.split())
        memory[name].append(int(fields["hwm_kb"]))
        if name == "zel-isp":
            size = (fields["width"], fields["height"])
        for key, value in fields.items():
            if name in kinds and key.endswith("_kb") and key not in ("hwm_kb", "rss_kb"):
                kinds[name].setdefault(key[:-3], []).append(int(value))
mz, mh = statistics.median(memory["zel-isp"]), statistics.median(memory["hello"])
ms = statistics.median(memory["sized"])
row("peak memory 1.5 s after the map", f"{mz / 1024:.1f} MB = {mz / mh:.2f}x",
    f"hello-world {mh / 1024:.1f} MB", "<= 1.15x", mz / mh <= 1.15)
print(f"    hello-world at the window's size {size[0]}x{size[1]}: {ms / 1024:.1f} MB = "
      f"{ms / mh:.2f}x the hello-world", flush=True)
names = {"own": "program", "qt": "Qt libraries", "lib": "other libraries", "heap": "heap",
         "anon": "other anonymous", "shm": "shared window buffer", "font": "fonts",
         "other": "other files"}
print("    resident by kind, zel-isp / hello-world MB: " + ", ".join(
    f"{names[k]} {statistics.median(kinds['zel-isp'][k]) / 1024:.1f} / "
    f"{statistics.median(kinds['hello'][k]) / 1024:.1f}" for k in names), flush=True)


def first_paint(cmd):
    """Instructions from the start to the end of the first paint, offscreen."""
    out = f"{work}/paint.out"
    for name in os.listdir(work):
        if name.startswith("paint.out"):
            os.remove(f"{work}/{name}")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    p = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                          "--dump-after=*paintAndFlush*"] + cmd, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 120
    while not os.path.exists(out + ".1") and time.time() < deadline and p.poll() is None:
        time.sleep(0.2)
    time.sleep(0.5)  # the dump is written whole before the next one starts
    p.send_signal(signal.SIGKILL)
    p.wait()
    with open(out + ".1") as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise SystemExit(f"speed-table: no first paint for {cmd}")


pz, ph = first_paint(window), first_paint([hello])
row("instructions to the first paint, offscreen", f"{pz / 1e6:.1f} M = {pz / ph:.2f}x",
    f"hello-world {ph / 1e6:.1f} M", "<= 90 M", pz <= 90e6)

# ---- conversions
print("== conversions of 256 KiB", flush=True)
random.seed(2560)
data = bytes(random.randrange(255) for _ in range(256 * 1024))  # no FFh: erased memory
open(f"{work}/in.bin", "wb").write(data)
run(["avr-objcopy", "-I", "binary", "-O", "ihex", f"{work}/in.bin", f"{work}/in.hex"])
offline = [cli, "--offline", "--device", "ATmega2560"]
directions = {
    "bin->hex": {
        "zel-isp-cli": offline + ["load-flash", f"{work}/in.bin", "save-flash", f"{work}/z.hex:intel"],
        "avr-objcopy": ["avr-objcopy", "-I", "binary", "-O", "ihex", f"{work}/in.bin", f"{work}/o.hex"],
        "srec_cat": ["srec_cat", f"{work}/in.bin", "-binary", "-o", f"{work}/s.hex", "-intel"],
        "read+write": [helper, "copy", f"{work}/in.bin", f"{work}/c.hex"],
    },
    "hex->bin": {
        "zel-isp-cli": offline + ["load-flash", f"{work}/in.hex", "save-flash", f"{work}/z.bin:binary"],
        "avr-objcopy": ["avr-objcopy", "-I", "ihex", "-O", "binary", f"{work}/in.hex", f"{work}/o.bin"],
        "srec_cat": ["srec_cat", f"{work}/in.hex", "-intel", "-o", f"{work}/s.bin", "-binary"],
        "read+write": [helper, "copy", f"{work}/in.hex", f"{work}/c.bin"],
    },
    "hex->srec": {
        "zel-isp-cli": offline + ["load-flash", f"{work}/in.hex", "save-flash", f"{work}/z.s:motorola"],
        "avr-objcopy": ["avr-objcopy", "-I", "ihex", "-O", "srec", f"{work}/in.hex", f"{work}/o.s"],
        "srec_cat": ["srec_cat", f"{work}/in.hex", "-intel", "-o", f"{work}/s.s", "-motorola"],
        "read+write": [helper, "copy", f"{work}/in.hex", f"{work}/c.s"],
    },
}
for direction, tools in directions.items():
    for cmd in tools.values():
        run(cmd)
    # The three converters must agree on the data before their speed means anything.
    for name in ("zel-isp-cli", "srec_cat"):
        out = tools[name][-1].split(":")[0] if name == "zel-isp-cli" else tools[name][4]
        ref = tools["avr-objcopy"][-1]
        if direction == "hex->bin":
            same = open(out, "rb").read() == open(ref, "rb").read()
        else:
            kind = "-intel" if direction == "bin->hex" else "-motorola"
            same = subprocess.run(["srec_cmp", out, kind, ref, kind]).returncode == 0
        if not same:
            raise SystemExit(f"speed-table: {name} {direction} differs from avr-objcopy's")
    counts = {name: instructions(cmd) for name, cmd in tools.items()}
    walls = hyperfine_rounds(list(tools.items()))
    z = counts["zel-isp-cli"]
    o, s, c = counts["avr-objcopy"], counts["srec_cat"], counts["read+write"]
    print(f"  {direction} wall: " + ", ".join(f"{n} {t * 1000:.2f} ms" for n, t in walls.items()))
    row(f"256 KiB {direction}, whole process",
        f"{z / 1e6:.2f} M: {z / o:.2f}x avr-objcopy, {z / s:.3f}x srec_cat",
        f"avr-objcopy {o / 1e6:.2f} M, srec_cat {s / 1e6:.1f} M, read+write {c / 1e6:.2f} M",
        "< 0.5x avr-objcopy, < 0.05x srec_cat", z < 0.5 * o and z < 0.05 * s)

# ---- command-line program's fixed cost: a run that reads no byte of any file
print("== zel-isp-cli fixed cost", flush=True)
fixed = instructions([cli, "--offline", "--device", "ATmega8", "clear-eeprom"])
floor = instructions([f"{work}/empty-cpp"])
floor_cli = instructions([f"{work}/empty-cpp-cli"])
row("fixed cost of a zel-isp-cli --offline run", f"{fixed / 1e6:.2f} M",
    f"C++ process start {floor / 1e6:.2f} M (shared run-time), "
    f"{floor_cli / 1e6:.2f} M (linked as zel-isp-cli)", "<= 1.5 M", fixed <= 1.5e6)

# ---- program + verify on the virtual clock
print("== 256 KiB program+verify on the virtual clock", flush=True)
steps = ["load-flash", f"{work}/in.hex", "erase", "program-flash", "verify-flash"]
base_steps = ["load-flash", f"{work}/in.hex", "erase"]
for link, hardware, goal in (("LPT", "AVR ZEL ISP (LPT)", 400e6), ("COM", "AVR ZEL ISP (COM)", 150e6)):
    sim = [cli, "--simulate", "--hardware", hardware, "--device", "ATmega2560"]
    full = instructions(sim + steps)
    start = instructions(sim + base_steps)
    row(f"256 KiB program+verify, virtual clock, {link}",
        f"{full / 1e6:.0f} M ({(full - start) / 1e6:.0f} M after the start-up, load and erase)",
        f"start-up+load+erase {start / 1e6:.0f} M", f"<= {goal / 1e6:.0f} M", full <= goal)

# ---- real-time serial
print("== real-time serial program+verify, ATmega8", flush=True)
ratios = []
for _ in range(3):
    out = run([f"{build}/bench/serial/bench_serial", "--benchmark_filter=ATmega8",
               "--benchmark_format=json"]).stdout
    counters = json.loads(out)["benchmarks"][0]
    ratios.append((counters["measured_s"] / counters["bound_s"], counters))
ratio, counters = sorted(ratios, key=lambda r: r[0])[len(ratios) // 2]
row("real-time serial ATmega8 program+verify",
    f"{counters['measured_s']:.3f} s = {ratio:.3f}x the bound",
    f"bound {counters['bound_s']:.3f} s (wire {counters['wire_s']:.3f} s + waits {counters['waits_s']:.3f} s)",
    "<= 1.03x", ratio <= 1.03)

# ---- the table
print()
print(f"| measure ({build_type or '?'} build) | now | floor or peer | goal | met |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
PY
