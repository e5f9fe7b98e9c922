#!/usr/bin/env bash
# The HTML catalogue in a real browser: headless chromium, driven through chromedriver, opens
# the page written for the demo floppies, types patterns and words into the search box and
# checks the rows shown, and opens a disk's tree by clicks. A second page, from a database
# written here from the file layout, is searched for the text of a comment. The page must
# load nothing from outside itself. With DISKLORE_SCREENSHOT=FILE.png a screenshot of the
# searched page is kept there.
set -euo pipefail
program=$(realpath "${1:?usage: html_catalogue.sh path/to/disklore}")
here=$(cd "$(dirname "$0")" && pwd)
command -v chromedriver >/dev/null || { echo "chromium-driver is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$program" --index "$here"/../fixtures/demo/disk*.img --database DEMO.DIR >/dev/null
"$program" --html demo.html --database DEMO.DIR
if grep -Eqi '(src|href)=|url\(|@import' demo.html; then
    echo "FAIL: the page refers to something outside itself"; exit 1
fi
# A progress line while a larger page is written to a terminal, none in a pipe.
mkdir -p shelf/d1 shelf/d2
(cd shelf/d1 && seq -f 'F%04g.TXT' 1 1300 | xargs touch)
(cd shelf/d2 && seq -f 'G%04g.TXT' 1 1200 | xargs touch)
"$program" --index shelf --database SHELF.DIR >/dev/null
on_terminal=$(script -q -c "'$program' --html shelf.html --database SHELF.DIR" /dev/null)
if ! grep -q "writing the page: 2000 of 2500 files" <<<"$on_terminal"; then
    echo "FAIL: no progress line on a terminal: $on_terminal"; exit 1
fi
if [ -n "$("$program" --html shelf.html --database SHELF.DIR 2>&1)" ]; then
    echo "FAIL: the run in a pipe wrote to standard error"; exit 1
fi
PYTHONPATH=$here python3 - "$program" "$work" "${DISKLORE_SCREENSHOT:-}" <<'PY'
import struct, subprocess, sys, time
from webdriver import Browser

program, work, screenshot = sys.argv[1:4]
failures = []

def check(what, got, expected):
    if got != expected:
        failures.append("%s:\n  got      %r\n  expected %r" % (what, got, expected))

# A one-disk database with comments, in the layout of the database file.
def line(b):
    return b + b"\n"
db = line(b"DISKLORE") + line(b"5.33") + struct.pack("<HHH", 1, 1, 3)
db += b"OFFICE     " + struct.pack("<IIHHHc", 1457664, 1000, 3, 0, 0, b"N")
db += struct.pack("<H", 0) + line(b"Root")
for name, ext, comment in ((b"MEMO", b"DOC", b"Annual report, draft \x82"),
                           (b"REPORT", b"", None), (b"LETTER", b"TXT", b"to the bank")):
    db += name.ljust(9, b"\0") + ext.ljust(4, b"\0") + struct.pack("<HHIHH", 0, 0, 10, 0, 0)
    db += (b"C" + line(comment) if comment else b" ") + b" "
open(work + "/OFFICE.DIR", "wb").write(db)
subprocess.run([program, "--html", work + "/office.html", "--database", work + "/OFFICE.DIR"],
               check=True)

# What a script returns once it returns `expected`, or after 5 s: a tree fills in from the
# toggle event, which the browser delivers after the click.
def settled(script, expected):
    for _ in range(50):
        got = browser.run(script)
        if got == expected:
            break
        time.sleep(0.1)
    return got

ROWS = "return [...document.querySelectorAll('#rows tr')].map(r => [...r.cells].map(c => c.textContent))"
COUNT = "return document.getElementById('count').textContent"
browser = Browser()
try:
    browser.open("file://" + work + "/demo.html")
    check("volumes", browser.run(
        "return [...document.querySelectorAll('#volumes tbody tr')].map(r => r.cells[0].textContent)"),
        ["DISK3", "PICTURES", "UTILITIES"])
    cases = [
        ("*.TXT", [["DISK3", "\\GAMES", "ONE.TXT", "11", "1992-02-29 23:59:58", "", "", ""],
                   ["DISK3", "\\GAMES\\SAVES", "TWO.TXT", "11", "1992-03-01 00:00:00", "", "", ""],
                   ["UTILITIES", "\\", "README.TXT", "51", "1994-09-04 10:30:00", "", "", ""],
                   ["UTILITIES", "\\", "CHAPTERS.TXT", "22", "2026-12-22 01:10:58", "TOOLS.ZIP",
                    "", ""],
                   ["UTILITIES", "\\DOCS", "MANUAL.TXT", "22", "1994-08-01 09:00:00", "", "", ""]]),
        ("s*.*", [["PICTURES", "\\SCANS", "SCAN.PCX", "308", "1994-07-14 14:00:00", "", "",
                   "40x30x16777216"]]),
        # '?' takes one character or the end of the name: names of up to five characters.
        ("?????.*", [["DISK3", "\\GAMES", "ONE.TXT", "11", "1992-02-29 23:59:58", "", "", ""],
                     ["DISK3", "\\GAMES\\SAVES", "TWO.TXT", "11", "1992-03-01 00:00:00", "", "",
                      ""],
                     ["PICTURES", "\\", "ICON.BMP", "3210", "1994-07-14 14:00:00", "", "",
                      "32x32x16777216"],
                     ["PICTURES", "\\", "LOGO.GIF", "804", "1994-07-14 14:00:00", "", "",
                      "64x48x64"],
                     ["PICTURES", "\\SCANS", "PHOTO.JPG", "5931", "1994-07-14 14:00:00", "", "",
                      "100x75x24 bits"],
                     ["PICTURES", "\\SCANS", "SCAN.PCX", "308", "1994-07-14 14:00:00", "", "",
                      "40x30x16777216"],
                     ["UTILITIES", "\\", "TOOLS.ZIP", "246", "1994-09-01 12:00:00", "", "", ""],
                     ["UTILITIES", "\\", "HELLO.BAT", "12", "1993-05-17 18:20:10", "TOOLS.ZIP",
                      "", ""]]),
        ("bits", [["PICTURES", "\\SCANS", "PHOTO.JPG", "5931", "1994-07-14 14:00:00", "", "",
                   "100x75x24 bits"]]),
    ]
    for typed, rows in cases:
        browser.type("#find", typed)
        check("rows for " + typed, browser.run(ROWS), rows)
        check("count for " + typed, browser.run(COUNT), "%d files match selection criteria" % len(rows))
    # A pattern finds the files the command line's quick find finds.
    for typed, rows in cases[:3]:
        found = subprocess.run([program, "--find", typed, "--database", work + "/DEMO.DIR"],
                               capture_output=True, check=True).stdout.decode("cp437")
        check("quick find of " + typed, sorted(".".join(l[:12].split()) for l in found.splitlines()
                                               if not l.startswith(("Volume", "Subdir"))),
              sorted(r[2] for r in rows))
    browser.type("#find", "*.XYZ")
    check("no match", (browser.run(ROWS), browser.run(COUNT)),
          ([], "No files match selection criteria"))
    if screenshot:
        browser.type("#find", "*.TXT")
        browser.screenshot(screenshot)
    browser.type("#find", "")
    check("empty search", browser.run(ROWS), [])

    # Trees: collapsed until clicked, then the disk's level, then a subdirectory.
    TREE = "return [...document.querySelectorAll('#trees > details')[2].querySelectorAll('li')].map(li => (li.querySelector(':scope > details > summary > span') || li.firstChild).textContent)"
    check("closed tree", browser.run(TREE), [])
    browser.click("#trees > details:nth-child(3) > summary")
    opened = ["DOCS\\", "README.TXT", "TOOLS.ZIP", "HELLO.BAT", "CHAPTERS.TXT"]
    check("open tree", settled(TREE, opened), opened)
    browser.click("#trees > details:nth-child(3) li details > summary")
    opened = ["DOCS\\", "MANUAL.TXT", "README.TXT", "TOOLS.ZIP", "HELLO.BAT", "CHAPTERS.TXT"]
    check("open subdirectory", settled(TREE, opened), opened)

    # Text search in comments, as the text search takes it: any case, anywhere in the text.
    browser.open("file://" + work + "/office.html")
    browser.type("#find", "report")
    check("comment search", browser.run(ROWS),
          [["OFFICE", "\\", "MEMO.DOC", "10", "", "", "Annual report, draft \u00e9", ""],
           ["OFFICE", "\\", "REPORT", "10", "", "", "", ""]])
    browser.type("#find", "BANK")
    check("comment search, upper case", [r[2] for r in browser.run(ROWS)], ["LETTER.TXT"])
finally:
    browser.close()
if failures:
    print("FAIL: " + "\nFAIL: ".join(failures))
    sys.exit(1)
print("html catalogue: all checks passed")
PY
