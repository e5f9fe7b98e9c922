#!/usr/bin/env bash
# The HTML catalogue of a large catalogue in headless chromium: writes the page for a host
# tree of FILES files (100 to a directory) indexed as one disk, then opens it RUNS times
# and types a pattern into its search box. Prints the page's size and, minimum and median,
# the time `disklore --html` takes, the time until the page's load event (the page's own
# script has built its tables by then), and the time from the typed pattern to its rows
# (goal: page and search together under 2 s).
# The tree is indexed and written with --no-limits, so FILES may pass the standard 16383 (an
# extended catalogue); the browser's side is also timed on a page of BIG files (100 000 by
# default) made from that page by repeating its file rows.
#   bench/html_catalogue.sh [PROGRAM] [FILES] [RUNS] [BIG]
set -eu
program=$(realpath "${1:-build/default/disklore}")
here=$(cd "$(dirname "$0")" && pwd)
make_config=$(dirname "$program")/large_limits_config
files=${2:-100000}
runs=${3:-5}
big=${4:-100000}
command -v chromedriver >/dev/null || { echo "missing chromedriver: run scripts/install-deps.sh" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_config" "$work/CAT.CNF" >/dev/null
mkdir -p "$work/tree"
for ((i = 0; i < files; i += 100)); do
    mkdir "$work/tree/D$((i / 100))"
    (cd "$work/tree/D$((i / 100))" && seq -f 'F%05g.TXT' "$((i + 1))" "$((i + 100 < files ? i + 100 : files))" | xargs touch)
done
(cd "$work" && "$program" --index tree --no-limits --config CAT.CNF --database CAT.DIR >/dev/null 2>&1 || true)

: > "$work/write.t"
for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    (cd "$work" && "$program" --html page.html --no-limits --config CAT.CNF --database CAT.DIR)
    echo "$(date +%s.%N) - $start" | bc >> "$work/write.t"
done
PYTHONPATH=$here/../tests/e2e python3 - "$work" "$runs" "$files" "$big" <<'PY'
import json, os, statistics, sys, time
from webdriver import Browser

work, runs, files, big = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
writes = [float(l) for l in open(work + "/write.t")]

# The big page: the same page with its file rows repeated up to BIG files.
page = open(work + "/page.html", encoding="utf-8").read()
start = page.index('type="application/json">') + len('type="application/json">')
end = page.index("</script>", start)
data = json.loads(page[start:end])
rows = data["files"]
data["files"] = [rows[i % len(rows)] for i in range(big)]
open(work + "/big.html", "w", encoding="utf-8").write(
    page[:start] + json.dumps(data).replace("<", "\\u003c") + page[end:])

def timed(name):
    opens, searches, found = [], [], None
    for _ in range(runs):
        browser.open("about:blank")
        browser.open("file://" + work + "/" + name)
        opens.append(browser.run("const t = performance.timing; return (t.loadEventEnd - t.navigationStart) / 1000"))
        start = time.monotonic()
        browser.type("#find", "*1.TXT")
        found = browser.run("return document.getElementById('count').textContent")
        searches.append(time.monotonic() - start)
    return opens, searches, found

def line(name, values, goal=""):
    print("%-34s %9.4f %9.4f  %s" % (name, min(values), statistics.median(values), goal))

browser = Browser()
try:
    results = [(files, "page.html", timed("page.html")), (big, "big.html", timed("big.html"))]
finally:
    browser.close()
print("%-34s %9s %9s" % ("HTML catalogue", "min", "median"))
line("disklore --html, %d files" % files, writes)
for n, name, (opens, searches, found) in results:
    label = "%d files%s, %.1f MB" % (n, "" if name == "page.html" else " (rows repeated)",
                                     os.path.getsize(work + "/" + name) / 1e6)
    print(label)
    line("  chromium: open the page", opens)
    line("  chromium: type *1.TXT, rows shown", searches)
    total = statistics.median(opens) + statistics.median(searches)
    print("%-34s %9s %9.4f  < 2 s (%s); %s" % ("  open + search", "", total,
                                                "met" if total < 2 else "missed", found))
PY
