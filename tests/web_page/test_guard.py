"""The server answers its own page only: a foreign Host or Origin is refused before anything
reaches the board, and only the shipped files are served."""

import json
import urllib.error
import urllib.request

import pytest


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
    import socket
    import time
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
