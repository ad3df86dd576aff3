#!/usr/bin/env python3
"""Generates the Unicode tables of core/unicode/ from the Unicode Character Database.

    python3 tools/gen_unicode_tables.py --ucd third_party/unicode/16.0.0 --out core/unicode
    python3 tools/gen_unicode_tables.py --ucd third_party/unicode/16.0.0 --check core/unicode

--out writes the generated files; --check regenerates them in memory and exits with status 1,
naming each file that differs, when the committed files are not exactly what the data gives.

Reads UnicodeData.txt, PropList.txt, DerivedCoreProperties.txt, SpecialCasing.txt,
CompositionExclusions.txt and DerivedNormalizationProps.txt, all of version 16.0.0. Standard
library only. The layout it writes is the one core/unicode/tables.hpp documents; the generator
refuses (exit status 2) data that does not fit that layout instead of writing a truncated table.
"""

import argparse
import os
import sys

UNICODE_VERSION = "16.0.0"
MAX_CODE_POINT = 0x10FFFF
CODE_POINT_COUNT = MAX_CODE_POINT + 1

# Must match core/unicode/tables.hpp.
BLOCK_SHIFT = 7
BLOCK_SIZE = 1 << BLOCK_SHIFT
FLAG_WHITE_SPACE = 1 << 0
FLAG_ALPHABETIC = 1 << 1
FLAG_NUMERIC = 1 << 2
FLAG_CASED = 1 << 3
FLAG_CASE_IGNORABLE = 1 << 4
FLAG_DECOMPOSES = 1 << 5
FLAG_COMPOSES_AS_SECOND = 1 << 6
FLAG_SPECIAL_LOWERCASE = 1 << 7
NORMALIZE_STABLE = 1 << 0
CASE_UPPERCASE = 1 << 0

# The C++ fast paths rely on these: no code point below FIRST_NON_STARTER has a non-zero
# canonical combining class, and no ASCII character decomposes or composes as a second half.
FIRST_NON_STARTER = 0x300
ASCII_END = 0x80

# Hangul syllables are decomposed and composed in code (Unicode 16.0, section 3.12).
HANGUL_FIRST = 0xAC00
HANGUL_LAST = 0xD7A3
HANGUL_V_FIRST = 0x1161
HANGUL_V_LAST = 0x1175
HANGUL_T_FIRST = 0x11A8
HANGUL_T_LAST = 0x11C2

CAPITAL_SIGMA = 0x03A3

OUTPUT_FILE = "tables.cpp"
COMMAND = ("python3 tools/gen_unicode_tables.py --ucd third_party/unicode/16.0.0 "
           "--out core/unicode")


class DataError(Exception):
    """The data does not fit the format the C++ side reads."""


# ---------------------------------------------------------------------------------------------
# Reading the database


def read_lines(ucd, name, check_version=True):
    path = os.path.join(ucd, name)
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if check_version:
        expected = "# %s-%s.txt" % (name[:-4], UNICODE_VERSION)
        if not lines or lines[0].strip() != expected:
            raise DataError("%s: expected the first line %r" % (name, expected))
    return lines


def parse_range(text):
    text = text.strip()
    if ".." in text:
        first, last = text.split("..")
        return int(first, 16), int(last, 16)
    cp = int(text, 16)
    return cp, cp


def read_property_file(ucd, name):
    """Maps each property name of a `range ; property` file to its set of code points."""
    props = {}
    for line in read_lines(ucd, name):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = [f.strip() for f in line.split(";")]
        first, last = parse_range(fields[0])
        props.setdefault(fields[1], set()).update(range(first, last + 1))
    return props


class UnicodeData:
    def __init__(self, ucd):
        self.category = {}      # cp -> General_Category
        self.ccc = {}           # cp -> canonical combining class, where non-zero
        self.decomposition = {}  # cp -> (is_compat, [cps])
        self.lower = {}         # cp -> simple lowercase mapping, where it differs
        self.upper = {}         # cp -> simple uppercase mapping, where it differs
        range_first = None
        for line in read_lines(ucd, "UnicodeData.txt", check_version=False):
            if not line:
                continue
            fields = line.split(";")
            if len(fields) != 15:
                raise DataError("UnicodeData.txt: bad line %r" % line)
            cp = int(fields[0], 16)
            name, category = fields[1], fields[2]
            if name.endswith(", First>"):
                range_first = cp
                continue
            if name.endswith(", Last>"):
                if range_first is None:
                    raise DataError("UnicodeData.txt: range end without start at %04X" % cp)
                for c in range(range_first, cp + 1):
                    self.category[c] = category
                range_first = None
                continue
            self.category[cp] = category
            if int(fields[3]):
                self.ccc[cp] = int(fields[3])
            if fields[5]:
                parts = fields[5].split()
                is_compat = parts[0].startswith("<")
                if is_compat:
                    parts = parts[1:]
                self.decomposition[cp] = (is_compat, [int(p, 16) for p in parts])
            if fields[12]:
                self.upper[cp] = int(fields[12], 16)
            if fields[13]:
                self.lower[cp] = int(fields[13], 16)


def read_special_casing(ucd, field):
    """The unconditional full mappings of SpecialCasing.txt: field 1 lowercase, 3 uppercase."""
    result = {}
    for line in read_lines(ucd, "SpecialCasing.txt"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = [f.strip() for f in line.split(";")]
        if len(fields) > 4 and fields[4]:
            continue  # conditional (language or context); Final_Sigma is handled in code
        result[int(fields[0], 16)] = [int(p, 16) for p in fields[field].split()]
    return result


# ---------------------------------------------------------------------------------------------
# Deriving the tables


def full_decomposition(data, cp, compat):
    entry = data.decomposition.get(cp)
    if entry is None or (entry[0] and not compat):
        return [cp]
    result = []
    for part in entry[1]:
        result.extend(full_decomposition(data, part, compat))
    return result


def composition_exclusions(ucd, data):
    """Full_Composition_Exclusion, cross-checked against its definition."""
    derived = read_property_file(ucd, "DerivedNormalizationProps.txt")["Full_Composition_Exclusion"]
    listed = set()
    for line in read_lines(ucd, "CompositionExclusions.txt"):
        line = line.split("#", 1)[0].strip()
        if line:
            first, last = parse_range(line)
            listed.update(range(first, last + 1))
    # Singletons and decompositions that start with a non-starter never compose.
    for cp, (is_compat, parts) in data.decomposition.items():
        if is_compat:
            continue
        if len(parts) == 1 or data.ccc.get(cp, 0) or data.ccc.get(parts[0], 0):
            listed.add(cp)
    if listed != derived:
        raise DataError("Full_Composition_Exclusion differs from CompositionExclusions.txt "
                        "plus singletons and non-starter decompositions")
    return derived


def build(ucd):
    data = UnicodeData(ucd)
    props = read_property_file(ucd, "PropList.txt")
    core = read_property_file(ucd, "DerivedCoreProperties.txt")
    special_lower = read_special_casing(ucd, 1)
    special_upper = read_special_casing(ucd, 3)
    exclusions = composition_exclusions(ucd, data)

    for cp in data.decomposition:
        if HANGUL_FIRST <= cp <= HANGUL_LAST:
            raise DataError("U+%04X: Hangul syllables must not have listed decompositions" % cp)

    for cp, ccc in data.ccc.items():
        if cp < FIRST_NON_STARTER:
            raise DataError("U+%04X: non-zero combining class below U+%04X"
                            % (cp, FIRST_NON_STARTER))
    for cp in data.decomposition:
        if cp < ASCII_END:
            raise DataError("U+%04X: an ASCII character must not decompose" % cp)

    # Decompositions: full canonical and, where it differs, full compatibility form.
    decompositions = []
    decomposition_data = []
    for cp in sorted(data.decomposition):
        canonical = full_decomposition(data, cp, compat=False)
        compat = full_decomposition(data, cp, compat=True)
        if canonical == [cp]:
            canonical = []
        if compat == canonical:
            compat = []
        entry = [cp]
        for seq in (canonical, compat):
            if len(seq) > 255:
                raise DataError("U+%04X: decomposition longer than 255" % cp)
            entry += [len(decomposition_data), len(seq)]
            decomposition_data.extend(seq)
        decompositions.append(entry)
    if len(decomposition_data) > 0xFFFF:
        raise DataError("decomposition data exceeds 16-bit offsets")
    # decomposition_starts[b]: the first entry of block b (code points b << BLOCK_SHIFT and up);
    # one more element closes the last block.
    decomposition_starts = []
    k = 0
    for b in range((decompositions[-1][0] >> BLOCK_SHIFT) + 2):
        while k < len(decompositions) and decompositions[k][0] >> BLOCK_SHIFT < b:
            k += 1
        decomposition_starts.append(k)
    if len(decompositions) > 0xFFFF:
        raise DataError("more decompositions than 16-bit block starts can index")

    # Primary composites: canonical pairs that are not excluded.
    compositions = []
    second_elements = set()
    for cp, (is_compat, parts) in sorted(data.decomposition.items()):
        if is_compat or cp in exclusions:
            continue
        if len(parts) != 2:
            raise DataError("U+%04X: a primary composite must decompose into a pair" % cp)
        compositions.append((parts[0], parts[1], cp))
        second_elements.add(parts[1])
    compositions.sort()
    if any(cp < ASCII_END for cp in second_elements):
        raise DataError("an ASCII character must not compose as a second half")

    # Full lowercase: simple mapping overridden by the unconditional special mappings.
    special_entries = []
    special_data = []
    lower_delta = {}
    for cp, lower in data.lower.items():
        lower_delta[cp] = lower - cp
    for cp, seq in sorted(special_lower.items()):
        if len(seq) == 1:
            if seq[0] == cp:
                lower_delta.pop(cp, None)
            else:
                lower_delta[cp] = seq[0] - cp
            continue
        lower_delta.pop(cp, None)
        if len(seq) > 255:
            raise DataError("U+%04X: lowercase mapping longer than 255" % cp)
        special_entries.append((cp, len(special_data), len(seq)))
        special_data.extend(seq)
    special_set = {e[0] for e in special_entries}

    # Full uppercase: every code point whose mapping is not itself, the simple mapping
    # overridden by the unconditional special mappings.
    upper_map = {cp: [upper] for cp, upper in data.upper.items()}
    upper_map.update(special_upper)
    uppercase_entries = []
    uppercase_data = []
    for cp, seq in sorted(upper_map.items()):
        if seq == [cp]:
            continue
        if len(seq) > 255:
            raise DataError("U+%04X: uppercase mapping longer than 255" % cp)
        uppercase_entries.append((cp, len(uppercase_data), len(seq)))
        uppercase_data.extend(seq)
    if len(uppercase_data) > 0xFFFF:
        raise DataError("uppercase data exceeds 16-bit offsets")

    numeric_categories = {"Nd", "Nl", "No"}
    white_space = props["White_Space"]
    alphabetic = core["Alphabetic"]
    cased = core["Cased"]
    uppercase = core["Uppercase"]
    case_ignorable = core["Case_Ignorable"]

    def is_alphanumeric(cp):
        return cp in alphabetic or data.category.get(cp) in numeric_categories

    def is_stable(cp):
        """Whether normalize_text may copy the character through: see tables.hpp."""
        if data.category.get(cp) in ("Mn", "Me") or data.ccc.get(cp, 0) != 0:
            return False
        if cp in data.decomposition or cp in second_elements:
            return False
        if HANGUL_V_FIRST <= cp <= HANGUL_V_LAST or HANGUL_T_FIRST <= cp <= HANGUL_T_LAST:
            return False
        if cp == CAPITAL_SIGMA or cp in special_set:
            return False
        lower = cp + lower_delta.get(cp, 0)
        return all(is_alphanumeric(c) and c not in white_space for c in (cp, lower))

    records = {(0, 0, 0, 0, 0): 0}
    record_list = [(0, 0, 0, 0, 0)]
    values = [0] * CODE_POINT_COUNT
    for cp in range(CODE_POINT_COUNT):
        flags = 0
        if cp in white_space:
            flags |= FLAG_WHITE_SPACE
        if cp in alphabetic:
            flags |= FLAG_ALPHABETIC
        if data.category.get(cp) in numeric_categories:
            flags |= FLAG_NUMERIC
        if cp in cased:
            flags |= FLAG_CASED
        if cp in case_ignorable:
            flags |= FLAG_CASE_IGNORABLE
        if cp in data.decomposition:
            flags |= FLAG_DECOMPOSES
        if cp in second_elements:
            flags |= FLAG_COMPOSES_AS_SECOND
        if cp in special_set:
            flags |= FLAG_SPECIAL_LOWERCASE
        delta = lower_delta.get(cp, 0)
        if not -(1 << 31) <= delta < (1 << 31):
            raise DataError("U+%04X: lowercase delta does not fit 32 bits" % cp)
        normalize_flags = NORMALIZE_STABLE if is_stable(cp) else 0
        case_flags = CASE_UPPERCASE if cp in uppercase else 0
        record = (delta, data.ccc.get(cp, 0), flags, normalize_flags, case_flags)
        index = records.get(record)
        if index is None:
            index = len(record_list)
            records[record] = index
            record_list.append(record)
        values[cp] = index
    if len(record_list) > 0xFFFF:
        raise DataError("more than 65535 distinct character records")

    # Two-level lookup: stage 1 maps cp >> BLOCK_SHIFT to a block of stage 2.
    blocks = {}
    block_list = []
    stage1 = []
    for start in range(0, CODE_POINT_COUNT, BLOCK_SIZE):
        block = tuple(values[start:start + BLOCK_SIZE])
        index = blocks.get(block)
        if index is None:
            index = len(block_list)
            blocks[block] = index
            block_list.append(block)
        stage1.append(index)
    if len(block_list) > 0xFFFF:
        raise DataError("more than 65535 distinct blocks")

    return {
        "records": record_list,
        "stage1": stage1,
        "stage2": [v for block in block_list for v in block],
        "decompositions": decompositions,
        "decomposition_data": decomposition_data,
        "decomposition_starts": decomposition_starts,
        "compositions": compositions,
        "special_entries": special_entries,
        "special_data": special_data,
        "uppercase_entries": uppercase_entries,
        "uppercase_data": uppercase_data,
    }


# ---------------------------------------------------------------------------------------------
# Writing


def wrap(items, indent="    ", width=100):
    lines = []
    line = indent
    for item in items:
        piece = item + ","
        if len(line) + len(piece) + 1 > width and line.strip():
            lines.append(line.rstrip())
            line = indent
        line += piece + " "
    if line.strip():
        lines.append(line.rstrip())
    return "\n".join(lines)


def render(tables):
    records = tables["records"]
    stage1 = tables["stage1"]
    stage2 = tables["stage2"]
    stage2_type = "std::uint8_t" if len(records) <= 0x100 else "std::uint16_t"
    stage1_type = "std::uint8_t" if len(stage2) // BLOCK_SIZE <= 0x100 else "std::uint16_t"
    out = []
    emit = out.append
    emit("// GENERATED by tools/gen_unicode_tables.py -- DO NOT EDIT. Unicode %s."
         % UNICODE_VERSION)
    emit("// " + COMMAND)
    emit("//")
    emit("// Data only; the layout and the lookups are in core/unicode/tables.hpp.")
    emit("// %d records, %d stage-1 entries, %d stage-2 blocks of %d, %d decompositions"
         % (len(records), len(stage1), len(stage2) // BLOCK_SIZE, BLOCK_SIZE,
            len(tables["decompositions"])))
    emit("// (%d code points of data), %d composition pairs, %d multi-character lowercase mappings,"
         % (len(tables["decomposition_data"]), len(tables["compositions"]),
            len(tables["special_entries"])))
    emit("// %d uppercase mappings (%d code points of data)."
         % (len(tables["uppercase_entries"]), len(tables["uppercase_data"])))
    emit("")
    emit('#include "core/unicode/tables.hpp"')
    emit("")
    emit("namespace vk::unicode::detail {")
    emit("")
    emit("static_assert(kBlockShift == %d);" % BLOCK_SHIFT)
    emit("static_assert(std::is_same_v<Stage1Entry, %s>);" % stage1_type)
    emit("static_assert(std::is_same_v<Stage2Entry, %s>);" % stage2_type)
    emit("static_assert(kWhiteSpace == %d && kAlphabetic == %d && kNumeric == %d && kCased == %d);"
         % (FLAG_WHITE_SPACE, FLAG_ALPHABETIC, FLAG_NUMERIC, FLAG_CASED))
    emit("static_assert(kCaseIgnorable == %d && kDecomposes == %d && kComposesAsSecond == %d &&"
         % (FLAG_CASE_IGNORABLE, FLAG_DECOMPOSES, FLAG_COMPOSES_AS_SECOND))
    emit("              kSpecialLowercase == %d);" % FLAG_SPECIAL_LOWERCASE)
    emit("static_assert(kStable == %d);" % NORMALIZE_STABLE)
    emit("static_assert(kUppercase == %d);" % CASE_UPPERCASE)
    emit("")
    emit("// {lowercase delta, canonical combining class, flags, normalize flags, case flags}")
    emit("const CharRecord kRecords[%d] = {" % len(records))
    emit(wrap("{%d, %d, 0x%02X, %d, %d}" % r for r in records))
    emit("};")
    emit("")
    emit("const Stage1Entry kStage1[%d] = {" % len(stage1))
    emit(wrap(str(v) for v in stage1))
    emit("};")
    emit("")
    emit("const Stage2Entry kStage2[%d] = {" % len(stage2))
    emit(wrap(str(v) for v in stage2))
    emit("};")
    emit("")
    emit("// {code point, canonical offset, canonical length, compatibility offset, "
         "compatibility length}")
    emit("const DecompositionEntry kDecompositions[%d] = {" % len(tables["decompositions"]))
    emit(wrap("{0x%04X, %d, %d, %d, %d}" % tuple(e) for e in tables["decompositions"]))
    emit("};")
    emit("const std::size_t kDecompositionCount = %d;" % len(tables["decompositions"]))
    emit("")
    emit("// The first entry of each block of %d code points, and the end of the last block"
         % BLOCK_SIZE)
    emit("const std::uint16_t kDecompositionBlockStarts[%d] = {"
         % len(tables["decomposition_starts"]))
    emit(wrap(str(v) for v in tables["decomposition_starts"]))
    emit("};")
    emit("const std::size_t kDecompositionBlockCount = %d;"
         % (len(tables["decomposition_starts"]) - 1))
    emit("")
    emit("const char32_t kDecompositionData[%d] = {" % len(tables["decomposition_data"]))
    emit(wrap("0x%04X" % v for v in tables["decomposition_data"]))
    emit("};")
    emit("")
    emit("// {first, second, composite}, sorted by (first, second)")
    emit("const Composition kCompositions[%d] = {" % len(tables["compositions"]))
    emit(wrap("{0x%04X, 0x%04X, 0x%04X}" % c for c in tables["compositions"]))
    emit("};")
    emit("const std::size_t kCompositionCount = %d;" % len(tables["compositions"]))
    emit("")
    for struct, prefix, entries, data in (
            ("SpecialLowercase", "kSpecialLowercase", "special_entries", "special_data"),
            ("CaseMapping", "kUppercase", "uppercase_entries", "uppercase_data")):
        emit("// {code point, offset, length}, sorted by code point")
        emit("const %s %sEntries[%d] = {" % (struct, prefix, len(tables[entries])))
        emit(wrap("{0x%04X, %d, %d}" % e for e in tables[entries]))
        emit("};")
        emit("const std::size_t %sCount = %d;" % (prefix, len(tables[entries])))
        emit("")
        emit("const char32_t %sData[%d] = {" % (prefix, len(tables[data])))
        emit(wrap("0x%04X" % v for v in tables[data]))
        emit("};")
        emit("")
    emit("}  // namespace vk::unicode::detail")
    return "\n".join(out) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", required=True, help="folder of the Unicode 16.0.0 data files")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out", help="folder to write the generated files into")
    group.add_argument("--check", help="folder whose generated files must match the data")
    args = parser.parse_args(argv)

    try:
        files = {OUTPUT_FILE: render(build(args.ucd))}
    except DataError as e:
        print("gen_unicode_tables: refusing the data: %s" % e, file=sys.stderr)
        return 2

    if args.out:
        for name, text in files.items():
            with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
        return 0

    differ = []
    for name, text in files.items():
        path = os.path.join(args.check, name)
        try:
            with open(path, encoding="utf-8", newline="") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            differ.append(path)
    for path in differ:
        print("gen_unicode_tables: %s differs from the Unicode data; regenerate it with: %s"
              % (path, COMMAND), file=sys.stderr)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
