#!/usr/bin/env bash
# pvn-report --format csv and --format json against the text report of the
# same screen: every report line has one record with the same name (cut to
# the line's 26 columns), objective and figures (to the line's decimals, NA
# as empty / null); the CSV and the JSON hold the same values; both are
# UTF-8. Options of the whole program come after the report's name here.
# Usage: report_formats.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without python3.
set -u
build=${1:?build dir}
if ! command -v python3 >/dev/null 2>&1; then
    echo "report_formats: python3 not found; skipped"
    exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bin/pvndb" sample --out "$tmp" --funds 600 --families 40 --seed 5 >/dev/null || exit 1
exec python3 - "$build/bin/pvn-report" "$tmp" <<'EOF'
import csv, io, json, subprocess, sys

tool, db = sys.argv[1], sys.argv[2]
failures = []
checked = 0

def run(args):
    p = subprocess.run([tool] + args + ["--db", db], capture_output=True)
    if p.returncode != 0:
        raise SystemExit(f"{args}: status {p.returncode}: {p.stderr.decode(errors='replace')}")
    return p.stdout.decode("utf-8")  # strict: the output must be UTF-8

def cut(line, widths):
    out, at = [], 0
    for w in widths:
        out.append(line[at:at + w])
        at += w
    return out

def same_figure(shown, value, decimals, where):
    shown = shown.strip().replace(",", "")
    if shown == "NA":
        if value is not None:
            failures.append(f"{where}: text NA, record {value}")
        return
    if value is None or abs(float(shown) - value) > 0.5 * 10 ** -decimals + 1e-6:
        failures.append(f"{where}: text {shown}, record {value}")

# (arguments, record columns, (width, decimals) of each figure after the name part)
FUND = ["fund", "qualifier", "family", "objective", "yield", "ret1", "ret3", "ret5", "ret10",
        "load", "expenses"]
FAMILY = ["family", "funds", "assets", "load", "expenses", "min_investment", "ret5"]
cases = [
    (["funds"], FUND),
    (["funds", "--objective", "G", "--objective", "MB", "--sort", "load"], FUND),
    (["risk", "--age", "35", "--horizon", "20", "--choice", "4", "--include-sector"], FUND),
    (["families", "--offers", "none", "--sort", "assets"], FAMILY),
]
for args, columns in cases:
    text = run(args).split("\n")[:-1]
    records = json.loads(run(args + ["--format", "json"]))
    table = list(csv.reader(io.StringIO(run(args + ["--format", "csv"]), newline="")))
    if table[0] != columns:
        failures.append(f"{args}: CSV header {table[0]}")
    if not records or len(table) != len(records) + 1 or len(text) < len(records):
        failures.append(f"{args}: {len(records)} records, {len(table) - 1} rows, {len(text)} lines")
        continue
    lines = text[len(text) - len(records):]  # the report lines follow its headers
    for n, (line, rec, row) in enumerate(zip(lines, records, table[1:])):
        where = f"{args} record {n}"
        if list(rec) != columns:
            failures.append(f"{where}: keys {list(rec)}")
            continue
        for key, cell in zip(columns, row):  # the CSV holds the JSON's values
            v = rec[key]
            if (cell == "" and v not in (None, "")) or (cell != "" and (
                    cell != v if isinstance(v, str) else float(cell) != v)):
                failures.append(f"{where}: {key} CSV {cell!r}, JSON {v!r}")
        checked += 1
        name = rec[columns[0]]
        if columns is FUND:
            parts = cut(line, [26, 2, 3, 6, 6, 6, 6, 6, 5, 5])
            figures = [(6, 1)] * 5 + [(5, 1)] * 2
            if parts[2].strip() != (rec["objective"] or ""):
                failures.append(f"{where}: objective {parts[2]!r} {rec['objective']!r}")
            values = parts[3:]
        else:
            parts = cut(line, [26, 1, 5, 8, 7, 7, 8, 7])
            figures = [(8, 1), (7, 2), (7, 2), (8, 0), (7, 1)]
            if int(parts[2]) != rec["funds"]:
                failures.append(f"{where}: {parts[2]!r} funds, record {rec['funds']}")
            values = parts[3:]
        if parts[0] != name[:26].ljust(26):
            failures.append(f"{where}: name {parts[0]!r}, record {name!r}")
        for key, shown, (width, decimals) in zip(columns[-len(figures):], values, figures):
            same_figure(shown, rec[key], decimals, f"{where} {key}")

for f in failures[:20]:
    print(f)
print(f"report_formats: {checked} records checked, {len(failures)} differences")
sys.exit(1 if failures else 0)
EOF
