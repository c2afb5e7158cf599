"""The server answers its own page only: a foreign Host or Origin is refused before anything
reaches the board, and only the shipped files are served."""

import json
import socket
import subprocess
import time
import urllib.error
import urllib.request

import pytest

from conftest import ELF, SIM


def status(server, path, headers=None, body=None):
    request = urllib.request.Request(server.url + path.lstrip("/"), body, headers or {})
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


PAUSE = json.dumps({"action": "pause"}).encode()


@pytest.mark.parametrize("headers", [
    {"Origin": "http://evil.example"},
    {"Origin": "http://127.0.0.1:1"},            # another port is another origin
    {"Host": "evil.example"},                   # a rebound name pointing at 127.0.0.1
    {"Host": "127.0.0.1.evil.example"},
])
def test_foreign_host_or_origin_is_refused(server, headers):
    code, body = status(server, "/api/control", {"Content-Type": "application/json", **headers},
                        PAUSE)
    assert code == 403, body
    assert "error" in json.loads(body)
    # Refused means not done: the board still runs.
    assert status(server, "/api/config")[0] == 200
    frame = server.post("/api/control", {"action": "run"})
    assert frame == {"ok": True}


def test_own_origin_and_host_names_are_served(server):
    for origin in (f"http://127.0.0.1:{server.port}", f"http://localhost:{server.port}"):
        assert status(server, "/api/control", {"Origin": origin,
                                               "Content-Type": "application/json"}, PAUSE)[0] == 200
    assert status(server, "/", {"Host": f"localhost:{server.port}"})[0] == 200


@pytest.mark.parametrize("path", ["/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
                                  "/sim/web/app.js", "/nothere.js"])
def test_only_shipped_files_are_served(server, path):
    assert status(server, path)[0] == 404


def test_a_page_that_stops_reading_never_holds_the_board(server):
    """An event stream nobody reads fills its socket; the board and the other pages go on, and
    the stalled stream is dropped."""
    server.post("/api/control", {"pace": "fast"})  # frames as fast as the server sends them
    stalled = socket.socket()
    stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    stalled.connect(("127.0.0.1", server.port))
    stalled.sendall(f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n\r\n".encode())
    reader = urllib.request.urlopen(server.url + "api/events", timeout=10)
    seen, deadline = [], time.monotonic() + 30
    while time.monotonic() < deadline:
        line = reader.readline().decode()
        if line.startswith("data: ") and '"frames"' in line:
            seen.append(json.loads(line[6:]))
            if seen[-1]["pages"] == 1 and seen[-1]["t"] > seen[0]["t"] + 5:
                break
    reader.close()
    stalled.close()
    assert seen[0]["pages"] == 2, "the stalled page was never attached"
    assert seen[-1]["pages"] == 1, "the stalled page was never dropped"
    assert seen[-1]["t"] > seen[0]["t"] + 5, "the board did not go on"


@pytest.mark.parametrize("path, body, why", [
    ("/api/control", b"not json", "JSON object"),
    ("/api/control", b"[1, 2]", "JSON object"),
    ("/api/control", b'{"action": "explode"}', "action must be"),
    ("/api/control", b'{"pace": "warp"}', "pace must be"),
    ("/api/tilt", b'{"g": [0, 0]}', "g must be"),
    ("/api/tilt", b'{"g": [0, 0, 17]}', "within"),
    ("/api/tilt", b'{"g": [0, "x", 1]}', "within"),
    ("/api/button", b'{"pressed": 1}', "true or false"),
    ("/api/console", b'{"text": 5}', "string"),
    ("/api/seek", b'{"cycle": -5}', "whole number"),
    ("/api/take-control", b"{}", "no such page"),
])
def test_bad_requests_get_one_line_and_the_board_goes_on(server, path, body, why):
    code, reply = status(server, path, {"Content-Type": "application/json"}, body)
    assert code == 400
    assert why in json.loads(reply)["error"]
    assert server.post("/api/control", {"action": "run"}) == {"ok": True}


@pytest.mark.parametrize("query", ["x=128&y=0", "x=0&y=64", "x=-1&y=0", "y=3", "x=a&y=1"])
def test_a_pixel_off_the_panel_is_refused(server, query):
    assert status(server, f"/api/pixel?{query}")[0] == 400


@pytest.mark.parametrize("query", ["", "seconds=0", "seconds=11", "seconds=nan", "seconds=x"])
def test_a_download_window_out_of_range_is_refused(server, query):
    assert status(server, f"/api/bus.vcd?{query}")[0] == 400


def test_a_port_in_use_ends_with_status_8(server):
    r = subprocess.run([str(SIM), "--web", str(server.port), str(ELF)], capture_output=True,
                       text=True, timeout=20)
    assert r.returncode == 8
    assert r.stderr.count("\n") == 1 and f"127.0.0.1:{server.port}" in r.stderr


@pytest.mark.parametrize("args", [["--web", "70000"], ["--web", "0", "--seconds", "1"],
                                  ["--web", "0", "--gdb", "0"], ["--web", "0", "--png", "a.png"]])
def test_web_options_that_cannot_be_are_refused(args):
    r = subprocess.run([str(SIM), *args, str(ELF)], capture_output=True, text=True, timeout=20)
    assert r.returncode == 2
    assert r.stderr.startswith("corvale-sim: error:") and r.stderr.count("\n") == 1
