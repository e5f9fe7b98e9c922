#!/usr/bin/env bash
# Drives the built cataloguer on a real pseudo-terminal through tmux: start-up, the framed
# colour menus, keys as a terminal sends them, indexing the demo floppies, the file picker, the
# configuration menus and their file, the listings on the screen and in files, labels, covers
# and multi-column listings through a printer definition, comments typed after indexing and
# found again, a home-like folder with links as a drive, files named with drive letters and a
# database on a link, the terminal put back as it was on exit and on SIGTERM, and an 80 x 24
# monochrome terminal stopped and continued from an interactive shell. Runs in an empty
# directory of its own.
set -u
program=${1:?usage: run_all.sh path/to/disklore}
program=$(realpath "$program")
source "$(dirname "$0")/harness.sh"

# Waits until the pane shows the text (up to 5 seconds).
wait_for() {
    for _ in $(seq 50); do
        tm capture-pane -p -t e2e | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
expect_screen() {
    if wait_for "$1"; then pass; else fail "$2: screen lacks '$1'"; tm capture-pane -p -t e2e; fi
}
# The same for an extended regular expression: a setting's name and its value with the blanks
# between them.
expect_line() {
    for _ in $(seq 50); do
        tm capture-pane -p -t e2e | grep -qE -- "$1" && { pass; return; }
        sleep 0.1
    done
    fail "$2: no line matches '$1'"
    tm capture-pane -p -t e2e
}

# Each start gets a server of its own: a new session on a server that is still shutting down
# would be lost with it. Variables in $start_env go into the program's environment (a
# DKLDRIVES there replaces the demo floppies in drive A:).
start_env=
start() {
    tm kill-server 2>/dev/null
    starts=$((starts + 1))
    sock="$work/tmux$starts.sock"
    tm new-session -d -s e2e -x 80 -y 25 \
        "stty -g > '$work/before'; DKLDRIVES='A=$work/disk*.img' $start_env TERM=xterm-256color '$program' $*; echo \"EXIT=\$?\"; stty -g > '$work/after'; sleep 60"
    tm set-option -t e2e remain-on-exit on >/dev/null
}

# Waits until a file the program writes is there (up to 5 seconds): the menu it returns to
# stays drawn while it writes.
wait_for_file() {
    for _ in $(seq 50); do [ -f "$1" ] && { sleep 0.2; return 0; }; sleep 0.1; done
    return 1
}
expect_restored() {
    if wait_for "EXIT=$1"; then pass; else fail "$2: exit status $1 not seen"; fi
    sleep 0.2
    if [ "$(tm display-message -p -t e2e '#{alternate_on}')" = "0" ]; then pass; else fail "$2: still on the alternate screen"; fi
    if cmp -s "$work/before" "$work/after"; then pass; else fail "$2: terminal modes not restored"; fi
}

# 1. Start-up in an empty directory: the banner, then the configuration file is missing.
start
expect_screen "DISKLORE disk indexing program version 5.33 - Sept. 4, 1994" "banner"
expect_screen "DISKLORE.CNF not found." "missing configuration"
tm send-keys -t e2e Space
expect_screen "Enter/edit input database file name, TAB popup, or ESC:" "database name question"
tm send-keys -t e2e Enter
expect_screen "DISKLORE.DIR not found, any in-memory" "missing database"
tm send-keys -t e2e Space

# 2. The main menu, framed, in colour, with the bar on its first command.
expect_screen "Disklore Main Menu" "main menu"
expect_screen "╔═══" "frame"
expect_screen "╚═══" "frame"
expect_screen "No database loaded" "status check"
if tm capture-pane -p -e -t e2e | grep -qF $'\e[30m\e[45m^F quick find'; then pass; else fail "bar is not black on magenta on ^F quick find"; fi
tm send-keys -t e2e Down
sleep 0.3
if tm capture-pane -p -e -t e2e | grep -qF $'\e[30m\e[45mPrint and other output menu'; then pass; else fail "Down did not move the bar"; fi

# 3. The sub-menus and back, and the statistics.
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "indexing menu"
expect_screen "Make .ID entries                   YES" "indexing menu values"
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back from indexing"
tm send-keys -t e2e p;      expect_screen "File/volume listing Menu" "listing menu"
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back from listing"
tm send-keys -t e2e d;      expect_screen "1  subdirectories (600 max)" "statistics"

# 4. Quit asks, and puts the terminal back.
tm send-keys -t e2e q;      expect_screen "Return to DOS? Y" "quit question"
tm send-keys -t e2e y
expect_restored 0 "quit"

# 5. A configuration named on the command line, and the database named after it.
start MY =
expect_screen "$work/MY.CNF not found." "configuration from the command line"
tm send-keys -t e2e Space
expect_screen "$work/MY.DIR" "database named after the configuration, asked for"
tm send-keys -t e2e Escape
expect_screen "Disklore Main Menu" "main menu after MY ="
tm send-keys -t e2e d;      expect_screen "Current database name: $work/MY.DIR" "database named after the configuration"
tm send-keys -t e2e C-q
expect_restored 0 "quick quit"

# 6. Indexing the demo floppies from the queue in drive A:, saving, and the catalogue back after
#    a restart.
cp "$fixtures/demo/"disk*.img "$work/"
start
expect_screen "not found." "demo start"
tm send-keys -t e2e Space
expect_screen "database file name" "demo database question"
tm send-keys -t e2e Enter
expect_screen "not found, any in-memory" "demo database missing"
tm send-keys -t e2e Space
expect_screen "Disklore Main Menu" "demo main menu"
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "demo indexing menu"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive A" "first disk prompt"
tm send-keys -t e2e Space;  expect_screen "Volume name: UTILITIES" "first disk"
tm send-keys -t e2e Space;  expect_screen "Volume name: PICTURES" "second disk"
tm send-keys -t e2e Space;  expect_screen "No volume name found" "unlabelled third disk"
tm send-keys -t e2e e;      expect_screen "Enter name for this disk:" "name question"
tm send-keys -t e2e games Enter
expect_screen "Volume name: GAMES" "third disk named"
expect_screen "Name used but not written to disk" "name not written"
tm send-keys -t e2e q
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back to the main menu"
tm send-keys -t e2e d;      expect_screen "3  disks          (300 max)" "three disks indexed"
tm send-keys -t e2e w;      expect_screen "output database file name" "save question"
tm send-keys -t e2e Enter;  expect_screen "Ready" "saved"
tm send-keys -t e2e q;      expect_screen "Return to DOS? Y" "quit after saving"
tm send-keys -t e2e y
expect_restored 0 "quit after saving"
start
expect_screen "not found." "restart"
tm send-keys -t e2e Space
expect_screen "$work/DISKLORE.DIR" "database name offered"
tm send-keys -t e2e Enter
expect_screen "Disklore Main Menu" "main menu after loading"
tm send-keys -t e2e d;      expect_screen "3  disks          (300 max)" "catalogue back after restart"
tm send-keys -t e2e C-q
expect_restored 0 "quick quit after loading"

# 7. Tab in the "Write database to disk" name prompt: the file picker over the database's
#    directory, with the bar on its first file; into a subdirectory, a file picked there, and
#    the catalogue saved under that name.
mkdir "$work/OLD" && echo old > "$work/OLD/PAST.DIR"
start
expect_screen "not found." "picker start"
tm send-keys -t e2e Space
expect_screen "database file name" "picker database question"
tm send-keys -t e2e Enter
expect_screen "Disklore Main Menu" "picker main menu"
tm send-keys -t e2e w;      expect_screen "$work/DISKLORE.DIR" "picker save question"
tm send-keys -t e2e Tab;    expect_screen "Files matching $work/*.DIR" "picker opened"
expect_screen "Space/enter - select, arrows or PgUp/PgDn - move cursor" "picker help line"
expect_screen "[OLD]" "picker subdirectory"
if tm capture-pane -p -e -t e2e | grep -qF $'\e[30m\e[45mDISKLORE.DIR'; then pass; else fail "picker bar is not on the first file"; fi
tm send-keys -t e2e Up Enter
expect_screen "Files matching $work/OLD/*.DIR" "picker in the subdirectory"
tm send-keys -t e2e Space
expect_screen "Enter/edit output database file name, TAB popup, or ESC:" "question back after the pick"
expect_screen "$work/OLD/PAST.DIR" "picked name in the question"
tm send-keys -t e2e Enter;  expect_screen "Disklore Main Menu" "saved under the picked name"
if [ -f "$work/OLD/PAST.BAK" ] && head -c 8 "$work/OLD/PAST.DIR" | grep -qF DISKLORE; then pass; else fail "database not written to the picked file"; fi
tm send-keys -t e2e C-q
expect_restored 0 "quick quit after the picker"

# 8. So does SIGTERM.
start
expect_screen "not found." "second start"
pid=$(pgrep -n -f "^$program\$" || true)
if [ -n "$pid" ]; then kill -TERM "$pid"; else fail "program pid not found"; fi
expect_restored 143 "SIGTERM"

# 9. A setting changed in each configuration menu, saved, and all of them back after a restart.
#    The catalogue of section 6 is loaded, so a changed size limit asks before erasing it.
start
expect_screen "DISKLORE.CNF not found." "configuration start"
tm send-keys -t e2e Space
expect_screen "database file name" "configuration start, database question"
tm send-keys -t e2e Enter
expect_screen "Disklore Main Menu" "configuration start, main menu"
tm send-keys -t e2e o;      expect_screen "Primary Configuration Menu" "primary configuration menu"
tm send-keys -t e2e p;      expect_screen "Printer configuration menu" "printer menu"
tm send-keys -t e2e w 120 Enter n o
expect_screen "Postscript Printer Setup" "postscript menu"
tm send-keys -t e2e s 12 Enter Escape
expect_screen "Printer configuration menu" "back to the printer menu"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back from printer"
tm send-keys -t e2e z;      expect_screen "Database size limits" "size limits menu"
tm send-keys -t e2e c 500 Enter f 2000 Enter Escape
expect_screen "Size limits cannot be changed with a database in memory." "erase question"
tm send-keys -t e2e n;      expect_screen "Primary Configuration Menu" "limits kept"
tm send-keys -t e2e i;      expect_screen "Indexing configuration menu" "indexing options"
tm send-keys -t e2e 1 c a;  expect_screen "Archive file extraction configuration menu" "archive menu"
tm send-keys -t e2e c Escape; expect_screen "Indexing configuration menu" "back from archives"
tm send-keys -t e2e p;      expect_screen "Graphics file extraction configuration menu" "graphics menu"
tm send-keys -t e2e g Escape; expect_screen "Indexing configuration menu" "back from graphics"
tm send-keys -t e2e s;      expect_screen "Self-extracting files configuration menu" "sfx menu"
tm send-keys -t e2e j Escape; expect_screen "Indexing configuration menu" "back from sfx"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back from indexing options"
tm send-keys -t e2e m;      expect_screen "Screen, keyboard and miscellaneous configuration" "screen menu"
tm send-keys -t e2e s 75 Enter c
expect_screen "Color Selection" "colour screen"
tm send-keys -t e2e Down Right - Enter
expect_screen "Screen, keyboard and miscellaneous configuration" "back from colours"
tm send-keys -t e2e v;      expect_screen "Video board configuration" "video board menu"
tm send-keys -t e2e w Escape; expect_screen "Screen, keyboard and miscellaneous configuration" "back from video"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back from screen menu"
tm send-keys -t e2e d;      expect_screen "Default Sorting and Selection Options" "sorting menu"
tm send-keys -t e2e k NE Enter Escape
expect_screen "Primary Configuration Menu" "back from sorting"
tm send-keys -t e2e w;      expect_screen "Output fields configuration menu" "fields menu"
tm send-keys -t e2e p Escape; expect_screen "Primary Configuration Menu" "back from fields"
tm send-keys -t e2e f;      expect_screen "Output format configuration menu" "format menu"
tm send-keys -t e2e d s 12 Enter Escape
expect_screen "Primary Configuration Menu" "back from format"
tm send-keys -t e2e s;      expect_screen "output configuration file name" "save question"
tm send-keys -t e2e Enter;  expect_screen "Configuration file $work/DISKLORE.CNF saved" "configuration saved"
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back to the main menu"
tm send-keys -t e2e C-q
expect_restored 0 "quit after saving the configuration"
start
expect_screen "Configuration initialized from file $work/DISKLORE.CNF" "configuration read back"
tm send-keys -t e2e Enter;  expect_screen "Disklore Main Menu" "main menu with the configuration"
tm send-keys -t e2e o;      expect_screen "Primary Configuration Menu" "primary menu again"
tm send-keys -t e2e p
expect_line "Paper Width excluding right margin +120 " "paper width"
expect_line "Printer port Name +LPT1 " "printer port"
tm send-keys -t e2e o;      expect_line "Font Size \(points\) +12 " "font size"
tm send-keys -t e2e Escape; expect_screen "Printer configuration menu" "printer menu again"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back again from printer"
tm send-keys -t e2e z
expect_line "Longest allowed Comment +500 " "longest comment"
expect_line "Maximum number of Files +3000 " "file limit put back by N"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back again from size limits"
tm send-keys -t e2e i;      expect_line "Indexing drive number 1 +C " "first indexing drive"
tm send-keys -t e2e a;      expect_line "ARC +Only comments " "ARC switch"
tm send-keys -t e2e Escape; expect_screen "Indexing configuration menu" "indexing options again"
tm send-keys -t e2e p;      expect_line "GIF +NO " "GIF switch"
tm send-keys -t e2e Escape; expect_screen "Indexing configuration menu" "indexing options again"
tm send-keys -t e2e s;      expect_line "ARJ +YES " "self-extracting ARJ switch"
tm send-keys -t e2e Escape; expect_screen "Indexing configuration menu" "indexing options again"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back again from indexing"
tm send-keys -t e2e m;      expect_line "Mouse Sensitivity +75 " "mouse sensitivity"
tm send-keys -t e2e c;      expect_line "Highlights +bold +cyan +black " "highlight colour"
tm send-keys -t e2e Enter;  expect_screen "Screen, keyboard and miscellaneous configuration" "screen menu again"
tm send-keys -t e2e v;      expect_line "Suppress snoW on CGA +YES " "snow setting"
tm send-keys -t e2e Escape; expect_screen "Screen, keyboard and miscellaneous configuration" "screen menu again"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back again from screen menu"
tm send-keys -t e2e d;      expect_line "Sort Keys +NE " "sort keys"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back again from sorting"
tm send-keys -t e2e w;      expect_line "DuPlicate flag YES " "duplicate flag"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back again from fields"
tm send-keys -t e2e f;      expect_line "Date style +dd/mm/yy " "date style"
expect_line "Field width for Subdirectories +12 " "subdirectory field width"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back again from format"
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "main menu at the end"
tm send-keys -t e2e C-q
expect_restored 0 "quit after checking the configuration"

# 10. Too little memory for the limits, and the user stays: the size-limit menu comes first, and
#     lower limits leave it for the main menu.
mkdir "$work/small" && cd "$work/small" || exit 1
start_env="DKLMEMORY=8000"
start
expect_screen "DISKLORE.CNF not found." "small memory start"
tm send-keys -t e2e Space
expect_screen "Not enough memory.  Do you want to give up and return to DOS?" "memory question"
tm send-keys -t e2e n;      expect_screen "Database size limits" "size limits at start-up"
tm send-keys -t e2e f 100 Enter s 20 Enter d 10 Enter Escape
expect_screen "Disklore Main Menu" "main menu after lowering the limits"
tm send-keys -t e2e d;      expect_screen "0  disks          (10 max)" "lower limits in use"
tm send-keys -t e2e C-q
expect_restored 0 "quit after lowering the limits"
start_env=
cd "$work" || exit 1

# 11. Listings over a fresh catalogue: the demo floppies with an automatic category, and a
#     directory of 40 files in drive D:. Quick find shows disk, subdirectory, category and
#     comment; the sorted listing pages on the screen; the volume listings; a listing and a
#     volume listing in disk files.
mkdir "$work/lists" && cd "$work/lists" || exit 1
cp "$fixtures/demo/"disk*.img . && mkdir many || exit 1
for i in $(seq -w 1 40); do echo "file $i" > "many/FILE$i.TXT"; done
start_env="DKLDRIVES='A=$work/lists/disk*.img,D=$work/lists/many'"
start
expect_screen "DISKLORE.CNF not found." "listings start"
tm send-keys -t e2e Space;  expect_screen "database file name" "listings database question"
tm send-keys -t e2e Enter;  expect_screen "not found, any in-memory" "listings database missing"
tm send-keys -t e2e Space;  expect_screen "Disklore Main Menu" "listings main menu"
tm send-keys -t e2e o i 4
expect_line "description files +YES" "descriptions become comments"
tm send-keys -t e2e Escape; expect_screen "Primary Configuration Menu" "back from the indexing options"
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "back from the configuration"
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "listings indexing menu"
tm send-keys -t e2e u g demo Enter
expect_line "Auto-category strinG +demo" "automatic category set"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive A" "listings first disk prompt"
tm send-keys -t e2e Space;  expect_screen "Volume name: UTILITIES" "listings first disk"
tm send-keys -t e2e Space;  expect_screen "Volume name: PICTURES" "listings second disk"
tm send-keys -t e2e Space;  expect_screen "No volume name found" "listings third disk"
tm send-keys -t e2e e games Enter
expect_screen "Volume name: GAMES" "listings third disk named"
tm send-keys -t e2e q
tm send-keys -t e2e f d;    expect_line "First indexing drive +D" "drive D: to index"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive D" "directory prompt"
tm send-keys -t e2e Space;  expect_screen "No volume name found" "directory without a label"
tm send-keys -t e2e e many Enter
expect_screen "Volume name: MANY" "directory named"
tm send-keys -t e2e q Escape
expect_screen "Disklore Main Menu" "listings back to the main menu"
tm send-keys -t e2e C-f;    expect_screen "Enter file selection specs (one per line):" "quick find question"
tm send-keys -t e2e 'README.*' Enter Enter
expect_line "^README +TXT +51 .* UTILITIES +Root +demo +Read this$" "quick find line"
expect_line "^first$" "quick find comment wrapped"
expect_screen "Hit any key to return to menu..." "quick find end"
tm send-keys -t e2e Space;  expect_screen "Disklore Main Menu" "after the quick find"
tm send-keys -t e2e p;      expect_screen "File/volume listing Menu" "listing menu"
tm send-keys -t e2e p;      expect_screen "Enter/edit list of desired options" "option question"
tm send-keys -t e2e Enter;  expect_screen "files match selection criteria" "all files selected"
tm send-keys -t e2e -- -1 Enter
expect_screen "Output to Printer, Screen, Disk or Export (P/S/D/E)?" "output question"
tm send-keys -t e2e s;      expect_screen "---Top: PgDn or Q for menu---" "first page"
expect_line "^FILE40 +TXT" "names descending"
tm send-keys -t e2e PgDn;   expect_line "page +2$" "second page"
tm send-keys -t e2e PgUp;   expect_line "page +1$" "back to the first page"
tm send-keys -t e2e q;      expect_screen "File/volume listing Menu" "listing menu after paging"
tm send-keys -t e2e v;      expect_screen "Enter sort option 0,1,2,3,U or ESC:" "volume sort question"
tm send-keys -t e2e 0 n d;  expect_screen "Enter disk file name:" "volume file question"
tm send-keys -t e2e vols.txt Enter y
wait_for_file VOLS.TXT
if grep -q "Volume Listing" VOLS.TXT && grep -qE "^UTILITIES +[0-9]+ +[0-9]+ +5 " VOLS.TXT; then pass; else fail "volume listing file"; cat VOLS.TXT; fi
tm send-keys -t e2e C-v;    expect_line "^MANY +[0-9]+ +[0-9]+ +40 " "quick volume list"
expect_screen "Hit any key to return to menu..." "quick volume list end"
tm send-keys -t e2e Space
tm send-keys -t e2e p;      expect_screen "Enter/edit list of desired options" "option question again"
tm send-keys -t e2e 3 Enter many Enter
expect_screen "Enter/edit sort options" "sort question again"
tm send-keys -t e2e Enter d files.txt Enter n
wait_for_file FILES.TXT
if [ "$(grep -c '^FILE[0-9][0-9] *TXT' FILES.TXT)" = 40 ] && ! grep -q "page" FILES.TXT; then pass; else fail "file listing file"; cat FILES.TXT; fi
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "main menu after the listings"
tm send-keys -t e2e C-q;    expect_screen "Return to DOS? N" "unsaved catalogue"
tm send-keys -t e2e y
expect_restored 0 "quit after the listings"
start_env=
cd "$work" || exit 1

# 12. Printouts through the shipped plain-text printer definition on the demo catalogue of
#     section 6: the definition read, disk labels and a multi-column listing on the screen,
#     disk covers and a multi-column listing in files.
mkdir "$work/printing" && cd "$work/printing" || exit 1
cp "$work/DISKLORE.DIR" . && cp "$fixtures/../../printers/dklprint.def" DKLPRINT.DEF || exit 1
start
expect_screen "DISKLORE.CNF not found." "printing start"
tm send-keys -t e2e Space;  expect_screen "database file name" "printing database question"
tm send-keys -t e2e Enter;  expect_screen "Disklore Main Menu" "printing main menu"
tm send-keys -t e2e p;      expect_screen "File/volume listing Menu" "printing listing menu"
tm send-keys -t e2e e;      expect_screen "Enter/edit printer configuration file name, TAB popup:" "definition name question"
tm send-keys -t e2e Enter;  expect_screen "Configured for Plain text printer" "definition read"
tm send-keys -t e2e l;      expect_screen "0 or RETURN for all disks" "label disk selection"
tm send-keys -t e2e Enter;  expect_screen "Output to Printer, Screen or Disk (P/S/D)?" "label output question"
tm send-keys -t e2e s;      expect_screen "Do you want to print an alignment record?" "alignment question"
tm send-keys -t e2e n;      expect_line "^GAMES +362K, [0-9]+K free +PICTURES +362K, [0-9]+K free$" "labels side by side"
expect_line "^TOOLS +ZIP +246 " "largest file first on the label"
expect_screen "Hit any key to return to menu..." "labels end"
tm send-keys -t e2e Space;  expect_screen "File/volume listing Menu" "after the labels"
tm send-keys -t e2e c;      expect_screen "How many columns for disk covers: 2" "cover column question"
tm send-keys -t e2e Enter d covers.txt Enter y
expect_screen "0 or RETURN for all disks" "cover disk selection"
tm send-keys -t e2e Enter;  expect_screen "Enter/edit sort options" "cover sort question"
tm send-keys -t e2e Enter
wait_for_file COVERS.TXT
if [ "$(grep -cE $'^\f?    \\+-{70}\\+$' COVERS.TXT)" = 6 ] && grep -qE '^    \| UTILITIES +362K,  [0-9]+K free +\|$' COVERS.TXT &&
   [ "$(tr -cd '\f' < COVERS.TXT | wc -c)" = 3 ]; then pass; else fail "covers file"; cat COVERS.TXT; fi
expect_screen "File/volume listing Menu" "after the covers"
tm send-keys -t e2e m;      expect_screen "How many columns for multi-column listing: 2" "column question"
tm send-keys -t e2e Enter s; expect_screen "Enter/edit list of desired options" "column selection"
tm send-keys -t e2e Enter;  expect_screen "Enter/edit sort options" "column sort question"
tm send-keys -t e2e 1 Enter
# Two columns of the screen's 79: the second starts at column 41, nothing wraps.
expect_line "^Subdirectory {28}TWO +TXT +11 +3/ 1/92 +0:00:$" "multi-column listing on the screen"
expect_screen "Hit any key to return to menu..." "multi-column end"
tm send-keys -t e2e Space m 3 Enter d cols.txt Enter y Enter 1 Enter Enter
wait_for_file COLS.TXT
if grep -qE '^DISKLORE.DIR File Listing .* page +1$' COLS.TXT && grep -qE '^  File name +Size +File name +Size +File name +Size$' COLS.TXT; then pass; else fail "multi-column file"; cat COLS.TXT; fi
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "main menu after the printouts"
tm send-keys -t e2e C-q
expect_restored 0 "quit after the printouts"
cd "$work" || exit 1

# 13. Comments typed right after indexing: two keyboard macros, "Auto coMment after disk
#     indexed" on, the first demo floppy indexed and three of its records commented in the
#     comment editor, README.TXT viewed from it, the catalogue saved, and the comments back in
#     quick find after a restart. The function keys are as labelled (the default): F5 adds
#     and advances, F8 turns the search direction, F4 skips to the next record (after asking
#     about typed text), F9 views the file and F10 leaves.
mkdir "$work/comments" && cd "$work/comments" || exit 1
cp "$fixtures/demo/"disk*.img . || exit 1
start_env="DKLDRIVES='A=$work/comments/disk*.img'"
start
expect_screen "DISKLORE.CNF not found." "comments start"
tm send-keys -t e2e Space;  expect_screen "database file name" "comments database question"
tm send-keys -t e2e Enter;  expect_screen "not found, any in-memory" "comments database missing"
tm send-keys -t e2e Space;  expect_screen "Disklore Main Menu" "comments main menu"
tm send-keys -t e2e o k;    expect_screen "+key to be changed" "macro screen"
tm send-keys -t e2e M-u;    expect_screen "Enter string for Alt-U:" "macro U question"
tm send-keys -t e2e Utilities Enter
tm send-keys -t e2e M-g;    expect_screen "Enter string for Alt-G:" "macro G question"
tm send-keys -t e2e Games Enter x
expect_screen "Save configuration file (Y/N)?" "macros changed"
tm send-keys -t e2e n Escape
expect_screen "Disklore Main Menu" "back from the macros"
tm send-keys -t e2e a c;    expect_line "Auto-Comment +YES" "auto-comment on"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive A" "comments disk prompt"
tm send-keys -t e2e Space;  expect_screen "Add comments menu" "comment editor after indexing"
expect_screen "Disk id: UTILITIES   File name:   .ID" "the disk's own entry first"
expect_screen "F5 - add comment and advance          F10 - return to main menu" "function-key help"
tm send-keys -t e2e 'Utility disk' F5
expect_screen "File name:   README.TXT" "on to README.TXT"
expect_screen "Copy buffer: Utility disk" "copy buffer"
tm send-keys -t e2e F9;     expect_screen "Utilities for the demo." "README.TXT viewed"
expect_screen "At end-of-file, HOME for top-of-file or F10 to return" "viewer at the end"
tm send-keys -t e2e F10;    expect_screen "F9 - view file" "editor back after viewing"
tm send-keys -t e2e 'Read me' M-u M-g
expect_line "category: Utilities, Games" "two macros in the category"
tm send-keys -t e2e F5;     expect_screen "File name:   TOOLS.ZIP" "on to TOOLS.ZIP"
tm send-keys -t e2e F8;     expect_screen "Searching backward" "F8 turns the search backward"
tm send-keys -t e2e F8;     expect_screen "Searching  forward" "F8 turns it forward again"
tm send-keys -t e2e 'Zipped tools' F5
expect_screen "File name:   HELLO.BAT  [TOOLS.ZIP]" "on to the archive's members"
tm send-keys -t e2e 'not kept' F4
expect_screen "Discard text entered in new comment/category fields?" "F4 asks about the typed text"
tm send-keys -t e2e y;      expect_screen "File name:   CHAPTERS.TXT  [TOOLS.ZIP]" "F4 skips to the next"
expect_screen "Add comments menu" "the whole screen drawn after the question"
tm send-keys -t e2e F10;    expect_screen "Hit space bar to read next disk from drive A" "editor left"
tm send-keys -t e2e q Escape
expect_screen "Disklore Main Menu" "comments back to the main menu"
tm send-keys -t e2e w;      expect_screen "output database file name" "comments save question"
tm send-keys -t e2e Enter;  expect_screen "Ready" "comments saved"
tm send-keys -t e2e q;      expect_screen "Return to DOS? Y" "quit after commenting"
tm send-keys -t e2e y
expect_restored 0 "quit after commenting"
start
expect_screen "not found." "comments restart"
tm send-keys -t e2e Space;  expect_screen "$work/comments/DISKLORE.DIR" "commented database offered"
tm send-keys -t e2e Enter;  expect_screen "Disklore Main Menu" "commented database loaded"
tm send-keys -t e2e C-f;    expect_screen "Enter file selection specs (one per line):" "quick find of the comments"
tm send-keys -t e2e '*.*' Enter Enter
expect_line "^README +TXT .* UTILITIES +Root +Utilities, Games$" "README.TXT's category"
expect_line "^Read me$" "README.TXT's comment, wrapped"
expect_line "^TOOLS +ZIP .* UTILITIES +Root +Zipped tools$" "TOOLS.ZIP commented"
expect_line "UTILITIES +Root +Utility disk$" "the disk's entry commented"
tm send-keys -t e2e q
tm send-keys -t e2e C-q
expect_restored 0 "quit after the quick find of the comments"
start_env=
cd "$work" || exit 1

# 14. A home-like folder in drive A: with a few thousand long-named files, a `current -> .` link,
#     an `up -> ..` link below it and a link to a file: the catalogue holds the tree once, as it
#     is, and the long names have their short aliases.
home="$work/home"
mkdir -p "$home/Documents" "$home/Pictures" "$home/Music/Some Band" && cd "$home" || exit 1
(cd Documents && seq -f 'report for the quarter %04g.txt' 1 1200 | tr '\n' '\0' | xargs -0 touch &&
    seq -f 'NOTE%04g.TXT' 1 300 | xargs touch)
(cd Pictures && seq -f 'IMG_20240101_%04g.dat' 1 900 | xargs touch)
(cd "Music/Some Band" && seq -f 'track %02g - a song.mp3' 1 20 | tr '\n' '\0' | xargs -0 touch)
echo "read me" > cafe.txt && ln -s . current && ln -s .. Documents/up && ln -s cafe.txt "notes link.txt"
mkdir "$work/homerun" && cd "$work/homerun" || exit 1
start_env="DKLDRIVES='A=$home'"
start
expect_screen "DISKLORE.CNF not found." "home start"
tm send-keys -t e2e Space;  expect_screen "database file name" "home database question"
tm send-keys -t e2e Enter;  expect_screen "not found, any in-memory" "home database missing"
tm send-keys -t e2e Space;  expect_screen "Disklore Main Menu" "home main menu"
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "home indexing menu"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive A" "home disk prompt"
tm send-keys -t e2e Space;  expect_screen "No volume name found" "a folder has no label"
tm send-keys -t e2e e;      expect_screen "Enter name for this disk:" "home name question"
# The name prompt drops keys typed before it reads: give it the moment to start.
sleep 0.5
tm send-keys -t e2e h o m e Enter
expect_screen "Name used but not written to disk" "home indexed"
if tm capture-pane -p -t e2e | grep -q "Reached limit"; then fail "the links were walked"; else pass; fi
tm send-keys -t e2e q
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "main menu after the folder"
# 2422 files and the five ".ID" entries of the root and of DOCUMENTS, MUSIC, its band, PICTURES.
tm send-keys -t e2e d;      expect_line "^ +2427  files" "every file once"
expect_line "^ +5  subdirectories" "the tree as it is"
tm send-keys -t e2e Space
tm send-keys -t e2e C-f;    expect_screen "Filespec:" "quick find question"
tm send-keys -t e2e "*.MP3" Enter Enter
# Each alias with its long name as its comment (wrapped onto the next line).
expect_line '^TR[0-9A-Z]{4}~1 MP3 .* HOME +\\MUSIC\\SO[0-9A-Z]{4}~1  track$' "aliases in the tree"
expect_line '^01 - a song\.mp3$' "long names as comments"
tm send-keys -t e2e q;      expect_screen "Disklore Main Menu" "main menu after quick find"
tm send-keys -t e2e C-q;    expect_screen "Return to DOS? N" "home unsaved"
tm send-keys -t e2e y
expect_restored 0 "quit after the folder"
start_env=
cd "$work" || exit 1

# 15. Files named with drive letters and a database on a symbolic link: a listing to a file on
#     drive D: (a host directory) lands there; one to drive E: (a FAT image) is refused as a
#     write-protected disk and leaves the image as it was; the database name is a link into
#     another directory, and the save goes through it.
mkdir "$work/safe" && cd "$work/safe" || exit 1
cp "$fixtures/demo/"disk*.img . && mkdir out real && cp disk1.img e.img || exit 1
cp e.img e.before
ln -s real/CAT.DIR DISKLORE.DIR
start_env="DKLDRIVES='A=$work/safe/disk*.img,D=$work/safe/out,E=$work/safe/e.img'"
start
expect_screen "DISKLORE.CNF not found." "drives start"
tm send-keys -t e2e Space;  expect_screen "database file name" "drives database question"
tm send-keys -t e2e Enter;  expect_screen "not found, any in-memory" "drives database missing"
tm send-keys -t e2e Space;  expect_screen "Disklore Main Menu" "drives main menu"
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "drives indexing menu"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive A" "drives disk prompt"
tm send-keys -t e2e Space;  expect_screen "Volume name: UTILITIES" "drives disk read"
tm send-keys -t e2e q Escape
expect_screen "Disklore Main Menu" "drives back to the main menu"
tm send-keys -t e2e p;      expect_screen "File/volume listing Menu" "drives listing menu"
tm send-keys -t e2e p;      expect_screen "Enter/edit list of desired options" "drives option question"
tm send-keys -t e2e Enter;  expect_screen "Enter/edit sort options" "drives sort question"
tm send-keys -t e2e Enter;  expect_screen "Output to Printer, Screen, Disk or Export (P/S/D/E)?" "drives output question"
tm send-keys -t e2e d 'D:\OUT.TXT' Enter n
wait_for_file out/OUT.TXT
if grep -q "README" out/OUT.TXT; then pass; else fail "listing on drive D: not in its directory"; ls -la . out; fi
expect_screen "File/volume listing Menu" "drives listing menu again"
tm send-keys -t e2e p;      expect_screen "Enter/edit list of desired options" "drives option question again"
tm send-keys -t e2e Enter;  expect_screen "Enter/edit sort options" "drives sort question again"
tm send-keys -t e2e Enter;  expect_screen "Output to Printer, Screen, Disk or Export (P/S/D/E)?" "drives output question again"
tm send-keys -t e2e d 'E:\OUT.TXT' Enter n
expect_screen "Can't write, check for disk write protection or printer offline" "listing on an image refused"
tm send-keys -t e2e Space
if cmp -s e.img e.before; then pass; else fail "the image changed"; fi
if [ -z "$(ls | grep ':')" ]; then pass; else fail "a file named with a colon"; ls; fi
tm send-keys -t e2e Escape; expect_screen "Disklore Main Menu" "drives main menu after the listings"
tm send-keys -t e2e w;      expect_screen "output database file name" "drives save question"
tm send-keys -t e2e Enter;  expect_screen "Ready" "saved through the link"
if [ -L DISKLORE.DIR ] && head -c 8 real/CAT.DIR | grep -q DISKLORE; then pass; else fail "database not saved through its link"; ls -la . real; fi
tm send-keys -t e2e w;      expect_screen "output database file name" "drives second save question"
tm send-keys -t e2e Enter;  expect_screen "Old file renamed $work/safe/real/DISKLORE.BAK" "second save through the link"
if [ -L DISKLORE.DIR ] && [ -f real/DISKLORE.BAK ]; then pass; else fail "backup not beside the linked file"; ls -la . real; fi
tm send-keys -t e2e C-q
expect_restored 0 "quit after the drive files"
start_env=

# 16. An 80 x 24 terminal without colour, started from an interactive shell: the whole menu
#     fits, the bar shows in reverse video, the demo floppies index and list; a stop from
#     outside (kill -TSTP) gives the shell a cooked terminal, and fg brings back a working
#     screen.
mkdir "$work/rows24" && cd "$work/rows24" || exit 1
cp "$fixtures/demo/"disk*.img . || exit 1
tm kill-server 2>/dev/null
starts=$((starts + 1))
sock="$work/tmux$starts.sock"
tm new-session -d -s e2e -x 80 -y 24 \
    "env -i HOME='$work' PATH='$PATH' TERM=xterm-256color PS1='shell\$ ' bash --norc --noprofile -i"
expect_screen 'shell$' "interactive shell"
tm send-keys -t e2e "DKLDRIVES='A=$work/rows24/disk*.img' NO_COLOR=1 '$program'" Enter
expect_screen "DISKLORE.CNF not found." "24-row start"
tm send-keys -t e2e Space;  expect_screen "database file name" "24-row database question"
tm send-keys -t e2e Enter;  expect_screen "not found, any in-memory" "24-row database missing"
tm send-keys -t e2e Space;  expect_screen "Disklore Main Menu" "24-row main menu"
expect_screen "╚═══" "24-row frame"
if tm capture-pane -p -t e2e | grep -qF "this program needs"; then fail "24 rows refused"; else pass; fi
if tm capture-pane -p -e -t e2e | grep -qF $'\e[7m^F quick find'; then pass; else fail "bar not in reverse video under NO_COLOR"; tm capture-pane -p -e -t e2e | cat -v | head -8; fi
tm send-keys -t e2e a;      expect_screen "Disklore Indexing Menu" "24-row indexing menu"
tm send-keys -t e2e i;      expect_screen "Hit space bar to read next disk from drive A" "24-row first disk prompt"
tm send-keys -t e2e Space;  expect_screen "Volume name: UTILITIES" "24-row first disk"
tm send-keys -t e2e Space;  expect_screen "Volume name: PICTURES" "24-row second disk"
tm send-keys -t e2e Space;  expect_screen "No volume name found" "24-row third disk"
tm send-keys -t e2e e games Enter
expect_screen "Volume name: GAMES" "24-row third disk named"
tm send-keys -t e2e q Escape
expect_screen "Disklore Main Menu" "24-row back to the main menu"
tm send-keys -t e2e p p;    expect_screen "Enter/edit list of desired options" "24-row option question"
tm send-keys -t e2e Enter;  expect_screen "Enter/edit sort options" "24-row sort question"
tm send-keys -t e2e Enter s
expect_line "^TWO +TXT .* GAMES +.GAMES.SAVES$" "24-row listing"
if [ "$(tm capture-pane -p -t e2e | sed -n 24p)" = "Hit any key to return to menu..." ]; then pass; else fail "listing prompt not on row 24"; tm capture-pane -p -t e2e; fi
tm send-keys -t e2e Space Escape
expect_screen "Disklore Main Menu" "24-row menu after the listing"
pid=$(pgrep -n -f "^$program\$" || true)
if [ -n "$pid" ]; then kill -TSTP "$pid"; else fail "program pid not found"; fi
expect_screen "Stopped" "stopped"
sleep 0.2
if [ "$(tm display-message -p -t e2e '#{alternate_on}')" = "0" ]; then pass; else fail "alternate screen kept while stopped"; fi
tm send-keys -t e2e "stty -a > '$work/stty-stopped'" Enter
expect_screen 'shell$ stty' "shell takes commands"
sleep 0.3
if grep -qw -- -icanon "$work/stty-stopped" || grep -qw -- -echo "$work/stty-stopped"; then fail "terminal raw while stopped"; else pass; fi
tm send-keys -t e2e fg Enter
expect_screen "Disklore Main Menu" "menu back after fg"
sleep 0.2
if [ "$(tm display-message -p -t e2e '#{alternate_on}')" = "1" ]; then pass; else fail "alternate screen not back after fg"; fi
tm send-keys -t e2e d;      expect_screen "3  disks          (300 max)" "keys work after fg"
tm send-keys -t e2e C-q;    expect_screen "Return to DOS? N" "24-row quit question"
tm send-keys -t e2e y
for _ in $(seq 50); do [ "$(tm display-message -p -t e2e '#{alternate_on}')" = "0" ] && break; sleep 0.1; done
if [ "$(tm display-message -p -t e2e '#{alternate_on}')" = "0" ]; then pass; else fail "alternate screen kept after the quit"; fi
tm send-keys -t e2e 'echo EXIT=$?' Enter
expect_screen "EXIT=0" "24-row exit"
cd "$work" || exit 1

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
