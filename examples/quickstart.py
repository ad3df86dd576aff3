"""Quick start: the normal form under which velkorin compares text."""
import velkorin

for text in ["Straße", "Ærøskøbing", "  O'Brien & Sons, Ltd. ", "ＡＢＣ ①", "İstanbul", "ΟΔΟΣ"]:
    print(f"{text!r:30} -> {velkorin.normalize(text)!r}")
