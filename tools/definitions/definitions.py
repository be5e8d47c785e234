#!/usr/bin/env python3
"""Writes up to three short meanings for every level word that WordNet 3.0 knows.

For each word of data/LevelsDatabase/English.txt: its senses across the parts of speech, the
ones WordNet saw most often in its tagged texts first, then in WordNet's order (see
tools/worddata/wordnet.py); senses where the word is a name ("Crane" the poet) only when it
has no other. The first three with distinct glosses, each up to its first ";" (no examples)
and cut at a space to fit two lines of the meaning card. One "WORD<TAB>part<TAB>definition"
a line, most used first, words sorted, into data/Definitions/English.txt; WordNet's licence
beside it.

Usage:
  tools/definitions/definitions.py              writes the files
  tools/definitions/definitions.py --check      compares them with what WordNet gives
  tools/definitions/definitions.py --self-test  checks the choice on a made-up database

Installs wordnet-base with apt-get when it is missing (needs root).
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "worddata"))
import generated  # noqa: E402
import wordnet  # noqa: E402
from generated import ToolError as DataError  # noqa: E402

FILE_NAME = "English"
LICENCE_NAME = "WORDNET-LICENSE.txt"
MAX_SENSES = 3
# With its part of speech in front, two lines of the meaning card.
MAX_LENGTH = 64
VALID = re.compile(r"[A-Z]{5}")


# Words that leave a cut definition hanging.
DANGLING = frozenset("a an and as at by for from in into of on or than that the to with".split())


def shorten(definition):
    """The definition cut at a space to MAX_LENGTH characters, "…" included."""
    if len(definition) <= MAX_LENGTH:
        return definition
    cut = definition.rfind(" ", 0, MAX_LENGTH)
    if cut <= 0:
        return definition[:MAX_LENGTH - 1] + "\u2026"  # one long word
    words = definition[:cut].split(" ")
    while len(words) > 1 and words[-1].lower() in DANGLING:
        words.pop()
    return " ".join(words).rstrip(" ,;:(-") + "\u2026"


def definitions(words, database):
    """WORD -> [(part, definition), ...], most used first."""
    out = {}
    for word in words:
        senses = [s for s in database.senses(word.lower()) if s.definition]
        common = [s for s in senses if not s.proper] or senses
        chosen = []
        for sense in common:
            entry = (sense.part, shorten(sense.definition))
            if all(entry[1] != d for _, d in chosen):
                chosen.append(entry)
            if len(chosen) == MAX_SENSES:
                break
        if chosen:
            out[word] = chosen
    return out


def render(entries):
    header = ("# Meanings of the level words from WordNet 3.0 (Princeton University), see\n"
              f"# {LICENCE_NAME}. Written by tools/definitions: WORD<TAB>part of speech<TAB>definition,\n"
              f"# up to {MAX_SENSES} lines a word, the most used sense first.\n")
    return header + "".join(f"{w}\t{p}\t{d}\n" for w, senses in sorted(entries.items()) for p, d in senses)


def validate(entries):
    for word, senses in entries.items():
        if not VALID.fullmatch(word) or not 1 <= len(senses) <= MAX_SENSES:
            raise DataError(f"bad entry for {word!r}: {senses!r}")
        for part, text in senses:
            if part not in wordnet.PART_NAMES or not text or "\t" in text or "\n" in text \
                    or len(text) > MAX_LENGTH:
                raise DataError(f"bad entry for {word!r}: {part!r} {text!r}")


def self_test():
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        long_gloss = "a very long definition " * 5
        wordnet.write_fixture(folder, index={
            "noun": "crane n 4 1 @ 4 0 @0@ @1@ @2@ @3@  \ntiger n 2 0 2 0 @4@ @5@  \n"
                    "sound n 1 0 1 0 @6@  \nvenus n 1 0 1 0 @7@  \n",
            "verb": "crane v 1 0 1 1 @0@  \n",
            "adj": "sound a 1 0 1 1 @0@  \n",
        }, data={
            "noun": ["18 n 01 Crane 0 000 | United States writer",
                     "06 n 01 crane 0 000 | lifts and moves heavy objects; \"a tall crane\"",
                     "05 n 01 crane 0 000 | a large long-necked wading bird",
                     "05 n 01 crane 0 000 | a large long-necked wading bird",
                     "18 n 01 tiger 0 000 | a fierce or audacious person",
                     f"05 n 01 tiger 0 000 | {long_gloss}",
                     '04 n 01 sound 0 000 | "only an example"',
                     "18 n 01 Venus 0 000 | goddess of love"],
            "verb": ["30 v 01 crane 0 000 | stretch the neck"],
            "adj": ["00 a 01 sound 0 000 | financially safe; not weak"],
        }, counts="crane%2:38:00:: 1 4\ntiger%1:18:00:: 1 1\ntiger%1:05:00:: 2 1\n")
        got = definitions(["CRANE", "TIGER", "SOUND", "VENUS", "ZEBRA"], wordnet.WordNet(folder))
        shortened = "a very long definition a very long definition a very long\u2026"
        assert got == {
            # the most used sense first, then WordNet's order; no name, no gloss twice
            "CRANE": [("verb", "stretch the neck"), ("noun", "lifts and moves heavy objects"),
                      ("noun", "a large long-necked wading bird")],
            "TIGER": [("noun", "a fierce or audacious person"), ("noun", shortened)],
            "SOUND": [("adjective", "financially safe")],
            "VENUS": [("noun", "goddess of love")],  # a name when there is nothing else
        }, got
        for text, short in (
                ("x" * MAX_LENGTH, "x" * MAX_LENGTH),
                ("native Eurasian tree widely cultivated in many varieties for its firm rounded edible fruits",
                 "native Eurasian tree widely cultivated in many varieties\u2026"),
                ("x" * 70 + " y", "x" * (MAX_LENGTH - 1) + "\u2026")):
            assert shorten(text) == short and len(short) <= MAX_LENGTH, (text, shorten(text))
        validate(got)
        assert render(got).splitlines()[3:5] == ["CRANE\tverb\tstretch the neck",
                                                 "CRANE\tnoun\tlifts and moves heavy objects"]
        for bad in ({"CRAN": [("noun", "x")]}, {"CRANE": [("pronoun", "x")]}, {"CRANE": [("noun", "a\tb")]},
                    {"CRANE": []}, {"CRANE": [("noun", "x")] * 4}, {"CRANE": [("noun", "x" * 80)]}):
            try:
                validate(bad)
            except DataError:
                continue
            raise AssertionError(f"accepted {bad}")
    print("definitions self-test passed")


def main():
    args = generated.parse_arguments(__doc__, "check the choice and exit")
    if args.self_test:
        self_test()
        return 0
    try:
        generated.ensure_packages([wordnet.PACKAGE], [wordnet.LICENCE, *wordnet.files()])
        levels = [w.strip() for w in (args.data / "LevelsDatabase" / f"{FILE_NAME}.txt")
                  .read_text(encoding="utf-8").splitlines() if w.strip()]
        entries = definitions(levels, wordnet.WordNet())
        validate(entries)
        outputs = {
            args.data / "Definitions" / f"{FILE_NAME}.txt": render(entries),
            args.data / "Definitions" / LICENCE_NAME: wordnet.LICENCE.read_text(encoding="utf-8"),
        }
        stale = generated.write_or_check(outputs, args.check)
    except (DataError, wordnet.WordNetError, OSError, UnicodeError, subprocess.CalledProcessError) as e:
        print(f"definitions: {e}", file=sys.stderr)
        return 1
    for p in stale:
        print(f"definitions: {p} differs from what WordNet gives", file=sys.stderr)
    if args.check:
        return 1 if stale else 0
    missing = [w for w in levels if w not in entries]
    senses = sum(len(s) for s in entries.values())
    print(f"definitions: {len(entries)} of {len(levels)} level words have a meaning, {senses} senses in all; "
          f"without: {' '.join(missing[:20])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
