#!/usr/bin/env python3
"""Builds the game's level words and dictionary from Debian's SCOWL word lists.

Level words: the five-letter lower-case entries of wamerican-small, without simple
inflections (a plural or past form whose stem is itself an entry: "cakes", "piled"),
Roman numerals and blocked words, that WordNet lists as a lemma of their own (not only as
an inflection in its exception lists: "abaci", "blent") and that SCOWL's english or american
words up to size 35 hold (no archaic or variant spellings: "chapt", "aline"); shuffled with
a fixed seed, upper-cased.
Dictionary: every five-letter lower-case entry of wamerican-huge plus every level word,
upper-cased and sorted.
Daily words: the level words, which meet the standard a player expects of an answer, in an
order of their own (a seed of their own). The game takes them in this order on the first pass
and shuffles them within small windows on each later pass; the list must hold at least five
years of days, so that no daily word comes back sooner.

Usage:
  tools/wordlists/wordlists.py              writes data/LevelsDatabase/English.txt,
                                            data/WordsDatabase/English.txt,
                                            data/DailyDatabase/English.txt and the notice
  tools/wordlists/wordlists.py --check      builds the lists and compares them with the files
  tools/wordlists/wordlists.py --self-test  checks the filters on small made-up lists

Installs wamerican-small, wamerican-huge, scowl and wordnet-base with apt-get when
they are missing (needs root). Prints how many candidates the WordNet and SCOWL filters
dropped from the level words, with a sample.
Nothing is written unless every entry of both lists is exactly five letters A to Z.
"""

import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "worddata"))
import generated  # noqa: E402
import wordnet  # noqa: E402
from generated import ToolError as DataError  # noqa: E402

PACKAGES = ("wamerican-small", "wamerican-huge", "scowl", wordnet.PACKAGE)
SCOWL = Path("/usr/share/dict/scowl")
# Common words of both spellings, as a player would expect them.
SCOWL_LISTS = tuple(f"{kind}-words.{size}" for kind in ("english", "american") for size in (10, 20, 35))
SMALL_LIST = Path("/usr/share/dict/american-english-small")
HUGE_LIST = Path("/usr/share/dict/american-english-huge")
COPYRIGHT = Path("/usr/share/doc/wamerican-small/copyright")

FILE_NAME = "English"
NOTICE_NAME = "WORDLISTS-COPYRIGHT.txt"

# Changing the seed reorders every level after the current one for existing players: don't.
SEED = 0x46495645464F4C44
# The same holds for the daily words: every player's puzzle of a day comes from this order.
DAILY_SEED = 0x4441494C59574F52
# Five years of days, two leap days included (the game's DailyCalendar::MIN_REPEAT_DAYS).
MIN_DAILY_WORDS = 5 * 365 + 2

CANDIDATE = re.compile(r"[a-z]{5}")
VALID = re.compile(r"[A-Z]{5}")
ROMAN = re.compile(r"m{0,3}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})")

# Reviewed against every five-letter candidate of wamerican-small: slurs (also where the word
# has an innocent sense that is rarer), vulgar or sexual words, and a word tied to racist
# murder. Ordinary insults ("idiot", "bigot") and body words ("urine") stay. A few entries do
# not occur in today's small list; they are kept so that a newer list cannot bring them in.
BLOCKED = frozenset("""
    bimbo bitch boner booby chink dicks dildo dyked dykes fagot faggy fucks gayer gayly
    gooks honky horny hussy kikes kinky lynch nappy negro nigga panty penis porno prick
    pussy queer semen shits skank sluts sperm spick spics squaw titty twats wanks whore
""".split())

# Words that the inflection rule would take for a plural or past form of another entry.
NOT_INFLECTED = frozenset({"tweed", "yours"})


def read_list(path):
    """Entries of a word list, one a line (LF or CR LF), as a set."""
    text = path.read_text(encoding="utf-8")
    return {line.rstrip("\r") for line in text.split("\n") if line.rstrip("\r")}


def inflection_stem(word, entries):
    """The entry that `word` is a plural or past form of, or None."""
    if word in NOT_INFLECTED:
        return None
    if word.endswith(("ies", "ied")) and word[:-3] + "y" in entries:
        return word[:-3] + "y"  # flies, cried
    if word.endswith("es") and word[:-2] in entries:
        return word[:-2]  # boxes
    if word.endswith("s") and not word.endswith("ss") and word[:-1] in entries:
        return word[:-1]  # cakes; "brass" is no plural of "bras"
    if word.endswith("ed"):
        if word[:-1] in entries:
            return word[:-1]  # piled
        if word[:-2] in entries:
            return word[:-2]  # acted
        if word[-3] == word[-4] and word[:-3] in entries:
            return word[:-3]  # upped
    return None


def level_words(small, lemmas=None, common=None, dropped=None):
    """The shuffled level words. With `lemmas` and `common` (sets of lower-case words) a
    candidate must be in both; the ones they take out go to `dropped`."""
    words = []
    for word in sorted(small):
        if not CANDIDATE.fullmatch(word):
            continue
        if word in BLOCKED or ROMAN.fullmatch(word) or inflection_stem(word, small):
            continue
        if lemmas is not None and (word not in lemmas or word not in common):
            if dropped is not None:
                dropped.append(word)
            continue
        words.append(word.upper())
    return shuffled(words, SEED)


def read_common(folder):
    common = set()
    for name in SCOWL_LISTS:
        common |= read_list(folder / name)
    return common


def daily_words(levels):
    return shuffled(sorted(levels), DAILY_SEED)


def dictionary_words(huge, levels):
    return sorted({w.upper() for w in huge if CANDIDATE.fullmatch(w)} | set(levels))


def shuffled(items, seed):
    """Fisher-Yates with splitmix64, so the order never depends on the Python version."""
    state = seed & 0xFFFFFFFFFFFFFFFF

    def next64():
        nonlocal state
        state = (state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(n):
        limit = (1 << 64) - (1 << 64) % n
        while True:
            x = next64()
            if x < limit:
                return x % n

    items = list(items)
    for i in range(len(items) - 1, 0, -1):
        j = below(i + 1)
        items[i], items[j] = items[j], items[i]
    return items


def validate(levels, words, daily, min_daily=MIN_DAILY_WORDS):
    """Refuses lists that the board could not play or that break the dictionary test."""
    problems = []
    for name, entries in (("level list", levels), ("dictionary", words), ("daily list", daily)):
        bad = [w for w in entries if not VALID.fullmatch(w)]
        if bad:
            problems.append(f"{name}: {len(bad)} entries are not five letters A-Z, e.g. {bad[:5]!r}")
        if not entries:
            problems.append(f"{name}: empty")
    if len(set(levels)) != len(levels):
        problems.append("level list: duplicate entries")
    if len(set(daily)) != len(daily):
        problems.append("daily list: duplicate entries")
    for name, entries in (("level list", levels), ("daily list", daily)):
        missing = sorted(set(entries) - set(words))
        if missing:
            problems.append(f"{name}: {len(missing)} words missing from the dictionary, e.g. {missing[:5]}")
    odd = sorted(set(daily) - set(levels))
    if odd:
        problems.append(f"daily list: {len(odd)} words are no level words, e.g. {odd[:5]}")
    if len(set(daily)) < min_daily:
        problems.append(f"daily list: {len(set(daily))} words, fewer than the {min_daily} days of five years")
    if problems:
        raise DataError("; ".join(problems))


def ensure_packages():
    generated.ensure_packages(PACKAGES, [SMALL_LIST, HUGE_LIST, COPYRIGHT, *wordnet.files()]
                              + [SCOWL / n for n in SCOWL_LISTS])


def lines(words):
    return "".join(w + "\n" for w in words)


def notice():
    return (
        "The word lists in LevelsDatabase/, WordsDatabase/ and DailyDatabase/ are derived from SCOWL,\n"
        "as packaged by Debian in wamerican-small and wamerican-huge (tools/wordlists builds\n"
        "them). The level and daily words are also checked against SCOWL's english and american words\n"
        "up to size 35 (Debian's scowl, under the same notice) and the lemmas of WordNet 3.0\n"
        "(Debian's wordnet-base; its licence is in Definitions/WORDNET-LICENSE.txt).\n"
        "The notice of those packages follows.\n\n" + COPYRIGHT.read_text(encoding="utf-8")
    )


def self_test():
    small = {"cake", "cakes", "pile", "piled", "act", "acted", "up", "upped", "fly", "flies",
             "cry", "cried", "box", "boxes", "bras", "brass", "twee", "tweed", "your", "yours",
             "civic", "xxxiv", "lxvii", "bitch", "Paris", "éclat", "can't", "abide", "crane"}
    levels = level_words(small)
    assert sorted(levels) == ["ABIDE", "BRASS", "CIVIC", "CRANE", "TWEED", "YOURS"], levels
    dropped = []
    kept = level_words(small | {"abaci", "chapt"}, lemmas={"abide", "crane", "civic", "chapt", "tweed"},
                       common={"abide", "crane", "civic", "abaci", "tweed", "brass"}, dropped=dropped)
    assert sorted(kept) == ["ABIDE", "CIVIC", "CRANE", "TWEED"], kept
    assert dropped == ["abaci", "brass", "chapt", "yours"], dropped
    assert shuffled(range(10), SEED) == shuffled(range(10), SEED)
    assert sorted(shuffled(range(10), SEED)) == list(range(10))
    assert shuffled(range(10), SEED) != list(range(10))
    words = dictionary_words({"zesty", "Zorro", "ab", "éclat", "cakes"}, levels)
    assert words == sorted(levels + ["CAKES", "ZESTY"]), words
    # The daily words are the level words that the WordNet and SCOWL filters kept, and only
    # those: a rare word of the big lists never becomes an answer.
    daily = daily_words(kept)
    assert sorted(daily) == sorted(kept) and daily == daily_words(list(reversed(kept))), daily
    words = dictionary_words({"zesty", "cakes"}, levels)
    for bad_levels, bad_words, bad_daily in (
            (["ABIDE", "ÉCLAT"], ["ABIDE", "ZESTY"], ["ABIDE"]), (["ABIDE"], ["ABIDE", "ABC"], ["ABIDE"]),
            (["ABIDE", "ABIDE"], ["ABIDE", "ZESTY"], ["ABIDE"]), (["ABIDE"], ["CRANE", "ZESTY"], ["ABIDE"]),
            ([], ["ABIDE"], ["ABIDE"]), (["ABIDE"], ["ABIDE", "Abide", "ZESTY"], ["ABIDE"]),
            (["ABIDE"], ["ABIDE", "ZESTY"], ["ZESTY"]), (["ABIDE"], ["ABIDE"], ["ZESTY"]),
            (["ABIDE"], ["ABIDE", "ZESTY"], []), (["ABIDE", "CRANE"], ["ABIDE", "CRANE"], ["ABIDE", "ABIDE"]),
            (["ABIDE", "CRANE"], ["ABIDE", "CRANE"], ["ABIDE"])):
        try:
            validate(bad_levels, bad_words, bad_daily, min_daily=2 if len(bad_levels) > 1 else 1)
        except DataError:
            continue
        raise AssertionError(f"accepted {bad_levels} / {bad_words} / {bad_daily}")
    validate(levels, words, daily_words(levels), min_daily=len(levels))
    try:
        validate(levels, words, daily_words(levels), min_daily=len(levels) + 1)
    except DataError:
        pass
    else:
        raise AssertionError("accepted a daily list shorter than five years")
    assert all(CANDIDATE.fullmatch(w) for w in BLOCKED | NOT_INFLECTED)
    print("wordlists self-test passed")


def main():
    args = generated.parse_arguments(__doc__, "check the filters and exit")

    if args.self_test:
        self_test()
        return 0

    try:
        ensure_packages()
        small = read_list(SMALL_LIST)
        dropped = []
        levels = level_words(small, wordnet.read_lemmas(), read_common(SCOWL), dropped)
        words = dictionary_words(read_list(HUGE_LIST), levels)
        daily = daily_words(levels)
        validate(levels, words, daily)
    except (DataError, wordnet.WordNetError, OSError, UnicodeError, subprocess.CalledProcessError) as e:
        print(f"wordlists: {e}", file=sys.stderr)
        return 1

    outputs = {
        args.data / "LevelsDatabase" / f"{FILE_NAME}.txt": lines(levels),
        args.data / "WordsDatabase" / f"{FILE_NAME}.txt": lines(words),
        args.data / "DailyDatabase" / f"{FILE_NAME}.txt": lines(daily),
        args.data / NOTICE_NAME: notice(),
    }
    stale = generated.write_or_check(outputs, args.check)
    for p in stale:
        print(f"wordlists: {p} differs from what the word lists give", file=sys.stderr)
    if args.check:
        return 1 if stale else 0
    print(f"wordlists: {len(levels)} level words, {len(words)} dictionary words, {len(daily)} daily words "
          f"({len(daily) / 365.2425:.2f} years of puzzles)")
    print(f"wordlists: WordNet and SCOWL took out {len(dropped)} level candidates, for example "
          + " ".join(shuffled(dropped, SEED)[:40]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
