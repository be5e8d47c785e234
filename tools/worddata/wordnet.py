"""Reads Debian's WordNet 3.0 (wordnet-base): its lemmas, and the senses of a lemma with their
glosses, ranked the way a reader meets them.

The index files give each lemma's senses per part of speech in WordNet's order; cntlist.rev
gives how often each sense was tagged in WordNet's texts (most senses never were). A lemma's
senses across the parts of speech are ranked by that count, then by their number in WordNet's
order, then noun, verb, adjective, adverb.
"""

import re
from dataclasses import dataclass
from pathlib import Path

PACKAGE = "wordnet-base"
FOLDER = Path("/usr/share/wordnet")
LICENCE = Path("/usr/share/doc/wordnet-base/copyright")
# Index and data file suffix, the name the game shows, and the digit of a sense key's
# synset type (adjective satellites, 5, are numbered with the adjectives).
PARTS = (("noun", "noun", "1"), ("verb", "verb", "2"), ("adj", "adjective", "3"), ("adv", "adverb", "4"))
PART_NAMES = tuple(name for _, name, _ in PARTS)
_KEY_PARTS = {digit: name for _, name, digit in PARTS} | {"5": "adjective"}
COUNTS = "cntlist.rev"


class WordNetError(Exception):
    pass


@dataclass(frozen=True)
class Sense:
    part: str  # noun, verb, adjective or adverb
    number: int  # 1-based, in WordNet's order within its part of speech
    count: int  # times tagged in WordNet's texts
    definition: str  # the gloss up to its first ";", without examples; may be empty
    proper: bool  # the lemma stands capitalised in this synset: a name ("Crane" the poet)


def files(folder=FOLDER):
    """Every file this module reads."""
    return [folder / f"{kind}.{suffix}" for suffix, _, _ in PARTS for kind in ("index", "data")] + [folder / COUNTS]


def _index_lines(path):
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith(" "):  # the licence at the top is indented
            yield line


def read_index(path):
    """lemma -> synset offsets in WordNet's order, from one index file."""
    entries = {}
    for line in _index_lines(path):
        # lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
        fields = line.split()
        try:
            synsets = int(fields[2])
            offsets = [int(o) for o in fields[6 + int(fields[3]):]]
        except (IndexError, ValueError):
            raise WordNetError(f"{path.name}: odd line {line[:40]!r}") from None
        if len(offsets) != synsets or not offsets:
            raise WordNetError(f"{path.name}: odd line for {fields[0]!r}")
        entries[fields[0]] = offsets
    return entries


def read_lemmas(folder=FOLDER):
    """Every lemma of the index files. The exception lists are not read, so a word that is
    only an inflection there ("abaci") is no lemma."""
    lemmas = set()
    for suffix, _, _ in PARTS:
        lemmas.update(line.split(" ", 1)[0] for line in _index_lines(folder / f"index.{suffix}"))
    return lemmas


def read_counts(path):
    """(lemma, part name, sense number) -> tag count, from cntlist.rev."""
    counts = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = line.split()
        if len(fields) != 3 or "%" not in fields[0]:
            continue
        lemma, key = fields[0].split("%", 1)
        part = _KEY_PARTS.get(key[:1])
        if part is None or not fields[1].isdigit() or not fields[2].isdigit():
            raise WordNetError(f"{path.name}: odd line {line[:40]!r}")
        counts[(lemma.lower(), part, int(fields[1]))] = int(fields[2])
    return counts


def synset_at(data, offset, lemma):
    """(definition, proper) of the synset at that byte offset of a data file's bytes."""
    end = data.find(b"\n", offset)
    line = data[offset:end if end >= 0 else len(data)].decode("utf-8")
    head, _, gloss = line.partition(" | ")
    fields = head.split()
    # synset_offset lex_filenum ss_type w_cnt word lex_id [word lex_id...] ...
    if len(fields) < 4 or fields[0] != f"{offset:08d}":
        raise WordNetError(f"no synset at offset {offset}")
    forms = [re.sub(r"\([a-z]+\)$", "", fields[4 + 2 * i]) for i in range(int(fields[3], 16))]
    proper = any(f.lower() == lemma and f != lemma for f in forms) and lemma not in forms
    definition = gloss.split(";", 1)[0].strip()
    if definition.startswith('"'):
        definition = ""  # an example only
    return re.sub(r"\s+", " ", definition).strip(" ,:"), proper


class WordNet:
    """The database in one folder; each file is read once, when first needed."""

    def __init__(self, folder=FOLDER):
        self.folder = Path(folder)
        self._indexes = None
        self._data = {}
        self._counts = None

    def missing(self):
        return [p for p in files(self.folder) if not p.exists()]

    def senses(self, lemma):
        """Every sense of a lower-case lemma, most used first."""
        if self._indexes is None:
            self._indexes = {name: read_index(self.folder / f"index.{suffix}") for suffix, name, _ in PARTS}
            self._counts = read_counts(self.folder / COUNTS)
        found = []
        for rank, (suffix, name, _) in enumerate(PARTS):
            for number, offset in enumerate(self._indexes[name].get(lemma, ()), 1):
                if suffix not in self._data:
                    self._data[suffix] = (self.folder / f"data.{suffix}").read_bytes()
                definition, proper = synset_at(self._data[suffix], offset, lemma)
                count = self._counts.get((lemma, name, number), 0)
                found.append((-count, number, rank, Sense(name, number, count, definition, proper)))
        return [sense for *_, sense in sorted(found, key=lambda f: f[:3])]


def write_fixture(folder, index, data, counts=""):
    """A made-up database for self-tests: index and data are {suffix: text}, missing parts
    empty. A data line's offset is its byte position, so lines are given without one and
    numbered here: {suffix: [line without offset, ...]} -> offsets returned as
    {(suffix, i): offset}."""
    folder = Path(folder)
    offsets = {}
    for suffix, _, _ in PARTS:
        text = ""
        for i, line in enumerate(data.get(suffix, ())):
            offset = len(text.encode("utf-8"))
            offsets[(suffix, i)] = offset
            text += f"{offset:08d} {line}  \n"
        (folder / f"data.{suffix}").write_text(text, encoding="utf-8")
    for suffix, _, _ in PARTS:
        lines = index.get(suffix, "")
        for (s, i), offset in offsets.items():
            if s == suffix:
                lines = lines.replace(f"@{i}@", f"{offset:08d}")
        (folder / f"index.{suffix}").write_text("  1 licence line\n" + lines, encoding="utf-8")
    (folder / COUNTS).write_text(counts, encoding="utf-8")
    return offsets


def self_test():
    import tempfile

    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        write_fixture(folder, index={
            "noun": "crane n 3 1 @ 3 0 @0@ @1@ @2@  \nice_cream n 1 0 1 0 @3@  \n",
            "verb": "crane v 1 0 1 1 @0@  \n",
            "adj": "sound a 2 0 2 0 @0@ @1@  \n",
        }, data={
            "noun": ["18 n 01 Crane 0 000 | United States writer (1871-1900)",
                     "06 n 01 crane 0 000 | lifts and moves heavy objects; \"a tall crane\"",
                     "05 n 02 crane 0 Grus_americana 0 000 | a large long-necked wading bird",
                     "13 n 01 ice_cream 0 000 | frozen dessert"],
            "verb": ["30 v 01 crane 0 000 | stretch (the neck)   to see better"],
            "adj": ['00 s 01 sound(a) 0 000 | "only an example"', "00 a 01 sound 0 000 | financially safe; not weak"],
        }, counts="crane%2:38:00:: 1 4\ncrane%1:05:00:: 3 1\nsound%3:00:00:: 2 2\nodd line\n")
        assert read_lemmas(folder) == {"crane", "ice_cream", "sound"}
        wordnet = WordNet(folder)
        assert not wordnet.missing()
        got = [(s.part, s.number, s.count, s.definition, s.proper) for s in wordnet.senses("crane")]
        assert got == [("verb", 1, 4, "stretch (the neck) to see better", False),
                       ("noun", 3, 1, "a large long-necked wading bird", False),
                       ("noun", 1, 0, "United States writer (1871-1900)", True),
                       ("noun", 2, 0, "lifts and moves heavy objects", False)], got
        got = [(s.part, s.number, s.definition) for s in wordnet.senses("sound")]
        assert got == [("adjective", 2, "financially safe"), ("adjective", 1, "")], got
        assert wordnet.senses("zebra") == []
        (folder / "index.adv").write_text("odd a x\n", encoding="utf-8")
        try:
            WordNet(folder).senses("crane")
        except WordNetError:
            pass
        else:
            raise AssertionError("accepted an odd index line")
        (folder / COUNTS).unlink()
        assert WordNet(folder).missing() == [folder / COUNTS]
