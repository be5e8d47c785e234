#!/usr/bin/env python3
"""Writes one short meaning for every level word that WordNet 3.0 knows.

For each word of data/LevelsDatabase/English.txt: the part of speech whose senses WordNet
saw most often in its tagged texts (ties: noun, verb, adjective, adverb), and the gloss of
its first sense up to the first ";" (no examples). One "WORD<TAB>part<TAB>definition" a line,
sorted, into data/Definitions/English.txt; WordNet's licence beside it.

Usage:
  tools/definitions/definitions.py              writes the files
  tools/definitions/definitions.py --check      compares them with what WordNet gives
  tools/definitions/definitions.py --self-test  checks the reading on a made-up database

Installs wordnet-base with apt-get when it is missing (needs root).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

PACKAGE = "wordnet-base"
WORDNET = Path("/usr/share/wordnet")
LICENCE = Path("/usr/share/doc/wordnet-base/copyright")
FILE_NAME = "English"
LICENCE_NAME = "WORDNET-LICENSE.txt"
# In the order that wins a tie.
PARTS = (("noun", "noun"), ("verb", "verb"), ("adj", "adjective"), ("adv", "adverb"))
MAX_LENGTH = 160
VALID = re.compile(r"[A-Z]{5}")


class DataError(Exception):
    pass


def read_index(folder, suffix):
    """lemma -> (tagged sense count, first synset offset) of index.<suffix>."""
    entries = {}
    for line in (folder / f"index.{suffix}").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith(" "):
            continue  # the licence at the top
        fields = line.split()
        # lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
        synsets = int(fields[2])
        pointers = int(fields[3])
        tagged = int(fields[5 + pointers])
        offsets = fields[6 + pointers:]
        if len(offsets) != synsets or not offsets:
            raise DataError(f"index.{suffix}: odd line for {fields[0]!r}")
        entries[fields[0]] = (tagged, int(offsets[0]))
    return entries


def gloss_at(data_bytes, offset):
    """The short definition of the synset at that byte offset of a data file."""
    end = data_bytes.index(b"\n", offset)
    line = data_bytes[offset:end].decode("utf-8")
    if " | " not in line:
        return ""
    gloss = line.split(" | ", 1)[1]
    definition = gloss.split(";", 1)[0].strip()
    if definition.startswith('"'):
        return ""  # an example only
    definition = re.sub(r"\s+", " ", definition).strip(" ,:")
    if len(definition) > MAX_LENGTH:
        cut = definition.rfind(" ", 0, MAX_LENGTH - 1)
        definition = definition[:cut].rstrip(" ,;:") + "\u2026"
    return definition


def definitions(words, folder):
    indexes = {suffix: read_index(folder, suffix) for suffix, _ in PARTS}
    data = {suffix: (folder / f"data.{suffix}").read_bytes() for suffix, _ in PARTS}
    out = {}
    for word in words:
        lemma = word.lower()
        best = None
        for rank, (suffix, name) in enumerate(PARTS):
            entry = indexes[suffix].get(lemma)
            if entry and (best is None or entry[0] > best[0][0]):
                best = (entry, suffix, name)
        if best is None:
            continue
        (_, offset), suffix, name = best
        text = gloss_at(data[suffix], offset)
        if text:
            out[word] = (name, text)
    return out


def render(entries):
    header = ("# Meanings of the level words from WordNet 3.0 (Princeton University), see\n"
              f"# {LICENCE_NAME}. Written by tools/definitions: WORD<TAB>part of speech<TAB>definition.\n")
    return header + "".join(f"{w}\t{p}\t{d}\n" for w, (p, d) in sorted(entries.items()))


def validate(entries):
    for word, (part, text) in entries.items():
        if not VALID.fullmatch(word) or part not in {n for _, n in PARTS} or not text or "\t" in text \
                or "\n" in text or len(text.encode("utf-8")) > 400:
            raise DataError(f"bad entry for {word!r}: {part!r} {text!r}")


def ensure_package():
    if LICENCE.exists() and all((WORDNET / f"{k}.{s}").exists() for s, _ in PARTS for k in ("index", "data")):
        return
    if os.geteuid() != 0:
        raise DataError(f"{PACKAGE} is missing; run this tool as root to install it")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    install = ["apt-get", "install", "-y", "-qq", "--no-install-recommends", PACKAGE]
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


def self_test():
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        noun = ("00000000 05 n 01 crane 0 000 | a large long-necked wading bird; "
                '"cranes fly south"  \n')
        noun2 = '00000100 05 n 01 sound 0 000 | "only an example"  \n'
        verb = "00000000 30 v 01 crane 0 000 | stretch (the neck) to see better  \n"
        adj = "00000000 00 a 01 sound 0 000 | financially safe; not weak  \n"
        (folder / "data.noun").write_text(noun + noun2, encoding="utf-8")
        (folder / "data.verb").write_text(verb, encoding="utf-8")
        (folder / "data.adj").write_text(adj, encoding="utf-8")
        (folder / "data.adv").write_text("", encoding="utf-8")
        (folder / "index.noun").write_text("  1 licence\ncrane n 1 1 @ 1 3 00000000  \n"
                                           f"sound n 1 0 1 9 {len(noun.encode()):08d}  \n", encoding="utf-8")
        (folder / "index.verb").write_text("crane v 1 0 1 1 00000000  \n", encoding="utf-8")
        (folder / "index.adj").write_text("sound a 1 0 1 2 00000000  \n", encoding="utf-8")
        (folder / "index.adv").write_text("", encoding="utf-8")
        got = definitions(["CRANE", "SOUND", "ZEBRA"], folder)
        assert got == {"CRANE": ("noun", "a large long-necked wading bird")}, got
        validate(got)
        for bad in ({"CRAN": ("noun", "x")}, {"CRANE": ("pronoun", "x")}, {"CRANE": ("noun", "a\tb")}):
            try:
                validate(bad)
            except DataError:
                continue
            raise AssertionError(f"accepted {bad}")
    print("definitions self-test passed")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data", type=Path, default=Path(__file__).resolve().parents[2] / "data",
                        help="the data folder (default: the repository's data/)")
    parser.add_argument("--check", action="store_true", help="compare with the files instead of writing")
    parser.add_argument("--self-test", action="store_true", help="check the reading and exit")
    args = parser.parse_args()
    if args.self_test:
        self_test()
        return 0
    try:
        ensure_package()
        levels = [w.strip() for w in (args.data / "LevelsDatabase" / f"{FILE_NAME}.txt")
                  .read_text(encoding="utf-8").splitlines() if w.strip()]
        entries = definitions(levels, WORDNET)
        validate(entries)
        outputs = {
            args.data / "Definitions" / f"{FILE_NAME}.txt": render(entries),
            args.data / "Definitions" / LICENCE_NAME: LICENCE.read_text(encoding="utf-8"),
        }
    except (DataError, OSError, UnicodeError, ValueError, subprocess.CalledProcessError) as e:
        print(f"definitions: {e}", file=sys.stderr)
        return 1
    if args.check:
        stale = [str(p) for p, text in outputs.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
        for p in stale:
            print(f"definitions: {p} differs from what WordNet gives", file=sys.stderr)
        return 1 if stale else 0
    for path, text in outputs.items():
        write_atomically(path, text)
    missing = [w for w in levels if w not in entries]
    print(f"definitions: {len(entries)} of {len(levels)} level words have a meaning; without: {' '.join(missing[:20])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
