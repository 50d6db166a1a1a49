#!/usr/bin/env python3
"""Compares two builds of `tavesk serve` in one run, on loopback: wrk at each keep-alive connection
count (requests a second, p50/p99, requests that waited over wrk's 2 s timeout), then a fresh
client's requests while slow clients (a head line every 2 s) and idle clients are connected, then
the resident set with 9,999 idle connections (the 10,000th is the fresh one). Prints a Markdown
report, and writes the latency percentiles (p50, p90, p99, p99.9) against connections as
serve-latency.csv beside it and draws them as serve-latency.svg (plot.py).

  bench/serve/compare.py --dic PostCode.idx --out DIR BEFORE_TAVESK AFTER_TAVESK
"""
import argparse
import os
import re
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def start_server(tavesk, dic, extra=()):
    proc = subprocess.Popen([tavesk, "--dic", dic, "serve", "--listen", "127.0.0.1:0", *extra],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    port = int(re.search(r":(\d+)/", line).group(1))
    return proc, port


def stop_server(proc):
    proc.terminate()
    try:
        proc.wait(timeout=40)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def rss_kb(proc):
    with open(f"/proc/{proc.pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def wrk(port, connections, seconds, paths):
    env = dict(os.environ, WRK_PATHS=paths)
    text = subprocess.run(
        ["wrk", "-t4", f"-c{connections}", f"-d{seconds}s", "--timeout", "2s", "--latency",
         "-s", os.path.join(HERE, "paths.lua"), f"http://127.0.0.1:{port}"],
        env=env, capture_output=True, text=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
    lat = dict(re.findall(r"^\s+(50|75|90|99)%\s+(\S+)", text, re.M))
    micros = {p: int(us) for p, us in re.findall(r"^percentile (\S+) (\d+)$", text, re.M)}
    m = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
    timeouts = int(m.group(4)) if m else 0
    errors = sum(int(x) for x in m.groups()[:3]) if m else 0
    return {"rate": rate, "lat": lat, "us": micros, "timeouts": timeouts, "errors": errors}


def request(port, path, timeout):
    """One request on a new connection: seconds to the whole answer, or None when none came."""
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
            s.settimeout(timeout)
            s.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode())
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
        return time.monotonic() - start if data.startswith(b"HTTP/1.1 200") else None
    except OSError:
        return None


def open_clients(port, count, slow):
    clients = []
    for _ in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=2)
            s.setblocking(False)
            if slow:
                s.send(b"GET /healthz HTTP/1.1\r\n")
            clients.append(s)
        except OSError:
            break
    return clients


def slow_feeder(clients, stop):
    """A header line to every slow client every 2 s, as a client on a bad line would send."""
    while not stop.wait(2):
        for s in clients:
            try:
                s.send(b"X-Slow: 1\r\n")
            except OSError:
                pass


def slow_run(tavesk, dic, slow_count, idle_count, fresh_count):
    proc, port = start_server(tavesk, dic)
    request(port, "/healthz", 5)
    slow = open_clients(port, slow_count, True)
    idle = open_clients(port, idle_count, False)
    stop = threading.Event()
    feeder = threading.Thread(target=slow_feeder, args=(slow, stop))
    feeder.start()
    time.sleep(0.5)
    times = [request(port, "/v1/address/1000013", 10) for _ in range(fresh_count)]
    stop.set()
    feeder.join()
    for s in slow + idle:
        s.close()
    stop_server(proc)
    answered = sorted(t for t in times if t is not None)
    return {"connected": len(slow) + len(idle), "answered": len(answered), "asked": fresh_count,
            "max": answered[-1] if answered else None,
            "median": answered[len(answered) // 2] if answered else None}


def idle_rss(tavesk, dic, count):
    proc, port = start_server(tavesk, dic)
    request(port, "/healthz", 5)
    before = rss_kb(proc)
    idle = open_clients(port, count, False)
    time.sleep(1)
    fresh = request(port, "/v1/address/1000013", 10)
    after = rss_kb(proc)
    for s in idle:
        s.close()
    stop_server(proc)
    return before, after, len(idle), fresh


def ms(seconds):
    return "none" if seconds is None else f"{seconds * 1000:.1f} ms"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dic", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--connections", default="16,64,256,1024")
    ap.add_argument("--threads", help="event-loop threads of the after build (its default: one "
                    "per core)")
    ap.add_argument("--slow", type=int, default=1000, help="slow clients, and as many idle ones")
    ap.add_argument("before")
    ap.add_argument("after")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    paths = os.path.join(args.out, "serve-address.paths")
    with open(paths, "w") as f:  # real codes of the national file, spread over the country
        for code in ("1000005", "1000013", "0600000", "5300001", "9000001", "4520961", "8100001"):
            f.write(f"/v1/address/{code}\n")
    builds = {"before": args.before, "after": args.after}
    load = {}
    load_start = os.getloadavg()[0]
    # The two builds in turn at each count, so that both meet the machine in the same minute.
    for c in map(int, args.connections.split(",")):
        for name, tavesk in builds.items():
            extra = ("--threads", args.threads) if name == "after" and args.threads else ()
            proc, port = start_server(tavesk, args.dic, extra)
            wrk(port, c, 2, paths)  # warm
            load[name, c] = wrk(port, c, args.seconds, paths)
            stop_server(proc)
    slow = {name: slow_run(tavesk, args.dic, args.slow, args.slow, 5) for name, tavesk in builds.items()}
    print(f"### tavesk serve, before and after, one run ({os.cpu_count()} cores shared with wrk)\n")
    print(f"Load average {load_start:.1f} at the start of the run, {os.getloadavg()[0]:.1f} at its "
          "end.\n")
    print("| build | connections | requests/s | p50 | p99 | p99.9 | waited > 2 s | other errors |")
    print("|---|---|---|---|---|---|---|---|")
    with open(os.path.join(args.out, "serve-latency.csv"), "w") as csv:
        csv.write("build,connections,requests_per_s,p50_us,p90_us,p99_us,p99.9_us,timeouts\n")
        for (name, c), r in sorted(load.items(), key=lambda item: item[0][0] != "before"):
            p999 = r["us"].get("99.9")
            print(f"| {name} | {c} | {r['rate']:,.0f} | {r['lat'].get('50')} | "
                  f"{r['lat'].get('99')} | {'' if p999 is None else f'{p999 / 1000:.2f}ms'} | "
                  f"{r['timeouts']} | {r['errors']} |")
            csv.write(f"{name},{c},{r['rate']:.0f}," +
                      ",".join(str(r["us"].get(p, "")) for p in ("50", "90", "99", "99.9")) +
                      f",{r['timeouts']}\n")
    subprocess.run([sys.executable, os.path.join(HERE, "plot.py"),
                    os.path.join(args.out, "serve-latency.csv"),
                    os.path.join(args.out, "serve-latency.svg")], check=False)
    for c in map(int, args.connections.split(",")):
        b, a = load["before", c], load["after", c]
        print(f"\nAt {c} connections: requests/s after/before {a['rate'] / b['rate']:.2f}, "
              f"requests waiting over 2 s {b['timeouts']} -> {a['timeouts']}.")
    print("\n| build | slow + idle clients connected | fresh requests answered | median | max |")
    print("|---|---|---|---|---|")
    for name, r in slow.items():
        print(f"| {name} | {r['connected']} | {r['answered']} of {r['asked']} (10 s each at most) "
              f"| {ms(r['median'])} | {ms(r['max'])} |")
    before, after, count, fresh = idle_rss(args.after, args.dic, 9999)
    print(f"\nAfter: resident set {before:,} kB, then {after:,} kB with {count:,} idle connections "
          f"open; a fresh request among them took {ms(fresh)}.")


if __name__ == "__main__":
    sys.exit(main())
