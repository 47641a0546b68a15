#!/usr/bin/env python3
"""Time from the dial command to the INVITE on the wire: orvane-console next to baresip.

A loopback UDP socket plays the proxy. Each phone gets the dial command on its standard input;
the time runs from writing the command to the INVITE arriving at the socket. The proxy then
answers 486 and waits for the ACK before the next round. baresip is skipped when it is missing.

usage: dial_to_wire_vs_baresip.py ORVANE_CONSOLE [ROUNDS]
"""

import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def receive(proxy, prefix, timeout=5.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        proxy.settimeout(max(0.01, end - time.monotonic()))
        try:
            data, sender = proxy.recvfrom(8192)
        except socket.timeout:
            break
        if data.startswith(prefix):
            return data.decode("latin-1"), sender, time.monotonic()
    return None, None, None


def busy_here(invite):
    lines = invite.split("\r\n")
    keep = [l for l in lines if l.split(":")[0].strip().lower() in
            ("via", "from", "to", "call-id", "cseq", "v", "f", "t", "i")]
    keep = [l + ";tag=bench" if l.lower().startswith(("to:", "t:")) else l for l in keep]
    return ("SIP/2.0 486 Busy Here\r\n" + "\r\n".join(keep) +
            "\r\nContent-Length: 0\r\n\r\n").encode("latin-1")


def measure(process, proxy, command, rounds):
    times = []
    for _ in range(rounds):
        start = time.monotonic()
        process.stdin.write(command)
        process.stdin.flush()
        invite, sender, arrived = receive(proxy, b"INVITE ")
        if invite is None:
            break
        times.append((arrived - start) * 1000.0)
        proxy.sendto(busy_here(invite), sender)
        receive(proxy, b"ACK ")
        time.sleep(0.2)
    return times


def report(name, times):
    if not times:
        print(f"{name}: no INVITE seen")
        return
    print(f"{name}: median {statistics.median(times):.3f} ms, min {min(times):.3f} ms, "
          f"max {max(times):.3f} ms over {len(times)} dials")


def run_orvane(console, rounds):
    home = tempfile.mkdtemp(prefix="orvane-bench-")
    proxy = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    proxy.bind(("127.0.0.1", 0))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/c", XDG_DATA_HOME=home + "/d",
               XDG_STATE_HOME=home + "/s", XDG_CACHE_HOME=home + "/k")
    process = subprocess.Popen(
        [console, "--proxy", f"127.0.0.1:{proxy.getsockname()[1]}", "--local-port",
         str(free_port()), "--stun", "off", "--audio", "null"],
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env, text=True)
    try:
        process.stdin.write("start 1001 secret\n")
        process.stdin.flush()
        time.sleep(1.0)
        return measure(process, proxy, "call 4990002\n", rounds)
    finally:
        process.stdin.write("quit\n")
        process.stdin.close()
        process.wait(timeout=10)
        shutil.rmtree(home, ignore_errors=True)


def run_baresip(rounds):
    if shutil.which("baresip") is None:
        return None
    home = tempfile.mkdtemp(prefix="baresip-bench-")
    proxy = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    proxy.bind(("127.0.0.1", 0))
    with open(os.path.join(home, "config"), "w") as config:
        config.write(f"sip_listen\t\t127.0.0.1:{free_port()}\n"
                     "module_path\t\t/usr/lib/baresip/modules\n"
                     "module\t\t\tstdio.so\nmodule\t\t\tg711.so\nmodule\t\t\tausine.so\n"
                     "module\t\t\taufile.so\nmodule_app\t\taccount.so\nmodule_app\t\tmenu.so\n"
                     "audio_player\t\taufile,/dev/null\naudio_source\t\tausine,440\n")
    with open(os.path.join(home, "accounts"), "w") as accounts:
        accounts.write(f"<sip:1001@127.0.0.1:{proxy.getsockname()[1]}>;regint=0;"
                       "auth_pass=secret\n")
    process = subprocess.Popen(["baresip", "-f", home], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
    try:
        time.sleep(1.5)
        return measure(process, proxy,
                       f"/dial sip:4990002@127.0.0.1:{proxy.getsockname()[1]}\n", rounds)
    finally:
        process.stdin.write("/quit\n")
        process.stdin.flush()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    report("orvane-console", run_orvane(sys.argv[1], rounds))
    baresip = run_baresip(rounds)
    if baresip is None:
        print("baresip: not installed")
    else:
        report("baresip", baresip)
    return 0


if __name__ == "__main__":
    sys.exit(main())
