"""Every example of docs/testing.md, run as a reader would run it from the top of a clone: files
(a block whose first line is "# file: NAME") written and shell lines run, in order, each shell line exiting 0 or the status its "# exits N" says, and a ```text block right
after an example equal to what the example's last command printed. The clone is a scratch
directory whose build/ is the build under test; python3 is the interpreter running this test."""

import os
import pathlib
import re
import subprocess
import sys

DOC = pathlib.Path(__file__).resolve().parents[2] / "docs" / "testing.md"
BLOCK = re.compile(r"^```(\w+)\n(.*?)^```$", re.S | re.M)
EXITS = re.compile(r"\s+# exits (\d+)$")


def blocks():
    text = DOC.read_text()
    for m in BLOCK.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2)


def scratch_clone(tmp_path, corvale_elf):
    (tmp_path / "build").symlink_to(pathlib.Path(corvale_elf).resolve().parent)
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    (bin_dir / "python3").symlink_to(sys.executable)
    env = dict(os.environ, PATH=f"{bin_dir}{os.pathsep}{os.environ['PATH']}")
    env.pop("PYTHONPATH", None)  # the examples say where the package is
    return env


def run(command, cwd, env, line, status=0):
    r = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=300)
    assert r.returncode == status, (
        f"docs/testing.md:{line}: {command!r} exited {r.returncode}, not {status}\n"
        f"{r.stdout}\n{r.stderr}")
    return r.stdout


def test_every_example_of_the_guide_works(tmp_path, corvale_elf):
    env = scratch_clone(tmp_path, corvale_elf)
    printed, ran = None, 0
    for line, lang, body in blocks():
        if body.startswith("# file: "):
            name, content = body.split("\n", 1)
            path = tmp_path / name[len("# file: "):]
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(content)
            printed = None
        elif lang == "sh":
            for command in (c for c in body.splitlines() if c and not c.startswith("#")):
                m = EXITS.search(command)
                status = int(m.group(1)) if m else 0
                printed = run(["bash", "-c", command[:m.start()] if m else command], tmp_path,
                              env, line, status)
        elif lang == "text":
            assert printed is not None, f"docs/testing.md:{line}: output of no example"
            assert printed == body, f"docs/testing.md:{line}: the example printed\n{printed}"
            printed = None
        else:
            raise AssertionError(f"docs/testing.md:{line}: a ```{lang} block no test runs")
        ran += 1
    assert ran >= 10, "the guide's examples were not found"
