#!/usr/bin/env python3
"""Runs every `$ ` example of README.md and docs/*.md and compares what it prints with what the
page shows.

An example is an indented block of lines; each line starting with "$ " is a command, and the lines
after it, up to the next command or the end of the block, are its standard output. A shown line
that is "…" alone stands for any number of lines; a "…" in a line for any text there. The commands of a block run in order in one shell, in a fresh folder holding a link
`build` to the build tree, with the built tavesk first on the PATH. The service of an example is
moved to a free port (`tavesk serve &` listens there, and 127.0.0.1:8080 names it) and waited for.

The answers shown are those of the national dictionary: on another one the test is skipped.

usage: doc_examples.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIPPED = 77
ELLIPSIS = "…"


def example_blocks(page):
    """(first line number, [(command, [shown lines])]) for each block of the page with a command."""
    blocks = []
    lines = page.read_text(encoding="utf-8").splitlines()
    i = 0
    while i < len(lines):
        match = re.match(r"^( +)\$ ", lines[i])
        if not match:
            i += 1
            continue
        indent = match.group(1)
        start = i + 1
        steps = []
        while i < len(lines) and lines[i].startswith(indent) and lines[i].strip():
            text = lines[i][len(indent):]
            if text.startswith("$ "):
                steps.append((text[2:], []))
            elif steps:
                steps[-1][1].append(text)
            i += 1
        blocks.append((start, steps))
    return blocks


def matches(shown, actual):
    """True when the actual lines are what the shown lines show."""
    if not shown:
        return not actual
    head = shown[0]
    if head == ELLIPSIS:
        return any(matches(shown[1:], actual[k:]) for k in range(len(actual) + 1))
    if not actual:
        return False
    pattern = ".*".join(re.escape(part) for part in head.split(ELLIPSIS))
    return re.fullmatch(pattern, actual[0]) is not None and matches(shown[1:], actual[1:])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.1)
    return False


def run_block(steps, build, where):
    """The failures of one block's commands, as text."""
    failures = []
    port = free_port()
    env = dict(os.environ)
    env["PATH"] = str(build / "src/shells/tavesk") + os.pathsep + env.get("PATH", "")
    env.pop("TAVESK_DIC", None)
    with tempfile.TemporaryDirectory(prefix="tavesk-doc-") as folder:
        os.symlink(build, Path(folder) / "build")
        background = []
        try:
            for command, shown in steps:
                line = command.replace("127.0.0.1:8080", f"127.0.0.1:{port}")
                if line.strip().endswith("&"):
                    line = line.strip()[:-1].strip()
                    if line == "tavesk serve":
                        line += f" --listen 127.0.0.1:{port}"
                    background.append(subprocess.Popen(
                        ["bash", "-c", "exec " + line], cwd=folder, env=env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                    if "serve" in line and not wait_for_port(port):
                        failures.append(f"{where}: `{command}` did not start listening")
                        return failures
                    continue
                run = subprocess.run(["bash", "-c", line], cwd=folder, env=env,
                                     capture_output=True, timeout=120)
                actual = run.stdout.decode("utf-8", "replace").splitlines()
                if run.returncode not in (0, 1) or not matches(shown, actual):
                    failures.append(
                        f"{where}: `{command}` (exit {run.returncode})\n"
                        f"  shown:\n    " + "\n    ".join(shown) + "\n"
                        f"  printed:\n    " + "\n    ".join(actual) + "\n"
                        f"  errors:\n    " + run.stderr.decode("utf-8", "replace").strip())
        finally:
            for process in background:
                process.terminate()
                process.wait(timeout=20)
    return failures


def main():
    source, build = Path(sys.argv[1]), Path(sys.argv[2]).resolve()
    stamp = build / "PostCode.source.txt"
    if not stamp.exists() or "kind: Japan Post's national file" not in stamp.read_text():
        print("skipped: the examples show the national dictionary's answers; this build has "
              "another")
        return SKIPPED
    pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    failures = []
    count = 0
    for page in pages:
        for start, steps in example_blocks(page):
            count += len(steps)
            failures += run_block(steps, build, f"{page.relative_to(source)}:{start}")
    for failure in failures:
        print(failure)
    print(f"{count} commands of examples run, {len(failures)} not as shown")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
