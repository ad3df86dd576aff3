"""normalize against the pure-Python chain a caller would otherwise write.

Prints ns per call and MB/s (UTF-8 input bytes) for velkorin.normalize and for the chain
NFKD -> drop combining marks -> lower() -> punctuation regex -> split/join, on the same texts,
plus the speed ratio. Corpora: mixed scripts (ASCII names, accented Latin, Cyrillic, Greek, CJK;
short and long texts) and ASCII only. Fixed seed; best of several rounds.

    python benchmarks/normalize_bench.py [--rounds 7] [--texts 4000]
"""
import argparse
import random
import re
import time
import unicodedata

import velkorin

ASCII_WORDS = ["John", "Smith", "Acme", "Corp.", "Inc", "New", "York", "St.", "Louis", "O'Brien",
               "&", "Sons", "Ltd.", "Main", "Street", "42nd", "Avenue", "Springfield", "IL",
               "U.S.A.", "Dr.", "Jane", "Doe", "Co-op", "Bank", "of", "America", "(HQ)"]
LATIN_WORDS = ["François", "Müller", "São", "Paulo", "Łódź", "Kraków", "Zürich", "Ærøskøbing",
               "Straße", "Málaga", "Čeština", "Ångström", "Œuvre", "Ñandú", "Reykjavík",
               "İstanbul", "Crème-Brûlée", "Garçon", "Dvořák", "Göteborg"]
CYRILLIC_WORDS = ["Москва", "Санкт-Петербург", "Новосибирск", "улица", "Ленина", "дом", "Київ",
                  "Ёлка", "Щёлково", "Беларусь"]
GREEK_WORDS = ["Αθήνα", "Θεσσαλονίκη", "ΟΔΟΣ", "Ἀριστοτέλης", "Πάτρα", "οδός", "Ηράκλειο"]
CJK_WORDS = ["東京都", "北京市", "大阪府", "上海", "서울특별시", "香港", "株式会社", "ＡＢＣ", "①"]


def make_text(rng, scripts, long_text):
    words = []
    count = rng.randint(25, 60) if long_text else rng.randint(1, 4)
    for _ in range(count):
        words.append(rng.choice(rng.choice(scripts)))
    sep = rng.choice([" ", "  ", ", ", " - "])
    return sep.join(words)


def make_corpus(rng, scripts, n):
    # About one text in ten is long (a sentence or paragraph), the rest short names.
    return [make_text(rng, scripts, rng.random() < 0.1) for _ in range(n)]


_NOT_WORD = re.compile(r"[^\w\s]|_")


def python_normalize(text):
    text = unicodedata.normalize("NFKD", text)
    text = "".join(c for c in text if not unicodedata.combining(c))
    text = text.lower()
    text = _NOT_WORD.sub(" ", text)
    return " ".join(text.split())


def best_ns(fn, corpus, rounds):
    best = None
    for _ in range(rounds):
        start = time.perf_counter_ns()
        for text in corpus:
            fn(text)
        elapsed = time.perf_counter_ns() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def measure(name, corpus, rounds):
    size = sum(len(t.encode("utf-8")) for t in corpus)
    rows = []
    for label, fn in (("velkorin.normalize", velkorin.normalize), ("pure Python chain", python_normalize)):
        ns = best_ns(fn, corpus, rounds)
        rows.append((label, ns / len(corpus), size / (ns / 1e9) / 1e6))
    print(f"{name}: {len(corpus)} texts, {size / len(corpus):.1f} bytes on average")
    for label, per_call, mbps in rows:
        print(f"  {label:20} {per_call:9.0f} ns/call {mbps:8.1f} MB/s")
    ratio = rows[1][1] / rows[0][1]
    print(f"  ratio (Python / velkorin): {ratio:.1f}x")
    return ratio


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--texts", type=int, default=4000)
    args = parser.parse_args()
    rng = random.Random(20261214)
    mixed = make_corpus(rng, [ASCII_WORDS, LATIN_WORDS, CYRILLIC_WORDS, GREEK_WORDS, CJK_WORDS],
                        args.texts)
    ascii_only = make_corpus(rng, [ASCII_WORDS], args.texts)
    mixed_ratio = measure("mixed scripts", mixed, args.rounds)
    ascii_ratio = measure("ASCII only", ascii_only, args.rounds)
    print(f"aims: mixed >= 5x ({'met' if mixed_ratio >= 5 else 'missed'}), "
          f"ASCII >= 10x ({'met' if ascii_ratio >= 10 else 'missed'})")


if __name__ == "__main__":
    main()
