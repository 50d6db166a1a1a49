"""`tavesk serve` reloading under load: for 10 s, 64 keep-alive connections ask without pause
while DIR/current alternates between two editions 20 times, each switch seen through SIGHUP or
--watch. No request may fail, and every answer must be one that an edition gives whole."""

import http.client
import json
import os
import re
import signal
import subprocess
import threading
import time
import urllib.parse

from conftest import run, tavesk_exe, update

CONNECTIONS = 64
SWITCHES = 20
SECONDS = 10.0


def switch(into, edition):
    link = into / ".switch"
    if link.is_symlink():
        link.unlink()
    os.symlink(edition, link)
    os.replace(link, into / "current")


def codes_that_differ(diff_tsv):
    """A code the newer edition added and one whose address changed."""
    kinds = {}
    for line in diff_tsv.splitlines()[1:]:
        kind, code = line.split("\t")[:2]
        kinds.setdefault(kind, code.replace("-", ""))
    return kinds["added"], kinds["changed"]


def get(connection, path, body=None):
    connection.request("POST" if body else "GET", path, body=body,
                       headers={"Content-Type": "application/json"} if body else {})
    answer = connection.getresponse()
    return answer.status, answer.read()


def test_reload_under_load(tmp_path, editions):
    into = tmp_path / "lib"
    assert update(into, str(editions[0])).returncode == 0
    old = os.readlink(into / "current")
    assert update(into, str(editions[1])).returncode == 0
    new = os.readlink(into / "current")
    added, changed = codes_that_differ((into / new / "diff.tsv").read_text(encoding="utf-8"))
    addresses = json.dumps(["東京都千代田区丸の内1-1", f"〒{changed}"], ensure_ascii=False).encode()
    requests = [(f"/v1/address/{added}", None), (f"/v1/address/{changed}", None),
                ("/v1/resolve", addresses)]

    server = subprocess.Popen([tavesk_exe(), "--dic", str(into / "current" / "PostCode.idx"),
                               "serve", "--listen", "127.0.0.1:0", "--threads", "4", "--watch"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))

        def serving(connection):
            return json.loads(get(connection, "/v1/info")[1])["file"]

        def wait_for(connection, edition):
            deadline = time.monotonic() + 5
            while f"/{edition}/" not in serving(connection):
                assert time.monotonic() < deadline, f"never reloaded {edition}"
                time.sleep(0.02)

        control = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        # Each edition's answers, taken whole before the load begins.
        expected = [set(), set()]
        for k, edition in enumerate((new, old)):
            switch(into, edition)
            wait_for(control, edition)
            for request in requests:
                expected[k].add((request[0],) + get(control, *request))
        assert expected[0] != expected[1]
        allowed = expected[0] | expected[1]

        failures, answered, stop = [], [0] * CONNECTIONS, threading.Event()

        def client(k):
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            n = k
            try:
                while not stop.is_set():
                    request = requests[n % len(requests)]
                    got = (request[0],) + get(connection, *request)
                    if got not in allowed:
                        failures.append(got)
                    answered[k] += 1
                    n += 1
            except Exception as error:  # a failed request
                failures.append(repr(error))

        threads = [threading.Thread(target=client, args=(k,)) for k in range(CONNECTIONS)]
        for thread in threads:
            thread.start()
        start = time.monotonic()
        for k in range(SWITCHES):
            edition = (new, old)[k % 2]
            switch(into, edition)
            if k % 2:
                server.send_signal(signal.SIGHUP)
            wait_for(control, edition)
            time.sleep(max(0.0, start + SECONDS * (k + 1) / SWITCHES - time.monotonic()))
        stop.set()
        for thread in threads:
            thread.join(timeout=20)
        assert not failures[:5]
        print(f"{sum(answered)} answers over {CONNECTIONS} connections")
        assert min(answered) > 0 and sum(answered) > 1000
    finally:
        server.send_signal(signal.SIGTERM)
        _, err = server.communicate(timeout=30)
    assert server.returncode == 0
    assert err.count("tavesk: serving") >= SWITCHES, err
