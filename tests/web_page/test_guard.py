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
