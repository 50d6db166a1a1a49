"""What the tests of `tavesk update` share: the program, Japan Post's files of two editions, a
local HTTP server that serves a folder of them (with faults on demand), and a small reader of
DIR/current."""

import email.utils
import http.server
import os
import pathlib
import shutil
import subprocess
import threading

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SHARED = pathlib.Path(os.environ.get("TAVESK_SHARED_DATA") or ROOT.parent / "shared" / "data")
FIRST = SHARED / "history" / "2025-12"  # the older edition
SECOND = SHARED  # the newer one
FILES = ("ken_all.zip", "jigyosyo.zip")


def tavesk_exe():
    return os.environ.get("TAVESK_EXE", str(ROOT / "build" / "src" / "shells" / "tavesk" / "tavesk"))


@pytest.fixture(scope="session")
def editions():
    """The two editions' folders, or a visible skip."""
    for folder in (FIRST, SECOND):
        if not all((folder / name).is_file() for name in FILES):
            pytest.skip(f"Japan Post's files are not in {folder} (set TAVESK_SHARED_DATA)")
    return FIRST, SECOND


def run(*args, timeout=120, **kwargs):
    return subprocess.run([tavesk_exe(), *args], capture_output=True, text=True, encoding="utf-8",
                          timeout=timeout, **kwargs)


def update(into, source, *more, **kwargs):
    return run("update", "--source", source, "--into", str(into), *more, **kwargs)


def current(into):
    """The edition DIR/current leads to."""
    return os.readlink(into / "current")


def answers(into):
    """What current answers for a code of both editions: it opens as a sound pair."""
    done = run("--dic", str(into / "current" / "PostCode.idx"), "address", "1000005")
    return done.returncode, done.stdout


class FileServer(http.server.ThreadingHTTPServer):
    """Serves the files of `folder` with an ETag and Last-Modified, answering conditional requests
    with 304; `fault` makes it misbehave: "cut" (half the body, then the connection closed),
    "500", or a callable giving the bytes to send in the file's place."""

    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.folder = None
        self.fault = None
        self.requests = []  # (path, If-None-Match, If-Modified-Since, status)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def handle_error(self, request, client_address):
        pass  # a client that hangs up on a cut file is what the test wants

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server_address[1]}/"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=(), length=None):
        """Sends the head (Content-Length: `length`, else the body's) and answers the body."""
        self.server.requests.append((self.path, self.headers.get("If-None-Match"),
                                     self.headers.get("If-Modified-Since"), status))
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        return body

    def do_GET(self):
        server = self.server
        path = server.folder / self.path.lstrip("/")
        if server.fault == "500":
            self.wfile.write(self.answer(500, b"no"))
            return
        if not path.is_file() or "/" in self.path.lstrip("/"):
            self.wfile.write(self.answer(404))
            return
        stat = path.stat()
        etag = f'"{stat.st_size}-{stat.st_mtime_ns}"'
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        headers = (("ETag", etag), ("Last-Modified", modified))
        if self.headers.get("If-None-Match") == etag:
            self.answer(304, headers=headers)
            return
        body = path.read_bytes()
        if callable(server.fault):
            body = server.fault(path.name, body)
        if server.fault == "cut":  # the head promises the whole file; half of it comes
            self.wfile.write(self.answer(200, body[: len(body) // 2], headers, len(body)))
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(self.answer(200, body, headers))


@pytest.fixture
def server():
    s = FileServer()
    yield s
    s.shutdown()
    s.server_close()


@pytest.fixture
def installed(tmp_path, editions, server):
    """DIR with the older edition installed from the server, which then serves the newer one."""
    into = tmp_path / "lib"
    server.folder = editions[0]
    done = update(into, server.url)
    assert done.returncode == 0, done.stderr
    server.folder = editions[1]
    return into
