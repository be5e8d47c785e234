"""What the word-data generators share beyond WordNet: the Debian packages they read, and
writing (or checking) the files they generate."""

import argparse
import os
import subprocess
import tempfile
from pathlib import Path


class ToolError(Exception):
    pass


def parse_arguments(description, self_test_help):
    """--data, --check and --self-test, as every generator takes them."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data", type=Path, default=Path(__file__).resolve().parents[2] / "data",
                        help="the data folder (default: the repository's data/)")
    parser.add_argument("--check", action="store_true", help="compare with the files instead of writing")
    parser.add_argument("--self-test", action="store_true", help=self_test_help)
    return parser.parse_args()


def ensure_packages(packages, paths):
    """Installs the Debian packages with apt-get unless every one of `paths` exists (needs root)."""
    if all(p.exists() for p in paths):
        return
    if os.geteuid() != 0:
        raise ToolError(f"{' and '.join(packages)} are missing; run this tool as root to install them")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    install = ["apt-get", "install", "-y", "-qq", "--no-install-recommends", *packages]
    if subprocess.run(install, env=env).returncode != 0:
        subprocess.run(["apt-get", "update", "-qq"], env=env, check=True)
        subprocess.run(install, env=env, check=True)


def write_atomically(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=path.parent, prefix=path.name + ".")
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def write_or_check(outputs, check):
    """Writes {path: text}, or with `check` returns the paths whose file differs (written: [])."""
    if check:
        return [p for p, text in outputs.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
    for path, text in outputs.items():
        write_atomically(path, text)
    return []


def self_test():
    with tempfile.TemporaryDirectory() as name:
        a, b = Path(name, "a.txt"), Path(name, "sub", "b.txt")
        outputs = {a: "one\n", b: "two\n"}
        assert write_or_check(outputs, check=True) == [a, b]
        assert write_or_check(outputs, check=False) == []
        assert a.read_text() == "one\n" and b.read_text() == "two\n"
        assert write_or_check(outputs, check=True) == []
        assert write_or_check({a: "one\r\n"}, check=True) == [a]
        assert sorted(p.name for p in Path(name).rglob("*")) == ["a.txt", "b.txt", "sub"], "no temporary left"
        ensure_packages(["never-installed"], [a, b])  # present: nothing to install
