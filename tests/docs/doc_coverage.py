#!/usr/bin/env python3
"""Checks that docs/cli.md names every command that `tavesk --help` lists and every option that
each command's help shows, and that docs/service.md and `tavesk serve --help` name every endpoint
of the service (its route table and the files it serves).

usage: doc_coverage.py SOURCE_DIR TAVESK
"""
import re
import subprocess
import sys
from pathlib import Path


def help_text(tavesk, *args):
    return subprocess.run([tavesk, *args], capture_output=True, text=True, check=True).stdout


def commands(tavesk):
    """The command names of `tavesk --help`."""
    text = help_text(tavesk, "--help")
    listed = text.split("commands:\n", 1)[1]
    return re.findall(r"^  ([a-z]+) ", listed, re.M)


def options(usage):
    """The options a help text shows: --long ones, and short ones such as -q."""
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[a-z])\b", usage))


def endpoints(source):
    """The paths of the service: its route table and the files under serve/web/."""
    serve = source / "src/shells/tavesk/serve"
    table = (serve / "ServeApi.cpp").read_text(encoding="utf-8")
    block = table.split("CServeApi::kResources[] = {", 1)[1].split("};", 1)[0]
    paths = re.findall(r'\{"(/[^"]*)"', block)
    for file in sorted((serve / "web").rglob("*")):
        if file.is_file():
            name = "/" + file.relative_to(serve / "web").as_posix()
            paths.append("/" if name == "/index.html" else name)
    return [path.rstrip("/") or "/" for path in paths]


def main():
    source, tavesk = Path(sys.argv[1]), sys.argv[2]
    cli = (source / "docs/cli.md").read_text(encoding="utf-8")
    service = (source / "docs/service.md").read_text(encoding="utf-8")
    missing = []
    for option in sorted(options(help_text(tavesk, "--help"))):
        if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", cli):
            missing.append(f"docs/cli.md does not name the global option {option}")
    for command in commands(tavesk):
        if not re.search(rf"`(tavesk )?{command}\b|tavesk {command}\b", cli):
            missing.append(f"docs/cli.md does not name the command {command}")
        for option in sorted(options(help_text(tavesk, command, "--help"))):
            if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", cli):
                missing.append(f"docs/cli.md does not name {option} of {command}")
    serve_help = help_text(tavesk, "serve", "--help")
    for path in endpoints(source):
        if path not in service:
            missing.append(f"docs/service.md does not name the endpoint {path}")
        if path.startswith("/v1/") and not path.endswith(".js") and path not in serve_help:
            missing.append(f"`tavesk serve --help` does not name the endpoint {path}")
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
