"""`tavesk update` against a local HTTP server: installing, switching with the counts of
`tavesk diff`, the conditional request, rolling back, and faults that must leave current as it
was."""

import io
import json
import random
import resource
import signal
import subprocess
import time
import zipfile

import pytest

from conftest import answers, current, run, tavesk_exe, update


def diff_counts(text):
    counts = {"added": 0, "removed": 0, "changed": 0}
    for line in text.splitlines()[1:]:
        counts[line.split("\t", 1)[0]] += 1
    return counts


def test_install_switch_unchanged_and_rollback(tmp_path, editions, server):
    into = tmp_path / "lib"
    server.folder = editions[0]
    first = update(into, server.url)
    assert first.returncode == 0, first.stderr
    old = current(into)
    assert "installed" in first.stdout
    assert answers(into) == (0, "東京都千代田区丸の内（次のビルを除く）\n")

    server.folder = editions[1]
    second = update(into, server.url)
    assert second.returncode == 0, second.stderr
    new = current(into)
    assert new > old
    diff = run("diff", str(into / old / "PostCode.idx"), str(into / new / "PostCode.idx"))
    assert (into / new / "diff.tsv").read_text(encoding="utf-8") == diff.stdout
    counts = diff_counts(diff.stdout)
    assert f"{counts['added']} added, {counts['removed']} removed, {counts['changed']} changed" \
        in second.stdout
    assert counts["added"] > 0

    server.requests.clear()
    third = update(into, server.url)
    assert third.returncode == 0 and "already current" in third.stdout
    assert [r[3] for r in server.requests] == [304, 304]
    assert all(r[1] and r[2] for r in server.requests)  # If-None-Match and If-Modified-Since
    assert current(into) == new

    back = run("update", "--rollback", "--into", str(into))
    assert back.returncode == 0 and current(into) == old
    assert run("update", "--rollback", "--into", str(into)).returncode == 1  # nothing before it
    assert current(into) == old


def test_local_folder_source_and_keep(tmp_path, editions):
    into = tmp_path / "lib"
    assert update(into, str(editions[0]), "--keep", "1").returncode == 0
    done = update(into, str(editions[1]), "--keep", "1")
    assert done.returncode == 0 and "removed the edition" in done.stdout
    assert sorted(p.name for p in into.iterdir() if p.name[0].isdigit()) == [current(into)]
    again = update(into, str(editions[1]))
    assert again.returncode == 0 and "already current" in again.stdout


def truncated(name, body):
    return body[: len(body) * 3 // 5]


def damaged_csv(name, body):
    """The zip with its CSV holding a line of three columns."""
    source = zipfile.ZipFile(io.BytesIO(body))
    member = source.namelist()[0]
    lines = source.read(member).split(b"\r\n")
    lines[len(lines) // 2] = b'"01101","060  ","0600000"'
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(source.getinfo(member), b"\r\n".join(lines))
    return out.getvalue()


def bad_crc(name, body):
    """One byte of the compressed data flipped: the zip's CRC no longer holds."""
    start = 30 + int.from_bytes(body[26:28], "little") + int.from_bytes(body[28:30], "little")
    at = start + (len(body) - start) // 2
    return body[:at] + bytes([body[at] ^ 0x55]) + body[at + 1:]


def file_size_limit():
    resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))


@pytest.mark.parametrize("fault, extra", [
    ("cut", {}),                  # the connection cut mid-file
    ("500", {}),
    (truncated, {}),
    (damaged_csv, {}),
    (bad_crc, {}),
    (None, {"preexec_fn": file_size_limit}),  # a full disk
], ids=["cut", "500", "truncated-zip", "damaged-csv", "bad-crc", "ulimit-f"])
def test_fault_leaves_current(installed, server, fault, extra):
    before = current(installed), answers(installed)
    server.fault = fault
    done = update(installed, server.url, "--retries", "1", "--timeout", "20", **extra)
    assert done.returncode == 1, done.stdout
    assert "current left as it was" in done.stderr
    assert (current(installed), answers(installed)) == before
    assert not [p for p in installed.iterdir() if p.name.startswith(".work-")]
    # The next run, with the fault gone, is not fooled into "already current".
    server.fault = None
    after = update(installed, server.url)
    assert after.returncode == 0 and "->" in after.stdout, after.stdout + after.stderr


def test_sigkill_at_random_points(installed, editions):
    """Killed anywhere, an update leaves current a sound pair of one edition or the other."""
    rng = random.Random(32)
    source = str(editions[1])
    seen = set()
    for _ in range(20):
        process = subprocess.Popen([tavesk_exe(), "update", "--source", source, "--into",
                                    str(installed)], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.0, 0.6))
        process.send_signal(signal.SIGKILL)
        process.wait()
        seen.add(current(installed))
        assert answers(installed) == (0, "東京都千代田区丸の内（次のビルを除く）\n")
        if current(installed) != min(seen):  # switched: go back for the next kill
            assert run("update", "--rollback", "--into", str(installed)).returncode == 0
            # A run killed after the switch may not have kept its downloads.
            (installed / "download" / "ken_all.zip").unlink(missing_ok=True)
    done = update(installed, source)
    assert done.returncode == 0, done.stderr
    assert not [p for p in installed.iterdir() if p.name.startswith((".work-", ".current-"))]


def test_mixed_or_cut_pairs_are_refused_by_the_command_line_and_the_host(tmp_path, editions):
    into = tmp_path / "lib"
    assert update(into, str(editions[0])).returncode == 0
    old = current(into)
    assert update(into, str(editions[1])).returncode == 0
    new = current(into)
    pair = tmp_path / "pair"
    pair.mkdir()
    index = pair / "PostCode.idx"
    index.write_bytes((into / new / "PostCode.idx").read_bytes())
    whole = (into / new / "PostCode.dat").read_bytes()
    for data, why in (((into / old / "PostCode.dat").read_bytes(), f"another build (edition {old})"),
                      (whole[: len(whole) // 2], "carries no build identity")):
        (pair / "PostCode.dat").write_bytes(data)
        refused = f"{index} (edition {new}) and {pair / 'PostCode.dat'} do not belong together"
        cli = run("--dic", str(index), "address", "1000005")
        assert cli.returncode == 3 and cli.stdout == ""
        assert refused in cli.stderr and why in cli.stderr, cli.stderr
        host = run("host", input=json.dumps({"call": "Initialize", "args": [str(index)]}) + "\n")
        answer = json.loads(host.stdout)
        assert answer["value"] is False
        assert refused in answer["messages"][0] and why in answer["messages"][0], answer
