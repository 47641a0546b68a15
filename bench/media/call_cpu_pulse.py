#!/usr/bin/env python3
"""CPU of one G.711 call on PulseAudio null sinks: orvane-console next to baresip.

A private PulseAudio daemon with a null sink and a null source is the sound system. SIPp, with
the tests' answering scenario, is the far end and echoes the RTP it gets. Each phone calls its
own far end with PCMU, both at once, and each phone process's CPU time (the scheduler's run
time of all its threads) is read from /proc over the same stretch of the two calls: what else
the machine does meanwhile weighs on both alike. baresip plays and records through ALSA's pulse plugin; it is skipped when missing.

The daemon runs as a desktop one does, with shared memory (memfd) and its shared ring buffer
channel; --no-shm turns them off, which sends every audio chunk through the socket instead.

usage: call_cpu_pulse.py ORVANE_CONSOLE [--seconds 60] [--rounds N] [--threads] [--no-shm]
"""

import argparse
import contextlib
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def stop(process, command=None):
    if process.poll() is not None:
        return
    try:
        if command is not None:
            process.stdin.write(command)
            process.stdin.close()
        process.wait(timeout=10)
    except (BrokenPipeError, OSError, subprocess.TimeoutExpired):
        process.kill()
        process.wait()


class Pulse:
    """A private daemon; its environment goes to the phones."""

    def __init__(self, folder, shm):
        self.env = dict(os.environ, XDG_RUNTIME_DIR=folder, PULSE_RUNTIME_PATH=folder,
                        PULSE_STATE_PATH=folder, HOME=folder,
                        PULSE_SERVER="unix:" + os.path.join(folder, "native"))
        self.process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--disable-shm=" + ("no" if shm else "yes"), "--log-target=stderr", "--log-level=error",
             "--load=module-null-sink sink_name=bench_speaker",
             "--load=module-null-source source_name=bench_mic",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
             os.path.join(folder, "native")],
            env=self.env, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.05)
        raise RuntimeError("pulseaudio did not come up")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


SCENARIO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                        "integration", "sip", "scenarios", "uas_answer_hangup_here.xml")


class FarEnd:
    """SIPp answering with the tests' scenario and echoing the RTP it gets."""

    def __init__(self, folder, seconds):
        self.port = free_port()
        media = free_port()
        with open(SCENARIO) as source:
            text = source.read()
        # The call lasts as long as the measurement and then some.
        text = text.replace('timeout="20000"', f'timeout="{int(seconds * 1000) + 30000}"')
        scenario = os.path.join(folder, f"far_{self.port}.xml")
        with open(scenario, "w") as copy:
            copy.write(text)
        self.process = subprocess.Popen(
            ["sipp", "-sf", scenario, "-i", "127.0.0.1", "-p", str(self.port), "-mi",
             "127.0.0.1", "-mp", str(media), "-rtp_echo", "-key", "rtpport", str(media), "-m",
             "1", "-nostdin"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)
        time.sleep(0.5)

    def close(self):
        self.process.kill()
        self.process.wait()


def thread_counters(pid):
    """CPU seconds and voluntary context switches (sleeps) of each live thread, by thread id."""
    counters = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as comm_file:
                comm = comm_file.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as schedstat:
                cpu = int(schedstat.read().split()[0]) / 1e9
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                switches = next(int(line.split()[1]) for line in status
                                if line.startswith("voluntary_ctxt_switches"))
        except (OSError, StopIteration):
            continue
        counters[tid] = (comm, cpu, switches)
    return counters


def playback_buffers_ms(env):
    """Audio the server holds for each playing stream, by the process id of its client."""
    listing = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True,
                             text=True).stdout
    buffers = {}
    for block in listing.split("Sink Input #")[1:]:
        latency = re.search(r"Buffer Latency: ([0-9]+) usec", block)
        pid = re.search(r'application\.process\.id = "([0-9]+)"', block)
        if latency and pid:
            buffers[int(pid.group(1))] = int(latency.group(1)) / 1000
    return buffers


def cpu_used(before, after):
    """CPU seconds the threads spent between two readings; a thread born meanwhile counts whole.
    The scheduler's nanoseconds are exact where /proc's user and system ticks sample at 100 Hz."""
    return sum(cpu - before.get(tid, (comm, 0.0, 0))[1] for tid, (comm, cpu, _) in after.items())


def measure(phones, seconds, per_thread, env):
    """Measures the phones (name: process) over the same seconds; returns each one's CPU share."""
    before = {name: thread_counters(process.pid) for name, process in phones.items()}
    start = time.monotonic()
    # The server's playback buffer, sampled every two seconds, shows what the phone's buffer
    # settings cost in delay next to what they save in CPU.
    buffered = {name: [] for name in phones}
    while time.monotonic() - start < seconds:
        time.sleep(min(2.0, max(0.0, seconds - (time.monotonic() - start))))
        samples = playback_buffers_ms(env)
        for name, process in phones.items():
            if process.pid in samples:
                buffered[name].append(samples[process.pid])
    after = {name: thread_counters(process.pid) for name, process in phones.items()}
    elapsed = time.monotonic() - start
    shares = {}
    for name, process in phones.items():
        used = cpu_used(before[name], after[name])
        shares[name] = used / elapsed * 100
        print(f"{name}: {shares[name]:.2f} % of one core over {elapsed:.0f} s of call "
              f"({used:.2f} s CPU), RSS {rss_mib(process.pid):.1f} MiB")
        if buffered[name]:
            print(f"  server playback buffer: min {min(buffered[name]):.0f} ms, "
                  f"mean {sum(buffered[name]) / len(buffered[name]):.0f} ms, "
                  f"max {max(buffered[name]):.0f} ms")
        if per_thread:
            print_threads(before[name], after[name], elapsed)
    return shares


def print_threads(threads_before, threads_after, elapsed):
    for tid, (comm, cpu, switches) in sorted(threads_after.items(), key=lambda t: int(t[0])):
        _, cpu_before, switches_before = threads_before.get(tid, (comm, 0.0, 0))
        print(f"  thread {tid:>7} {comm:<16} {(cpu - cpu_before) / elapsed * 100:6.2f} % "
              f"{(switches - switches_before) / elapsed:7.1f} wake-ups/s")


def wait_output(process, text, timeout):
    """True once the process has printed the text within the time."""
    end = time.monotonic() + timeout
    buffered = b""
    while time.monotonic() < end:
        ready, _, _ = select.select([process.stdout.fileno()], [], [], 0.05)
        if ready:
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                return False
            buffered += chunk
            if text.encode() in buffered:
                return True
    return False


def start_orvane(console, pulse, far, folder, calls):
    """Starts orvane-console calling the far end; the process once the call is answered."""
    home = os.path.join(folder, "orvane")
    os.makedirs(home, exist_ok=True)
    env = dict(pulse.env, HOME=home, XDG_CONFIG_HOME=home + "/c", XDG_DATA_HOME=home + "/d",
               XDG_STATE_HOME=home + "/s", XDG_CACHE_HOME=home + "/k")
    process = subprocess.Popen(
        [console, "--proxy", f"127.0.0.1:{far.port}", "--local-port", str(free_port()),
         "--stun", "off", "--codec", "pcmu", "--audio", "pulse"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
        text=True)
    calls.callback(stop, process, "hangup\nquit\n")
    process.stdin.write("start 1001 secret\ncall 4990002\n")
    process.stdin.flush()
    if not wait_output(process, "WM_SIP_EVENT 200 ", 10):
        print("orvane-console: the call was not answered")
        return None
    return process


def start_baresip(pulse, far, folder, calls):
    """Starts baresip calling the far end; the process once the call is established, or None
    (also when baresip is not installed)."""
    if shutil.which("baresip") is None:
        print("baresip: not installed")
        return None
    home = os.path.join(folder, "baresip")
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, "config"), "w") as config:
        config.write(f"sip_listen\t\t127.0.0.1:{free_port()}\n"
                     "module_path\t\t/usr/lib/baresip/modules\n"
                     "module\t\t\tstdio.so\nmodule\t\t\tg711.so\nmodule\t\t\talsa.so\n"
                     "module_app\t\taccount.so\nmodule_app\t\tmenu.so\n"
                     "audio_player\t\talsa,pulse\naudio_source\t\talsa,pulse\n"
                     "audio_alert\t\talsa,pulse\n")
    with open(os.path.join(home, "accounts"), "w") as accounts:
        accounts.write(f"<sip:1001@127.0.0.1:{far.port}>;regint=0;audio_codecs=PCMU\n")
    process = subprocess.Popen(["baresip", "-f", home], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=pulse.env,
                               text=True)
    calls.callback(stop, process, "/quit\n")
    time.sleep(1.5)
    process.stdin.write(f"/dial sip:4990002@127.0.0.1:{far.port}\n")
    process.stdin.flush()
    if not wait_output(process, "established", 10):
        print("baresip: the call was not answered")
        return None
    return process


def measure_round(args, pulse, folder):
    """One round: both phones in a call at once, measured over the same seconds, so that what
    else the machine does at the time weighs on both alike. Returns orvane's share of
    baresip's CPU in percent, or None."""
    with contextlib.ExitStack() as calls:
        phones = {}
        for name, start in (("orvane-console",
                             lambda far: start_orvane(args.console, pulse, far, folder, calls)),
                            ("baresip", lambda far: start_baresip(pulse, far, folder, calls))):
            far = FarEnd(folder, args.seconds)
            calls.callback(far.close)
            process = start(far)
            if process is not None:
                phones[name] = process
        if not phones:
            return None
        shares = measure(phones, args.seconds, args.threads, pulse.env)
    if len(shares) < 2 or shares["baresip"] <= 0:
        return None
    ratio = shares["orvane-console"] / shares["baresip"] * 100
    print(f"orvane-console used {ratio:.0f} % of baresip's CPU")
    return ratio


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("console")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--threads", action="store_true",
                        help="also show each thread's CPU and how often it went to sleep")
    parser.add_argument("--no-shm", action="store_true",
                        help="run the sound server without shared memory")
    parser.add_argument("--rounds", type=int, default=1,
                        help="measure both phones this many times")
    args = parser.parse_args()
    for program in ("pulseaudio", "pactl", "sipp"):
        if shutil.which(program) is None:
            print(f"{program} is not installed")
            return 1
    folder = tempfile.mkdtemp(prefix="orvane-call-cpu-")
    pulse = Pulse(folder, not args.no_shm)
    ratios = []
    try:
        for _ in range(args.rounds):
            ratio = measure_round(args, pulse, folder)
            if ratio is not None:
                ratios.append(ratio)
        if len(ratios) > 1:
            print(f"over {len(ratios)} rounds: {min(ratios):.0f} % to {max(ratios):.0f} %, "
                  f"median {sorted(ratios)[len(ratios) // 2]:.0f} %")
    finally:
        pulse.close()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
