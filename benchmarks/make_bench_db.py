#!/usr/bin/env python3
"""Generates the benchmark database: a SQLite file of three related tables, 1,023,000 rows in all.

    python benchmarks/make_bench_db.py build/bench-data/bench.db [--csv build/bench-data/customers.csv]

Every run with the same --seed and --customers writes the same rows (random.Random(seed); the
file bytes may differ between SQLite versions, the contents do not). The data is made up: names
and places are drawn from syllables, so the file is free to share and nothing is downloaded.

Tables (a few thousand to a million distinct values per column):

  cities     3,000 rows    city_id INTEGER PRIMARY KEY, name TEXT, country_code TEXT,
                           population INTEGER
  companies  20,000 rows   company_id INTEGER PRIMARY KEY, name TEXT, industry TEXT,
                           country_code TEXT, city_id INTEGER REFERENCES cities
  customers  1,000,000     customer_id INTEGER PRIMARY KEY, full_name TEXT (~960,000 distinct),
                           email TEXT (unique), city TEXT (3,000), country_code TEXT (60),
                           segment TEXT (5, and some NULL or blank), signup_date TEXT (3,653
                           days), lifetime_value REAL (~630,000 distinct, two decimals),
                           company_id INTEGER REFERENCES companies (20,000)

--csv also writes the customers table as a CSV file (header record, comma, minimal quoting;
NULL as an empty field), the input of the CSV source benchmark. Later work profiles and builds
catalogs over the same database: import this module's `generate(path, ...)` or run the script.
"""
import argparse
import csv
import datetime
import os
import random
import sqlite3
import sys

SEED = 20261214
CUSTOMERS = 1_000_000
CITIES = 3_000
COMPANIES = 20_000
COUNTRIES = 60

ONSETS = ["b", "br", "c", "ch", "d", "f", "g", "gr", "h", "j", "k", "l", "m", "n", "p", "r",
          "s", "sh", "st", "t", "tr", "v", "w", "z"]
VOWELS = ["a", "e", "i", "o", "u", "ai", "ea", "ie", "ou", "y"]
CODAS = ["", "", "", "n", "r", "l", "s", "th", "m", "nd", "rt", "ck"]
CITY_SUFFIXES = ["", "", " City", "ville", "burg", " Springs", "ton", "field", " Harbor", "ford"]
COMPANY_SUFFIXES = ["Inc", "LLC", "Ltd", "GmbH", "Group", "Holdings", "Co", "Partners"]
INDUSTRIES = ["Retail", "Banking", "Insurance", "Logistics", "Energy", "Healthcare", "Software",
              "Manufacturing", "Telecom", "Media", "Agriculture", "Construction"]
SEGMENTS = ["Consumer", "Small Business", "Enterprise", "Public Sector", "Education"]


def word(rng, syllables):
    return "".join(rng.choice(ONSETS) + rng.choice(VOWELS) + rng.choice(CODAS)
                   for _ in range(syllables)).capitalize()


def distinct_words(rng, count, lo, hi):
    seen, out = set(), []
    while len(out) < count:
        w = word(rng, rng.randint(lo, hi))
        if w not in seen:
            seen.add(w)
            out.append(w)
    return out


def generate(path, csv_path=None, customers=CUSTOMERS, seed=SEED):
    """Writes the database to `path` (replacing it) and, when given, the customers CSV."""
    rng = random.Random(seed)
    countries = [a + b for a, b in zip(
        rng.sample([chr(c) for c in range(65, 91)] * 3, COUNTRIES),
        rng.sample([chr(c) for c in range(65, 91)] * 3, COUNTRIES))]
    first_names = distinct_words(rng, 2_000, 1, 3)
    last_names = distinct_words(rng, 6_000, 2, 3)
    city_names = [w + rng.choice(CITY_SUFFIXES) for w in distinct_words(rng, CITIES, 2, 3)]
    company_words = distinct_words(rng, COMPANIES, 1, 3)

    for p in (path, path + "-wal", path + "-shm"):
        if os.path.exists(p):
            os.remove(p)
    db = sqlite3.connect(path)
    db.executescript("""
        PRAGMA journal_mode=OFF;
        PRAGMA synchronous=OFF;
        CREATE TABLE cities (city_id INTEGER PRIMARY KEY, name TEXT, country_code TEXT,
                             population INTEGER);
        CREATE TABLE companies (company_id INTEGER PRIMARY KEY, name TEXT, industry TEXT,
                                country_code TEXT, city_id INTEGER REFERENCES cities (city_id));
        CREATE TABLE customers (customer_id INTEGER PRIMARY KEY, full_name TEXT, email TEXT,
                                city TEXT, country_code TEXT, segment TEXT, signup_date TEXT,
                                lifetime_value REAL,
                                company_id INTEGER REFERENCES companies (company_id));
    """)
    city_country = [rng.choice(countries) for _ in range(CITIES)]
    db.executemany("INSERT INTO cities VALUES (?, ?, ?, ?)",
                   [(i + 1, city_names[i], city_country[i], int(rng.paretovariate(1.2) * 5000))
                    for i in range(CITIES)])
    db.executemany("INSERT INTO companies VALUES (?, ?, ?, ?, ?)",
                   [(i + 1, f"{company_words[i]} {rng.choice(COMPANY_SUFFIXES)}",
                     rng.choice(INDUSTRIES), rng.choice(countries), rng.randint(1, CITIES))
                    for i in range(COMPANIES)])

    start = datetime.date(2015, 1, 1)
    days = [(start + datetime.timedelta(days=d)).isoformat() for d in range(3653)]
    # Skewed choices, as real data is: a few cities and companies hold many customers.
    city_weights = [1.0 / (i + 1) ** 0.8 for i in range(CITIES)]
    company_weights = [1.0 / (i + 1) ** 0.6 for i in range(COMPANIES)]
    segment_pool = SEGMENTS * 19 + [None, "", "  "] * 1 + ["Consumer"] * 40
    rows = []
    city_ids = rng.choices(range(CITIES), city_weights, k=customers)
    company_ids = rng.choices(range(1, COMPANIES + 1), company_weights, k=customers)
    for i in range(customers):
        first, last = rng.choice(first_names), rng.choice(last_names)
        c = city_ids[i]
        rows.append((i + 1, f"{first} {last}", f"{first.lower()}.{last.lower()}.{i}@example.com",
                     city_names[c], city_country[c], rng.choice(segment_pool),
                     rng.choice(days), round(rng.uniform(0, 10_000), 2), company_ids[i]))
    db.executemany("INSERT INTO customers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
    db.commit()
    db.close()

    if csv_path:
        with open(csv_path, "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(["customer_id", "full_name", "email", "city", "country_code", "segment",
                        "signup_date", "lifetime_value", "company_id"])
            w.writerows(("" if v is None else v for v in row) for row in rows)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("path", help="the SQLite file to write (replaced)")
    parser.add_argument("--csv", help="also write the customers table as this CSV file")
    parser.add_argument("--customers", type=int, default=CUSTOMERS)
    parser.add_argument("--seed", type=int, default=SEED)
    args = parser.parse_args(argv)
    os.makedirs(os.path.dirname(os.path.abspath(args.path)), exist_ok=True)
    generate(args.path, args.csv, args.customers, args.seed)


if __name__ == "__main__":
    main(sys.argv[1:])
