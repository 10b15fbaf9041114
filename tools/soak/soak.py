#!/usr/bin/env python3
"""Bounded soak of the built mixer under load and faults.

Runs the mixer on a private virtual display with a temporary data folder (links
to the repo's media) while this driver:
  - sends OSC messages at a high rate over UDP, with malformed datagrams mixed in;
  - presses keys through xdotool: layers, pages, clips, folders, effects, sizes,
    typing, snapshots, recording starts and stops;
  - plays a Firmata board on a pseudo-terminal and unplugs it midway.
Then it checks, on counts and bounds only: the process stayed alive and still
answers keys, its resident memory did not grow past a bound after warm-up,
every recording started is a playable movie, the console holds no error but
those the faults cause, and SIGTERM ends it in order.

  soak.py --exe build/bin/lunarde/lunarde --data data [--seconds 60 | --long [--minutes N]]
Besides the checks it prints figures, none of them checked: the slope of the
resident memory (MB/min) over the last half of the run, and the mixer's frame
rate while it recorded (frames handed to the recorder over the movie's length).
Exit status 0 when every check holds.
"""
import argparse
import atexit
import os
import random
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import tty

XVFB_ARGS = ["xvfb-run", "-a", "-s", "-screen 0 5000x1200x24"]

# The mixer must not outlive a driver that fails on its own.
CHILDREN = []


@atexit.register
def _kill_children():
    for p in CHILDREN:
        if p.poll() is None:
            p.kill()

# Console lines the injected faults are expected to cause.
EXPECTED_LINES = [
    re.compile(r"^ofxOscMessage: "),                      # missing or string arguments
    re.compile(r"^osc: dropped "),                        # malformed datagrams
    re.compile(r"^serial: .* has gone "),                 # the board unplugged
    re.compile(r"^camera settings: "),                    # 'v' on a lavfi camera
]
SUSPECT = re.compile(r"error|fail|fatal|abort|bail|cannot|could not|corrupt|invalid|exception|"
                     r"sanitizer|segmentation|terminate called|double free|assert", re.I)

# ------------------------------------------------------------------- OSC


def osc_string(s):
    b = s.encode() + b"\0"
    return b + b"\0" * (-len(b) % 4)


def osc_message(address, args):
    tags = ","
    payload = b""
    for a in args:
        if isinstance(a, bool) or isinstance(a, int):
            tags += "i"
            payload += struct.pack(">i", int(a))
        elif isinstance(a, float):
            tags += "f"
            payload += struct.pack(">f", a)
        else:
            tags += "s"
            payload += osc_string(str(a))
    return osc_string(address) + osc_string(tags) + payload


def osc_bundle(messages):
    out = osc_string("#bundle") + struct.pack(">Q", 1)
    for m in messages:
        out += struct.pack(">i", len(m)) + m
    return out


def osc_addresses():
    out = ["/xtra/fade"]
    for n in (1, 3, 4):
        out += ["/layer%d" % n] + ["/layer%d/%s" % (n, s) for s in
                                   ("visibility", "reverse", "opacity", "speed", "step", "blink", "tempo", "invert")]
    out += ["/layer2", "/layer2/visibility"] + ["/layer2/comp%d" % k for k in range(7)]
    out += ["/layer2/%s" % s for s in ("reverse", "opacity", "speed", "step", "blink", "tempo", "invert")]
    out += ["/layer5"] + ["/layer5/%s" % s for s in
                          ("visibility", "lightPaint", "feedback", "mirror", "red", "green", "blue", "pink", "yellow",
                           "white", "comp1", "comp2", "comp3", "clear", "color", "blink", "feedbackXY")]
    out += ["/layer6", "/layer6/visibility", "/layer7", "/layer7/visibility", "/layer8", "/layer9/visibility"]
    out += ["/mov/movs/%d/%d" % (x, y) for y in range(1, 10) for x in range(1, 6)]
    out += ["/mov/random", "/mov/randomDir", "/no/such/address"]
    return out


def random_args(rng, address):
    # Tempos are kept moderate so timers fire but the output stays readable.
    r = rng.random()
    if r < 0.05:
        return []
    if r < 0.08:
        return ["text"]
    if address.endswith(("/visibility", "/reverse", "/random", "/lightPaint", "/feedback", "/mirror")):
        return [rng.choice([0, 1, 1, 2])]
    if address == "/mov/randomDir":
        return [rng.choice([0, 1, 1, 1])]   # folder changes, but not on every message
    if address.endswith("/feedbackXY"):
        return [rng.uniform(-1, 1), rng.uniform(-1, 1)]
    if address.endswith(("/clear", "/color")):
        return [rng.uniform(0, 0.05)]
    if address.endswith("/speed"):
        return [rng.uniform(-0.5, 0.5)]
    if address.endswith(("/step", "/blink", "/tempo", "/invert")):
        return [rng.choice([0.0, rng.uniform(0.0, 0.3), -1.0, 1e-9])]
    return [rng.uniform(0, 1)]


def malformed_datagram(rng):
    kind = rng.randrange(7)
    if kind == 0:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 64)))
    if kind == 1:
        return osc_message("/layer1/opacity", [0.5])[:rng.randrange(1, 12)]        # truncated
    if kind == 2:
        return osc_string("/layer1/opacity") + osc_string(",fff") + b"\0\0"      # arguments missing
    if kind == 3:
        return osc_string("/layer1/opacity") + b",f"                               # unterminated tags
    if kind == 4:
        return osc_string("#bundle") + struct.pack(">Q", 1) + struct.pack(">i", 10000) + b"abc"   # element too long
    if kind == 5:
        return osc_string("/layer2/speed") + osc_string(",xqz") + b"\0" * 12      # unknown tags
    return b""


class OscDriver(threading.Thread):
    def __init__(self, port, rate, seed, stop):
        super().__init__(daemon=True)
        self.port, self.rate, self.stop = port, rate, stop
        self.rng = random.Random(seed)
        # Clip and folder changes open files: a few per second, as a performer
        # would; everything else at the full rate.
        self.heavy = [a for a in osc_addresses() if a.startswith("/mov/")]
        self.addresses = [a for a in osc_addresses() if not a.startswith("/mov/")]
        self.heavy_per_second = 4
        self.sent = self.malformed = self.bundles = 0

    def run(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        target = ("127.0.0.1", self.port)
        tick = 0.01
        per_tick = max(1, int(self.rate * tick))
        next_heavy = time.monotonic()
        while not self.stop.is_set():
            t0 = time.monotonic()
            if t0 >= next_heavy:
                a = self.rng.choice(self.heavy)
                sock.sendto(osc_message(a, random_args(self.rng, a)), target)
                self.sent += 1
                next_heavy = t0 + self.rng.uniform(0, 2.0 / self.heavy_per_second)
            for _ in range(per_tick):
                r = self.rng.random()
                try:
                    if r < 0.05:
                        sock.sendto(malformed_datagram(self.rng), target)
                        self.malformed += 1
                    elif r < 0.10:
                        msgs = [osc_message(a, random_args(self.rng, a))
                                for a in self.rng.sample(self.addresses, 3)]
                        sock.sendto(osc_bundle(msgs), target)
                        self.bundles += 1
                        self.sent += 3
                    else:
                        a = self.rng.choice(self.addresses)
                        sock.sendto(osc_message(a, random_args(self.rng, a)), target)
                        self.sent += 1
                except OSError:
                    pass
            time.sleep(max(0.0, tick - (time.monotonic() - t0)))
        sock.close()

# --------------------------------------------------------------- Firmata board


class FakeBoard(threading.Thread):
    """Answers on the master side of a pseudo-terminal as a Firmata board would:
    once analog reporting is asked for, reports the six analog pins."""

    def __init__(self, seed, stop, folder):
        super().__init__(daemon=True)
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        # The mixer opens a link, removed at the unplugging: it tries the path
        # again every 2 s, and the terminal's own name may soon be another process's.
        self.path = os.path.join(folder, "board")
        os.symlink(os.ttyname(self.slave), self.path)
        self.stop = stop
        self.unplug = threading.Event()
        self.rng = random.Random(seed)
        self.requests = set()
        self.reports = 0
        self.unplugged = False

    def run(self):
        buf = b""
        value = 0
        last_send = 0.0
        while not self.stop.is_set() and not self.unplug.is_set():
            r, _, _ = select.select([self.master], [], [], 0.005)
            if r:
                try:
                    data = os.read(self.master, 1024)
                except OSError:
                    data = b""
                buf += data
                while len(buf) >= 2:
                    if 0xC0 <= buf[0] <= 0xCF:
                        if buf[1]:
                            self.requests.add(buf[0] & 0x0F)
                        buf = buf[2:]
                    else:
                        buf = buf[1:]
            now = time.monotonic()
            if self.requests and now - last_send >= 0.01:
                last_send = now
                out = b""
                for pin in sorted(self.requests):
                    v = (value + pin * 170) % 1024
                    out += bytes([0xE0 | pin, v & 0x7F, (v >> 7) & 0x7F])
                value = (value + 7) % 1024
                if self.rng.random() < 0.05:   # line noise and stray messages
                    out += bytes(self.rng.randrange(256) for _ in range(self.rng.randrange(1, 8)))
                    out += bytes([0xF0, 0x79, 2, 5, 0xF7, 0xF9, 2, 5])
                try:
                    os.write(self.master, out)
                    self.reports += 1
                except OSError:
                    pass
        if self.unplug.is_set():
            self.unplugged = True
        try:
            os.unlink(self.path)
        except OSError:
            pass
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass

# ----------------------------------------------------------------- keys


class Keys:
    def __init__(self, window):
        self.window = window
        self.presses = {}

    def press(self, *names):
        for n in names:
            self.presses[n] = self.presses.get(n, 0) + 1
        subprocess.run(["xdotool", "windowfocus", self.window], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "key", "--delay", "15"] + list(names), check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def count(self, name):
        return self.presses.get(name, 0)


# Key actions with weights; recording and sizes are scheduled separately.
KEY_ACTIONS = [
    (6, lambda rng: [str(rng.randrange(1, 9))]),
    (3, lambda rng: [rng.choice(["Up", "Down"])]),
    (3, lambda rng: [rng.choice(["Left", "Right"])]),
    (4, lambda rng: [rng.choice(["Prior", "Next"])]),
    (3, lambda rng: [rng.choice(["R", "g", "h"])]),
    (2, lambda rng: ["r"]),
    (2, lambda rng: ["0"]),
    (2, lambda rng: ["space"]),
    (2, lambda rng: ["Return"]),
    (3, lambda rng: [rng.choice(["Delete", "BackSpace"])]),
    (2, lambda rng: ["a"]),
    (2, lambda rng: ["i"]),
    (2, lambda rng: [rng.choice(["e", "w", "D"])]),
    (1, lambda rng: [rng.choice(["d", "u"])]),
    (2, lambda rng: [rng.choice(["Home", "End"])]),
    (2, lambda rng: [rng.choice(["l", "F", "M"])]),
    (1, lambda rng: [rng.choice(["p", "P", "T"])]),
    (1, lambda rng: ["s"]),
    (1, lambda rng: ["v"]),
    (1, lambda rng: ["t", "h", "e", "l", "l", "o", "BackSpace", "x", "Return"]),
    (1, lambda rng: ["F11"]),
    (1, lambda rng: ["F12"]),
]


def pick_action(rng):
    total = sum(w for w, _ in KEY_ACTIONS)
    r = rng.uniform(0, total)
    for w, f in KEY_ACTIONS:
        r -= w
        if r <= 0:
            return f(rng)
    return KEY_ACTIONS[-1][1](rng)

# --------------------------------------------------------------- helpers


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def proc_status(pid):
    """Resident memory in kB and the thread count, or (None, None) once it is gone."""
    kb = threads = None
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    kb = int(line.split()[1])
                elif line.startswith("Threads:"):
                    threads = int(line.split()[1])
    except OSError:
        pass
    return kb, threads


def slope_mb_per_min(samples):
    """Least-squares slope of (seconds, kB) samples, in MB per minute."""
    if len(samples) < 2:
        return None
    n = len(samples)
    mt = sum(t for t, _ in samples) / n
    mk = sum(kb for _, kb in samples) / n
    var = sum((t - mt) ** 2 for t, _ in samples)
    if var <= 0:
        return None
    cov = sum((t - mt) * (kb - mk) for t, kb in samples)
    return cov / var * 60 / 1024


def make_data(repo, root):
    data = os.path.join(root, "data")
    os.makedirs(os.path.join(data, "_videos", "_Recordings"))
    for name in ("interface", "_3D", "_images", "gui.xml"):
        src = os.path.join(repo, name)
        if os.path.exists(src):
            os.symlink(src, os.path.join(data, name))
    videos = os.path.join(repo, "_videos")
    for folder in sorted(os.listdir(videos)):
        src = os.path.join(videos, folder)
        if folder.startswith(".") or folder == "_Recordings" or not os.path.isdir(src):
            continue
        dst = os.path.join(data, "_videos", folder)
        os.makedirs(dst)
        for clip in os.listdir(src):
            if not clip.startswith("."):
                os.symlink(os.path.join(src, clip), os.path.join(dst, clip))
    # An empty folder: clip commands on it must do nothing.
    os.makedirs(os.path.join(data, "_videos", "zz_empty"))
    return data


def console_lines(text):
    """Lines of the console, each without the clip numbers that clip changes print
    without a newline in front of it."""
    return [re.sub(r"^\d+", "", line) for line in text.splitlines()]


def movie_seconds(path):
    r = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                       capture_output=True, text=True)
    try:
        return float(r.stdout.strip())
    except ValueError:
        return None


def playable(path):
    """ffprobe sees a video stream with frames, and ffmpeg decodes it all without error."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                            "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0",
                            path], capture_output=True, text=True)
    if probe.returncode != 0 or probe.stderr.strip():
        return False, "ffprobe: " + (probe.stderr.strip() or "status %d" % probe.returncode)
    fields = probe.stdout.strip().split(",")[:4]
    if len(fields) < 4 or not fields[3].isdigit() or int(fields[3]) < 1:
        return False, "no video frames (%s)" % probe.stdout.strip()
    # Frames last as long as the mixer's frames did: keep the file's time base.
    dec = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-err_detect", "explode", "-i", path,
                          "-enc_time_base", "-1", "-f", "null", "-"],
                         capture_output=True, text=True)
    if dec.returncode != 0 or dec.stderr.strip():
        return False, "decode: " + (dec.stderr.strip()[:300] or "status %d" % dec.returncode)
    return True, "%s %sx%s, %s frames" % tuple(fields[:4])

# ------------------------------------------------------------------ main


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", required=True, help="the built mixer")
    ap.add_argument("--data", required=True, help="the repo's data folder (generated media)")
    ap.add_argument("--seconds", type=float, default=60, help="length of the driven phase")
    ap.add_argument("--long", action="store_true", help="ten minutes, or --minutes")
    ap.add_argument("--minutes", type=float, default=None, help="length of the driven phase in minutes")
    ap.add_argument("--osc-rate", type=int, default=1000, help="OSC messages per second")
    ap.add_argument("--rss-growth-mb", type=float, default=120, help="allowed growth after warm-up")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--rss-log", default=None, help="file for one line per second: seconds, RSS kB, threads")
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder")
    ap.add_argument("--use-display", action="store_true", help="use $DISPLAY instead of a private Xvfb")
    args = ap.parse_args()
    if args.minutes is not None:
        args.seconds = 60 * args.minutes
    elif args.long:
        args.seconds = 600

    if not args.use_display and os.environ.get("LUNARDE_SOAK_XVFB") != "1":
        env = dict(os.environ, LUNARDE_SOAK_XVFB="1")
        return subprocess.call(XVFB_ARGS + [sys.executable] + sys.argv, env=env)

    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    root = tempfile.mkdtemp(prefix="lunarde-soak-")
    failures = []
    notes = []

    def fail(msg):
        failures.append(msg)
        print("FAIL: " + msg, flush=True)

    print("soak: seed %d, %.0f s, folder %s" % (seed, args.seconds, root), flush=True)
    data = make_data(os.path.abspath(args.data), root)
    recordings = os.path.join(data, "_videos", "_Recordings")
    stop = threading.Event()
    board = FakeBoard(seed + 1, stop, root)
    port = free_udp_port()
    env = dict(os.environ, LUNARDE_DATA=data + "/", LUNARDE_OSC_PORT=str(port), LUNARDE_SERIAL=board.path,
               LUNARDE_CAMERA="lavfi:testsrc2=s=320x240:r=15")
    out_path, err_path = os.path.join(root, "out.log"), os.path.join(root, "err.log")
    out, err = open(out_path, "w"), open(err_path, "w")
    proc = subprocess.Popen([os.path.abspath(args.exe)], cwd=root, env=env, stdout=out, stderr=err)
    CHILDREN.append(proc)
    board.start()

    def alive():
        return proc.poll() is None

    def read(path):
        with open(path, errors="replace") as f:
            return f.read()

    def finish(code):
        stop.set()
        if alive():
            proc.kill()
            proc.wait()
        out.close()
        err.close()
        if failures:
            for name, path in (("stdout", out_path), ("stderr", err_path)):
                text = [l for l in console_lines(read(path)) if not l.startswith("ofxOscMessage: ")]
                print("--- %s of the mixer, argument warnings left out (last 40 of %d lines)" % (name, len(text)))
                print("\n".join(l[:300] for l in text[-40:]))
        if args.keep or failures:
            print("soak: files kept in %s" % root)
        else:
            shutil.rmtree(root, ignore_errors=True)
        print("soak: %s" % ("FAILED" if failures else "passed"), flush=True)
        return code

    # Start-up: the console line of the receiver, then the window.
    deadline = time.monotonic() + 180
    while "listening for osc messages on port" not in read(out_path):
        if not alive() or time.monotonic() > deadline:
            fail("the mixer did not start (status %s)" % proc.poll())
            return finish(1)
        time.sleep(0.2)
    window = None
    while window is None:
        r = subprocess.run(["xdotool", "search", "--name", "^Lunarde 2$"], capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            window = ids[0]
            break
        if not alive() or time.monotonic() > deadline:
            fail("no window titled \"Lunarde 2\"")
            return finish(1)
        time.sleep(0.2)
    subprocess.run(["xdotool", "mousemove", "--window", window, "700", "450"], check=False)
    keys = Keys(window)
    # The camera layer on, so light painting, mirror and camera inversion run.
    keys.press("5", "Delete", "1")

    osc = OscDriver(port, args.osc_rate, seed + 2, stop)
    osc.start()

    total = args.seconds
    warmup = max(10.0, 0.2 * total)
    start = time.monotonic()
    # Recording: starts ('n'), a restart while running, stops ('m'); repeated each minute.
    schedule = []
    cycle = min(60.0, total)
    t = 0.0
    while t < total:
        for frac, key in ((0.15, "n"), (0.35, "n"), (0.5, "m"), (0.65, "n"), (0.8, "m")):
            if t + frac * cycle < total - 3:
                schedule.append((t + frac * cycle, key))
        t += cycle
    # Size changes in pairs so the output stays near its start size.
    size_every = max(5.0, total / 12)
    next_size = size_every
    unplug_at = total / 2
    rss_samples = []   # (seconds since start, kB)
    threads_seen = []
    rss_log = open(args.rss_log, "w", buffering=1) if args.rss_log else None
    next_rss = 0.0
    next_key = 1.0
    while True:
        now = time.monotonic() - start
        if now >= total:
            break
        if not alive():
            fail("the mixer ended during the soak (status %s) at %.1f s" % (proc.poll(), now))
            return finish(1)
        if now >= next_rss:
            kb, threads = proc_status(proc.pid)
            if kb is not None:
                rss_samples.append((now, kb))
                threads_seen.append(threads)
                if rss_log:
                    rss_log.write("%.1f %d %d\n" % (now, kb, threads))
            next_rss = now + 1.0
        if now >= unplug_at and not board.unplug.is_set():
            board.unplug.set()
        if schedule and now >= schedule[0][0]:
            keys.press(schedule.pop(0)[1])
            continue
        if now >= next_size:
            keys.press(*rng.choice([["F4", "F3"], ["F3", "F4"], ["F2", "F1"], ["F1", "F2"], ["F4", "F4", "F3", "F3"]]))
            next_size = now + size_every
            continue
        if now >= next_key:
            keys.press(*pick_action(rng))
            next_key = now + rng.uniform(0.1, 0.4)
            continue
        time.sleep(0.02)

    # Quiet end: no more input, then proof that frames and keys still run.
    stop.set()
    osc.join(2)
    board.join(2)
    keys.press("m")   # the last recording completes before the checks
    time.sleep(2)
    before = set(f for f in os.listdir(data) if f.startswith("snapshot_"))
    keys.press("s")
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and alive():
        if set(f for f in os.listdir(data) if f.startswith("snapshot_")) - before:
            break
        time.sleep(0.2)
    else:
        fail("no snapshot after the soak: the mixer does not answer keys any more")
    if not alive():
        fail("the mixer ended after the soak (status %s)" % proc.poll())
        return finish(1)
    kb, _ = proc_status(proc.pid)
    if kb is not None:
        rss_samples.append((time.monotonic() - start, kb))
    if rss_log:
        rss_log.close()

    # Orderly end on SIGTERM.
    proc.send_signal(signal.SIGTERM)
    try:
        status = proc.wait(60)
    except subprocess.TimeoutExpired:
        fail("the mixer did not end within 60 s of SIGTERM")
        return finish(1)
    if status != 0:
        fail("exit status %d after SIGTERM" % status)

    # Memory: after warm-up, resident memory stays within a bound of its level then.
    after = [kb for t, kb in rss_samples if t >= warmup]
    base = [kb for t, kb in rss_samples if t < warmup]
    if base and after:
        baseline = max(base[-3:])
        peak = max(after)
        notes.append("resident memory: %.0f MB after warm-up, peak %.0f MB later, last %.0f MB"
                     % (baseline / 1024, peak / 1024, after[-1] / 1024))
        step = max(1, len(rss_samples) // 10)
        notes.append("resident memory over time (s: MB): " + ", ".join(
            "%.0f: %.0f" % (t, kb / 1024) for t, kb in rss_samples[::step]))
        # The growth figure: the trend of the second half, where warm-up is long past.
        driven = [(t, kb) for t, kb in rss_samples if t <= total]
        slopes = []
        for what, since in (("after warm-up", warmup), ("last half", total / 2), ("last quarter", 0.75 * total)):
            v = slope_mb_per_min([(t, kb) for t, kb in driven if t >= since])
            if v is not None:
                slopes.append("%s %+.2f" % (what, v))
        # Clip and folder changes swing the heap by tens of MB; the slope of the
        # per-minute peaks shows growth that the swing would hide.
        late = [(t, kb) for t, kb in driven if t >= total / 2]
        peaks = {}
        for t, kb in late:
            m = int(t // 60)
            if kb > peaks.get(m, (0, 0))[1]:
                peaks[m] = (t, kb)
        if len(peaks) >= 3:
            slopes.append("last half's minute peaks %+.2f" % slope_mb_per_min(sorted(peaks.values())))
        notes.append("resident memory slope (MB/min): " + ", ".join(slopes))
        if threads_seen:
            notes.append("threads: %d at start, %d to %d during the run, %d at the end"
                         % (threads_seen[0], min(threads_seen), max(threads_seen), threads_seen[-1]))
        if peak > baseline + args.rss_growth_mb * 1024:
            fail("resident memory grew from %.0f MB to %.0f MB (bound +%.0f MB)"
                 % (baseline / 1024, peak / 1024, args.rss_growth_mb))
    else:
        fail("too few memory samples")

    for n in notes:
        print("soak: " + n, flush=True)
    del notes[:]

    # Recordings: one file per start, each playable.
    console = read(out_path)
    starts = keys.count("n")
    files = sorted(f for f in os.listdir(recordings) if f.startswith("LNrec") and f.endswith(".mov"))
    lines = console_lines(console)
    finished = [l for l in lines if re.match(r"recording .*LNrec.*\.mov: \d+ frames", l)]
    # A recording stopped before its first frame (a size key in the same frame) leaves no file.
    removed = [l for l in lines if re.match(r"recording .*LNrec.*\.mov: no frame recorded", l)]
    notes.append("recordings: %d started, %d files, %d finished lines, %d without a frame"
                 % (starts, len(files), len(finished), len(removed)))
    if starts < 1:
        fail("no recording was started")
    if len(files) + len(removed) != starts:
        fail("%d recordings started but %d files in _Recordings: %s" % (starts, len(files), files))
    if len(finished) + len(removed) != starts:
        fail("%d recordings started but %d finished on the console" % (starts, len(finished)))
    written = {}
    handed = {}   # frames written and dropped: one per mixer frame while recording
    for l in finished:
        m = re.match(r"recording (.*): (\d+) frames(?:, (\d+) dropped)?", l)
        written[os.path.basename(m.group(1))] = int(m.group(2))
        handed[os.path.basename(m.group(1))] = int(m.group(2)) + int(m.group(3) or 0)
    rates = []
    for f in files:
        ok, what = playable(os.path.join(recordings, f))
        notes.append("  %s: %s" % (f, what))
        if not ok:
            fail("recording %s is not playable: %s" % (f, what))
        elif f in written and int(what.split()[-2]) != written[f]:
            fail("recording %s holds %s frames, the recorder wrote %d" % (f, what.split()[-2], written[f]))
        seconds = movie_seconds(os.path.join(recordings, f)) if ok else None
        if f in handed and seconds and seconds >= 2:
            rates.append(handed[f] / seconds)
    if rates:
        half = len(rates) // 2
        rates_note = "frame rate while recording: median %.1f fps over %d movies" % (sorted(rates)[len(rates) // 2],
                                                                                     len(rates))
        if half:
            rates_note += " (first half %.1f, last half %.1f)" % (sum(rates[:half]) / half,
                                                                  sum(rates[half:]) / (len(rates) - half))
        notes.append(rates_note)

    # Snapshots: never more files than presses, each a readable picture.
    snaps = sorted(f for f in os.listdir(data) if f.startswith("snapshot_") and f.endswith(".bmp"))
    notes.append("snapshots: %d presses, %d files" % (keys.count("s"), len(snaps)))
    if not 1 <= len(snaps) <= keys.count("s"):
        fail("%d snapshot presses gave %d files" % (keys.count("s"), len(snaps)))
    for f in snaps:
        r = subprocess.run(["ffprobe", "-v", "error", os.path.join(data, f)], capture_output=True, text=True)
        if r.returncode != 0:
            fail("snapshot %s is not readable: %s" % (f, r.stderr.strip()))

    # The faults reached the mixer: the board was read and then lost, malformed datagrams dropped.
    notes.append("osc: %d messages, %d bundles, %d malformed; board: %d reports to pins %s"
                 % (osc.sent, osc.bundles, osc.malformed, board.reports, sorted(board.requests)))
    if sorted(board.requests) != [0, 1, 2, 3, 4, 5]:
        fail("the mixer did not ask the board for analog pins 0..5 (asked %s)" % sorted(board.requests))
    if board.unplugged and not any(re.match(r"serial: .* has gone ", l) for l in lines):
        fail("the unplugged board was not reported on the console")
    if osc.malformed and not any(l.startswith("osc: dropped ") for l in lines):
        fail("no console line for the malformed datagrams")

    # Console: no error but those the faults cause.
    unexpected = []
    for line in lines + console_lines(read(err_path)):
        if SUSPECT.search(line) and not any(p.search(line) for p in EXPECTED_LINES):
            unexpected.append(line)
    if unexpected:
        fail("unexpected console lines (%d), first ones:\n  %s" % (len(unexpected), "\n  ".join(unexpected[:15])))

    for n in notes:
        print("soak: " + n)
    return finish(1 if failures else 0)


if __name__ == "__main__":
    sys.exit(main())
