#!/usr/bin/env python3
"""Memory and CPU of an idle registered phone: orvane-console next to baresip.

A loopback registrar (challenges each REGISTER without credentials with 401, accepts the rest
with 200 and a one-hour binding) takes each phone's registration. Once registered and settled,
the phone's resident memory is read from /proc (total, anonymous, file-backed, and the largest
mappings), then its CPU over an idle spell. baresip is skipped when it is missing.

usage: idle_memory.py ORVANE_CONSOLE [--audio BACKEND] [--idle SECONDS] [--mappings N]
"""

import argparse
import collections
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Registrar:
    """Answers REGISTER on a loopback port; counts the accepted ones."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.settimeout(0.2)
        self.port = self.socket.getsockname()[1]
        self.accepted = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.serve)
        self.thread.start()

    def serve(self):
        while not self.stopping:
            try:
                data, sender = self.socket.recvfrom(65535)
            except socket.timeout:
                continue
            text = data.decode("latin-1")
            if not text.startswith("REGISTER "):
                continue
            lines = text.split("\r\n")
            names = ("via", "v", "from", "f", "to", "t", "call-id", "i", "cseq")
            keep = [l for l in lines if l.split(":")[0].strip().lower() in names]
            keep = [l + ";tag=registrar" if l.lower().startswith(("to:", "t:")) else l
                    for l in keep]
            authorised = any(l.lower().startswith("authorization:") for l in lines)
            if authorised:
                contact = next((l for l in lines if l.lower().startswith(("contact:", "m:"))),
                               None)
                status = "200 OK"
                extra = ([contact.split(";expires")[0] + ";expires=3600"]
                         if contact and "*" not in contact else [])
                self.accepted += 1
            else:
                status = "401 Unauthorized"
                extra = ['WWW-Authenticate: Digest realm="bench", nonce="idle", algorithm=MD5']
            reply = "\r\n".join([f"SIP/2.0 {status}"] + keep + extra +
                                ["Content-Length: 0", "", ""])
            self.socket.sendto(reply.encode("latin-1"), sender)

    def wait_accepted(self, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.accepted == 0:
            time.sleep(0.05)
        return self.accepted > 0

    def close(self):
        self.stopping = True
        self.thread.join()
        self.socket.close()


def status_fields(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            if value.strip().endswith("kB"):
                fields[name] = int(value.split()[0])
    return fields


def largest_mappings(pid, count):
    """Resident kB per mapped file (or [heap], [stack], anonymous), largest first."""
    sizes = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            head = line.split()
            if not head:
                continue
            if "-" in head[0] and not head[0].endswith(":"):
                name = os.path.basename(head[5]) if len(head) > 5 else "[anonymous]"
            elif head[0] == "Rss:":
                sizes[name] += int(head[1])
    return sizes.most_common(count)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(name, process, registrar, args):
    if not registrar.wait_accepted(10):
        print(f"{name}: never registered")
        return
    time.sleep(args.settle)
    fields = status_fields(process.pid)
    before = cpu_seconds(process.pid)
    time.sleep(args.idle)
    cpu = (cpu_seconds(process.pid) - before) / args.idle * 100
    threads = len(os.listdir(f"/proc/{process.pid}/task"))
    print(f"{name}: RSS {fields['VmRSS'] / 1024:.1f} MiB (anonymous "
          f"{fields.get('RssAnon', 0) / 1024:.1f}, files {fields.get('RssFile', 0) / 1024:.1f}), "
          f"{threads} threads, CPU {cpu:.2f} % of a core over {args.idle:.0f} s idle")
    for mapping, kb in largest_mappings(process.pid, args.mappings):
        print(f"    {kb:7d} kB  {mapping}")


def stop(process, command):
    try:
        process.stdin.write(command)
        process.stdin.close()
        process.wait(timeout=10)
    except (BrokenPipeError, subprocess.TimeoutExpired):
        process.kill()
        process.wait()


def run_orvane(console, args):
    home = tempfile.mkdtemp(prefix="orvane-idle-")
    registrar = Registrar()
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/c", XDG_DATA_HOME=home + "/d",
               XDG_STATE_HOME=home + "/s", XDG_CACHE_HOME=home + "/k")
    process = subprocess.Popen(
        [console, "--proxy", f"127.0.0.1:{registrar.port}", "--local-port", str(free_port()),
         "--stun", "off", "--audio", args.audio],
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env, text=True)
    try:
        process.stdin.write("start 1001 secret\nregister 4990001\n")
        process.stdin.flush()
        measure("orvane-console", process, registrar, args)
    finally:
        stop(process, "quit\n")
        registrar.close()
        shutil.rmtree(home, ignore_errors=True)


def run_baresip(args):
    if shutil.which("baresip") is None:
        print("baresip: not installed")
        return
    home = tempfile.mkdtemp(prefix="baresip-idle-")
    registrar = Registrar()
    with open(os.path.join(home, "config"), "w") as config:
        config.write(f"sip_listen\t\t127.0.0.1:{free_port()}\n"
                     "module_path\t\t/usr/lib/baresip/modules\n"
                     "module\t\t\tstdio.so\nmodule\t\t\tg711.so\nmodule\t\t\tausine.so\n"
                     "module\t\t\taufile.so\nmodule_app\t\taccount.so\nmodule_app\t\tmenu.so\n"
                     "audio_player\t\taufile,/dev/null\naudio_source\t\tausine,440\n")
    with open(os.path.join(home, "accounts"), "w") as accounts:
        accounts.write(f"<sip:1001@127.0.0.1:{registrar.port}>;regint=3600;"
                       "auth_pass=secret\n")
    process = subprocess.Popen(["baresip", "-f", home], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
    try:
        measure("baresip", process, registrar, args)
    finally:
        stop(process, "/quit\n")
        registrar.close()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("console")
    parser.add_argument("--audio", default="null")
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=2.0)
    parser.add_argument("--mappings", type=int, default=8)
    args = parser.parse_args()
    run_orvane(args.console, args)
    run_baresip(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
