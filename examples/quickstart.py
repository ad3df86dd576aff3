"""Quick start: resolve misspelt, aliased, reordered and unknown country names.

The resolver is built from examples/data/countries.csv: one row per country, its ISO 3166
codes and common other names as aliases separated by "|".
"""
import pathlib

import velkorin

DATA = pathlib.Path(__file__).with_name("data") / "countries.csv"

print("The normal form under which text is compared:")
for text in ["Straße", "  O'Brien & Sons, Ltd. ", "ＡＢＣ ①", "Ελλάδα"]:
    print(f"  {text!r:28} -> {velkorin.normalize(text)!r}")

resolver = velkorin.EntityResolver.from_csv(DATA, "name", aliases_column="aliases")
print(f"\n{resolver.len()} countries loaded from {DATA.name}\n")

queries = [
    "Germny",            # one letter missing
    "Swizterland",       # two letters swapped
    "Deutschland",       # an alias
    "usa",               # a code, any case
    "Korea South",       # words reordered ...
    "Emirates Arab United",
    "Korea",             # two countries fit equally well: reported as ambiguous
    "Austrlia",          # a typo close to two names
    "Sao Tome",          # not in the list: the resolver abstains
    "Atlantis",
]
for query in queries:
    response = resolver.resolve_response(query, top_n=3)
    if not response["candidates"]:
        print(f"{query!r:24} -> no answer")
        continue
    best = response["candidates"][0]
    via = f" (alias {best['matched_alias']!r})" if "matched_alias" in best else ""
    note = ""
    if response["ambiguous"]:
        note = f"  ambiguous with {response['ambiguity']['runner_up_candidate']!r}"
    print(f"{query!r:24} -> {best['name']}{via}  score {best['raw_score']:.2f}, "
          f"confidence {best['confidence']:.2f}{note}")
