"""docs/python.md's cluster example, run as written on a `dask scheduler` and `dask worker`
processes over loopback TCP, as a user would start them on several hosts."""

import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import time

import pandas as pd
import pytest

import tavesk

from conftest import BUILD, ROOT, cli_resolve, national_addresses

DEADLINE = 120  # seconds for the cluster to come up, and again for the run


def docs_block(starting):
    """The fenced block of docs/python.md whose first line is `starting`."""
    text = (ROOT / "docs" / "python.md").read_text(encoding="utf-8")
    for block in re.findall(r"```(?:python|sh)\n(.*?)```", text, re.S):
        if block.startswith(starting):
            return block
    raise AssertionError(f"docs/python.md has no block starting {starting!r}")


def start(command, folder, env):
    """A process of the cluster, in a session of its own so that all of it can be stopped."""
    return subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def stop(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def scheduler_address(scheduler_file, scheduler):
    waited = 0.0
    while waited < DEADLINE:
        if scheduler.poll() is not None:
            raise AssertionError("dask scheduler exited")
        try:
            return json.loads(scheduler_file.read_text())["address"]
        except (FileNotFoundError, ValueError, KeyError):
            time.sleep(0.2)
            waited += 0.2
    raise AssertionError("dask scheduler did not start")


def test_the_docs_cluster_example_equals_the_command_line(national, tmp_path):
    pytest.importorskip("distributed")
    dask = shutil.which("dask")
    if not dask:
        pytest.skip("no dask command (python3-distributed)")
    addresses = national_addresses(8000)
    for part in range(4):
        ids = range(part, len(addresses), 4)
        pd.DataFrame({"id": list(ids), "address": [addresses[i] for i in ids]}).to_csv(
            tmp_path / f"customers-{part}.csv", index=False)
    (tmp_path / "build").mkdir()
    for name in ("PostCode.idx", "PostCode.dat"):
        (tmp_path / "build" / name).symlink_to(BUILD / name)
    client = tmp_path / "resolve_cluster.py"
    client.write_text(docs_block("# resolve_cluster.py"), encoding="utf-8")

    # The package this test imports, and no TAVESK_DIC: the workers have only the shipped
    # dictionary.
    env = {k: v for k, v in os.environ.items() if k != "TAVESK_DIC"}
    package = str(pathlib.Path(tavesk.__file__).resolve().parents[1])
    env["PYTHONPATH"] = os.pathsep.join([package, env.get("PYTHONPATH", "")])
    scheduler_file = tmp_path / "scheduler.json"
    scheduler = start([dask, "scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                       "--scheduler-file", str(scheduler_file)], tmp_path, env)
    workers = None
    try:
        address = scheduler_address(scheduler_file, scheduler)
        workers = start([dask, "worker", address, "--nworkers", "2", "--nthreads", "1",
                         "--host", "127.0.0.1", "--no-dashboard", "--death-timeout", "60",
                         "--local-directory", str(tmp_path / "workers")], tmp_path, env)
        done = subprocess.run([sys.executable, str(client), address], cwd=tmp_path, env=env,
                              capture_output=True, text=True, timeout=DEADLINE)
        assert done.returncode == 0, done.stderr
        shipped = list((tmp_path / "workers").glob("**/tavesk/PostCode.idx"))
        assert len(shipped) == 2  # the plugin reached both worker processes
    finally:
        if workers:
            stop(workers)
        stop(scheduler)

    parts = sorted((tmp_path / "customers-resolved").glob("part-*.csv"))
    assert len(parts) >= 4  # one file a partition, at least one a file read
    result = pd.concat([pd.read_csv(p, dtype=str, keep_default_na=False) for p in parts])
    result = result.astype({"id": int}).sort_values("id")
    assert result["address"].tolist() == addresses
    got = [tuple(row) for row in result[["postcode", "address1", "address2", "barcode",
                                         "match"]].itertuples(index=False)]
    assert got == cli_resolve(national, addresses)
