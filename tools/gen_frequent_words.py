#!/usr/bin/env python3
"""Generates the table of frequent short words, core/normalize/frequent_words_table.cpp.

    python3 tools/gen_frequent_words.py --lists third_party/wordfreq/3.1.1 \\
        --ucd third_party/unicode/16.0.0 --out core/normalize/frequent_words_table.cpp
    python3 tools/gen_frequent_words.py --lists third_party/wordfreq/3.1.1 \\
        --ucd third_party/unicode/16.0.0 --check core/normalize/frequent_words_table.cpp
    python3 tools/gen_frequent_words.py --lists third_party/wordfreq/3.1.1 --extract

--out writes the table; --check regenerates it in memory and exits with status 1 when the
committed file is not exactly what the lists give. Both read the source lists, one file per
language (LANGUAGES), and the Unicode 16.0.0 data the normal forms need; standard library only.

--extract writes the source lists themselves: for each language, the words of
wordfreq.top_n_list(lang, WORDS_PER_LANGUAGE), in wordfreq's order, one per line, after a header
line naming the version and the call. It needs the wordfreq package of version WORDFREQ_VERSION
importable (install it in a throwaway virtual environment, never in the project's); nothing
else in the project uses it.

The table holds every normal form (normalize_text with all steps: special letters folded, NFKD,
marks dropped, NFC, lowercase, punctuation to spaces, white space collapsed) of a listed word
that is one token of two to four ASCII letters a-z, distinct and in byte order. A word whose
normal form is anything else (one letter, digits, two tokens as French "aujourd'hui", a letter
outside ASCII) is left out. Python's own unicodedata is not used: its Unicode version depends on the
interpreter, so the normal forms are computed from the project's copy of the Unicode data.
tests/cpp/core/normalize/frequent_words_test.cpp compares them with the C++ normalize_text for
every listed word.

The generator refuses (exit status 2) lists that do not fit: a missing or wrong header, an
empty word or one with white space, a character whose normal form it cannot decide exactly
(see normal_form), or a word of REQUIRED_WORDS missing from the table.
"""

import argparse
import os
import re
import sys
import textwrap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_unicode_tables as ucd  # noqa: E402  (the Unicode data readers, one copy of them)

WORDFREQ_VERSION = "3.1.1"
LANGUAGES = ("en", "fr", "de", "es", "it", "pt")
LANGUAGE_NAMES = {"en": "English", "fr": "French", "de": "German", "es": "Spanish",
                  "it": "Italian", "pt": "Portuguese"}

# How many of each language's most frequent words are read: the smallest multiple of 500 at
# which every word of REQUIRED_WORDS is in the table. The last of them to come in is "fly",
# English's 1,827th word ("vol" is French's 929th); of the 12,000 listed words, 1,867 distinct
# normal forms are then kept. Raising the count adds rarer words to all languages alike;
# lowering it below a required word's rank fails the run.
WORDS_PER_LANGUAGE = 2000

# Ordinary words that a query's sentence often holds and that must never be read as codes or
# names: the generator refuses lists that leave one of them out. They are checked, not added.
REQUIRED_WORDS = ("fly", "son", "pay", "far", "je", "wir", "vol", "oder", "oh")

SHORTEST = 2
LONGEST = 4


def header_line(lang):
    return "# wordfreq %s: wordfreq.top_n_list(%r, %d)" % (WORDFREQ_VERSION, lang,
                                                           WORDS_PER_LANGUAGE)


OUTPUT_COMMAND = ("python3 tools/gen_frequent_words.py --lists third_party/wordfreq/%s "
                  "--ucd third_party/unicode/16.0.0 --out core/normalize/frequent_words_table.cpp"
                  % WORDFREQ_VERSION)

# Must match kSpecialLetters of core/normalize/normalize.cpp: letters that decomposition leaves
# alone but that normalize_text folds to plain Latin letters, before decomposition.
SPECIAL_LETTERS = {
    0x00C6: "AE", 0x00D0: "D", 0x00D8: "O", 0x00DE: "Th", 0x00DF: "ss", 0x00E6: "ae",
    0x00F0: "d", 0x00F8: "o", 0x00FE: "th", 0x0110: "D", 0x0111: "d", 0x0141: "L",
    0x0142: "l", 0x0152: "OE", 0x0153: "oe", 0x1E9E: "SS",
}

# The first range of kStrippedMarkRanges (core/normalize/stripped_marks.hpp): the combining
# diacritical marks, the only marks that the decomposition of a Latin-script word leaves.
COMBINING_DIACRITICS = range(0x0300, 0x0370)

ONE_TOKEN = re.compile(r"[a-z]{%d,%d}" % (SHORTEST, LONGEST))


class DataError(Exception):
    """The lists do not fit what the table and its lookup expect."""


# ---------------------------------------------------------------------------------------------
# Normal forms


class UnicodeFacts:
    """What normal_form needs of the Unicode 16.0.0 data."""

    def __init__(self, ucd_dir):
        try:
            self.data = ucd.UnicodeData(ucd_dir)
            core = ucd.read_property_file(ucd_dir, "DerivedCoreProperties.txt")
            self.special_lower = ucd.read_special_casing(ucd_dir, 1)
            exclusions = ucd.composition_exclusions(ucd_dir, self.data)
        except ucd.DataError as e:
            raise DataError(str(e))
        self.alphabetic = core["Alphabetic"]
        # The characters that canonical composition may join to the character before them: the
        # second halves of primary composites, and the Hangul vowels and trailing consonants.
        self.second_halves = set(range(ucd.HANGUL_V_FIRST, ucd.HANGUL_V_LAST + 1))
        self.second_halves.update(range(ucd.HANGUL_T_FIRST, ucd.HANGUL_T_LAST + 1))
        for cp, (is_compat, parts) in self.data.decomposition.items():
            if not is_compat and len(parts) == 2 and cp not in exclusions:
                self.second_halves.add(parts[1])

    def is_alphanumeric(self, cp):
        return cp in self.alphabetic or self.data.category.get(cp, "Cn") in ("Nd", "Nl", "No")

    def lowercase(self, cp):
        if cp in self.special_lower:
            return self.special_lower[cp]
        return [self.data.lower.get(cp, cp)]


def normal_form(word, facts):
    """normalize_text(word) with all steps, or None when it holds a letter or digit outside
    ASCII (such a form is never one token of ASCII letters).

    Exact for what it returns, because it refuses every character for which a shortcut taken
    here could differ from the full steps: after the special letters and the compatibility
    decomposition, a mark outside U+0300..U+036F (those are dropped; which others are is
    stripped_marks.hpp's business) and a character that composition could join to the one
    before it. What is left has nothing to compose, so NFC changes nothing and the remaining
    steps go character by character."""
    decomposed = []
    for ch in word:
        cp = ord(ch)
        if cp < ucd.ASCII_END:
            decomposed.append(cp)
            continue
        if cp in SPECIAL_LETTERS:
            decomposed.extend(ord(c) for c in SPECIAL_LETTERS[cp])
            continue
        for part in ucd.full_decomposition(facts.data, cp, True):
            if part in COMBINING_DIACRITICS:
                continue
            if facts.data.category.get(part, "Cn").startswith("M"):
                raise DataError("%r: U+%04X is a mark that the generator does not decide"
                                % (word, part))
            if part in facts.second_halves:
                raise DataError("%r: U+%04X may compose with what precedes it" % (word, part))
            decomposed.append(part)
    out = []
    for cp in decomposed:
        for lower in facts.lowercase(cp):
            if not facts.is_alphanumeric(lower):
                out.append(" ")
            elif lower >= ucd.ASCII_END:
                return None
            else:
                out.append(chr(lower))
    return " ".join(token for token in "".join(out).split(" ") if token)


def is_table_word(form):
    return form is not None and ONE_TOKEN.fullmatch(form) is not None


# ---------------------------------------------------------------------------------------------
# Source lists


def list_path(lists_dir, lang):
    return os.path.join(lists_dir, "%s.txt" % lang)


def read_list(lists_dir, lang):
    path = list_path(lists_dir, lang)
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        raise DataError("cannot read %s: %s" % (path, e.strerror))
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0] != header_line(lang):
        raise DataError("%s: expected the first line %r" % (path, header_line(lang)))
    words = lines[1:]
    if len(words) != WORDS_PER_LANGUAGE:
        raise DataError("%s: %d words, expected %d" % (path, len(words), WORDS_PER_LANGUAGE))
    for word in words:
        check_word(path, word)
    return words


def check_word(where, word):
    if not word or any(c.isspace() for c in word):
        raise DataError("%s: bad word %r" % (where, word))


def extract(lists_dir):
    try:
        import importlib.metadata
        import wordfreq
    except ImportError:
        raise DataError("--extract needs the wordfreq package (pip install wordfreq==%s in a "
                        "throwaway virtual environment)" % WORDFREQ_VERSION)
    version = importlib.metadata.version("wordfreq")
    if version != WORDFREQ_VERSION:
        raise DataError("wordfreq %s is installed, the lists are of %s"
                        % (version, WORDFREQ_VERSION))
    os.makedirs(lists_dir, exist_ok=True)
    for lang in LANGUAGES:
        words = wordfreq.top_n_list(lang, WORDS_PER_LANGUAGE)
        if len(words) != WORDS_PER_LANGUAGE:
            raise DataError("wordfreq gave %d words for %s" % (len(words), lang))
        for word in words:
            check_word("wordfreq %s" % lang, word)
        with open(list_path(lists_dir, lang), "w", encoding="utf-8", newline="\n") as f:
            f.write(header_line(lang) + "\n")
            f.write("".join(word + "\n" for word in words))


# ---------------------------------------------------------------------------------------------
# The table


def build(lists_dir, ucd_dir):
    facts = UnicodeFacts(ucd_dir)
    per_language = {}
    table = set()
    for lang in LANGUAGES:
        forms = {normal_form(word, facts) for word in read_list(lists_dir, lang)}
        kept = {form for form in forms if is_table_word(form)}
        per_language[lang] = len(kept)
        table |= kept
    missing = [word for word in REQUIRED_WORDS if word not in table]
    if missing:
        raise DataError("required words missing from the table: %s" % ", ".join(missing))
    return sorted(table), per_language


def render(words, per_language):
    counts = ", ".join("%s\xa0%d" % (LANGUAGE_NAMES[lang], per_language[lang])
                       for lang in LANGUAGES)
    lines = [
        "// GENERATED by tools/gen_frequent_words.py -- DO NOT EDIT. wordfreq %s."
        % WORDFREQ_VERSION,
        "// " + OUTPUT_COMMAND,
        "//",
        "// Data only; the lookup and its documentation are in core/normalize/frequent_words.hpp.",
    ] + [line.replace("\xa0", " ") for line in textwrap.wrap(
        "The distinct normal forms of two to four ASCII letters of the words of "
        "wordfreq.top_n_list(lang,\xa0%d) for lang in %s. Forms per language: %s; %d in all, "
        "in byte order." % (WORDS_PER_LANGUAGE, ", ".join(LANGUAGES), counts, len(words)),
        width=100, initial_indent="// ", subsequent_indent="// ")] + [
        "//",
        "// Derived from the word lists of wordfreq %s (Robyn Speer), whose data is licensed"
        % WORDFREQ_VERSION,
        "// CC BY-SA 4.0 (https://creativecommons.org/licenses/by-sa/4.0/); this table is under",
        "// the same licence. Sources and attribution: third_party/wordfreq/README.md.",
        "",
        '#include "core/normalize/frequent_words.hpp"',
        "",
        "namespace vk::detail {",
        "",
        "static_assert(kFrequentWordCount == %d);" % len(words),
        "static_assert(kShortestFrequentWord == %d && kLongestFrequentWord == %d);"
        % (SHORTEST, LONGEST),
        "",
        "constinit const std::array<std::string_view, kFrequentWordCount> kFrequentWords = {",
        ucd.wrap(['"%s"' % word for word in words]),
        "};",
        "",
        "}  // namespace vk::detail",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lists", required=True, help="folder of the source lists")
    parser.add_argument("--ucd", help="folder of the Unicode 16.0.0 data files")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out", help="the C++ file to write")
    group.add_argument("--check", help="the C++ file that must match the lists")
    group.add_argument("--extract", action="store_true",
                       help="write the source lists from the installed wordfreq")
    args = parser.parse_args(argv)
    if not args.extract and not args.ucd:
        parser.error("--out and --check need --ucd")

    try:
        if args.extract:
            extract(args.lists)
            return 0
        text = render(*build(args.lists, args.ucd))
    except DataError as e:
        print("gen_frequent_words: refusing the data: %s" % e, file=sys.stderr)
        return 2

    if args.out:
        with open(args.out, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        return 0
    try:
        with open(args.check, encoding="utf-8", newline="") as f:
            current = f.read()
    except OSError:
        current = None
    if current != text:
        print("gen_frequent_words: %s differs from the word lists; regenerate it with: %s"
              % (args.check, OUTPUT_COMMAND), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
