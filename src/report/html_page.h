// The fixed parts of the HTML catalogue: the page before the catalogue's JSON and the page
// after it, with its style and its script. The JSON is
//   {"title":"...",
//    "disks":[[name, comment, category, files, bytes, indexed, root directory], ...],
//    "dirs":[[parent directory or -1, name, comment, category], ...],
//    "files":[[directory, name, ext, size, date, comment, category, archive or -1], ...]}
// with disks in volume-name order, each directory after its parent, and each member after
// its archive (the archive a number in "files").
#pragma once

namespace report {

// Followed by the title (escaped), then HTML_TITLE_END.
inline constexpr const char* HTML_PAGE_START = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)PAGE";

// Followed by the catalogue's JSON, then HTML_PAGE_END.
inline constexpr const char* HTML_TITLE_END = R"PAGE(</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 1em 2em; color: #222; background: #fdfdfb; }
h1 { font-size: 1.5em; margin: 0 0 .5em; }
h2 { font-size: 1.15em; margin: 1.2em 0 .4em; }
table { border-collapse: collapse; }
th, td { text-align: left; padding: 2px 10px 2px 0; vertical-align: top; }
th { border-bottom: 1px solid #999; }
td.n, th.n { text-align: right; }
.name { font-family: monospace; white-space: pre; }
.comment { color: #145; }
.category { color: #755; }
.category:not(:empty)::before { content: "["; }
.category:not(:empty)::after { content: "]"; }
#find { font: inherit; font-family: monospace; width: 24em; padding: 3px 6px; }
#count { margin: .4em 0; color: #444; }
ul.tree { list-style: none; margin: 0; padding-left: 1.4em; }
details > summary { cursor: pointer; }
details.disk > summary { font-weight: bold; }
li.file > span, summary > span { margin-right: .8em; }
</style>
</head>
<body>
<h1 id="title"></h1>
<p><label for="find">Find: </label><input id="find" type="search" autocomplete="off"
 placeholder="*.TXT, G*.*, or words of a comment" autofocus></p>
<p id="count"></p>
<table id="results" hidden>
<thead><tr><th>Disk</th><th>Subdirectory</th><th>File name</th><th class="n">Size</th>
<th>Date</th><th>Archive</th><th>Comment</th><th>Category</th></tr></thead>
<tbody id="rows"></tbody>
</table>
<h2>Volumes</h2>
<table id="volumes">
<thead><tr><th>Volume</th><th class="n">Files</th><th class="n">Bytes</th><th>Indexed</th>
<th>Comment</th><th>Category</th></tr></thead>
<tbody></tbody>
</table>
<h2>Disks</h2>
<div id="trees"></div>
<script id="catalogue" type="application/json">)PAGE";

// The script reads rows by position, so a change of field order must be made here and in the
// writer alike. One pass gives each directory its disk: roots are set first, and a child copies
// its parent's, which works only because parents come earlier. Catalogue texts enter through
// textContent and never become markup. A directory's list is built at its first opening; later
// openings find more than the summary there and stop. A search counts every match but draws at
// most 1000 rows. "*.TXT" splits into name "*" and extension "TXT"; a member is shown at its
// archive's place.
inline constexpr const char* HTML_PAGE_END = R"PAGE(</script>
<script>
"use strict";
const C = JSON.parse(document.getElementById("catalogue").textContent);
const LIMIT = 1000;
const subdirs = C.dirs.map(() => []);
const filesIn = C.dirs.map(() => []);
const members = new Map();
const diskOf = new Array(C.dirs.length);
C.disks.forEach((d, i) => { diskOf[d[6]] = i; });
C.dirs.forEach((d, i) => {
  if (d[0] >= 0) { subdirs[d[0]].push(i); diskOf[i] = diskOf[d[0]]; }
});
C.files.forEach((f, i) => {
  if (f[7] >= 0) {
    if (!members.has(f[7])) members.set(f[7], []);
    members.get(f[7]).push(i);
  } else {
    filesIn[f[0]].push(i);
  }
});
const paths = new Array(C.dirs.length);
function pathOf(dir) {
  if (paths[dir] === undefined)
    paths[dir] = C.dirs[dir][0] < 0 ? "\\" :
      (C.dirs[dir][0] === C.disks[diskOf[dir]][6] ? "" : pathOf(C.dirs[dir][0])) + "\\" + C.dirs[dir][1];
  return paths[dir];
}
function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined && text !== null) e.textContent = text;
  return e;
}
function fileName(f) { return f[2] === "" ? f[1] : f[1] + "." + f[2]; }

// The tests of the cataloguer's quick find and text search, on ASCII upper case as it does.
function upper(s) { return s.replace(/[a-z]/g, c => c.toUpperCase()); }
function matches(p, t) {
  if (p.length > 1 && p[0] === "*") return t.includes(p.slice(1));
  let at = 0;
  for (const c of p) {
    if (c === "*") return true;
    if (c === "?") { if (at < t.length) at++; continue; }
    if (at >= t.length || t[at] !== c) return false;
    at++;
  }
  return at === t.length;
}
function splitSpec(s) {
  let at = 0, name = "";
  while (at < s.length && s[at] !== "." && name.length < 8) name += s[at++];
  let star = name.includes("*");
  if (at < s.length && s[at] === "*") { star = true; at++; }
  const dot = s.indexOf(".", at);
  const ext = dot >= 0 ? s.slice(dot + 1, dot + 4) : (star ? "*" : "");
  return [name, ext];
}
// Each word typed is a file pattern (quick find) and a search string (text search): a file
// shows when a pattern takes its name and extension, or a string lies in its name,
// extension, comment or category.
// The upper-case texts each search compares, made once: [name, ext, comment, category].
const searched = C.files.map(f => [upper(f[1]), upper(f[2]), f[5] === null ? null : upper(f[5]),
                                   f[6] === null ? null : upper(f[6])]);
function finder(text) {
  const words = upper(text).split(/[\s,]+/).filter(w => w !== "");
  if (words.length === 0) return null;
  const specs = words.map(splitSpec);
  const strings = words.map(w => "*" + w.slice(0, 12));
  return i => {
    const [name, ext, comment, category] = searched[i];
    for (const s of specs) if (matches(s[0], name) && matches(s[1], ext)) return true;
    for (const s of strings) {
      if (matches(s, name) || matches(s, ext)) return true;
      if ((comment !== null && matches(s, comment)) || (category !== null && matches(s, category)))
        return true;
    }
    return false;
  };
}
function resultRow(i) {
  const f = C.files[i];
  const container = f[7] >= 0 ? C.files[f[7]] : f;
  const tr = document.createElement("tr");
  tr.append(el("td", "name", C.disks[diskOf[container[0]]][0]), el("td", "name", pathOf(container[0])),
            el("td", "name", fileName(f)), el("td", "n", f[3]), el("td", "", f[4]),
            el("td", "name", f[7] >= 0 ? fileName(container) : ""),
            el("td", "comment", f[5]), el("td", "category", f[6]));
  return tr;
}
function search() {
  const test = finder(document.getElementById("find").value);
  const rows = document.getElementById("rows");
  const table = document.getElementById("results");
  const count = document.getElementById("count");
  rows.replaceChildren();
  if (!test) { table.hidden = true; count.textContent = ""; return; }
  let n = 0;
  const shown = document.createDocumentFragment();
  for (let i = 0; i < C.files.length; i++) {
    if (!test(i)) continue;
    if (n++ < LIMIT) shown.append(resultRow(i));
  }
  rows.append(shown);
  table.hidden = n === 0;
  count.textContent = n === 0 ? "No files match selection criteria" :
    n + " files match selection criteria" + (n > LIMIT ? " (the first " + LIMIT + " shown)" : "");
}

function texts(parent, comment, category) {
  parent.append(el("span", "comment", comment), el("span", "category", category));
}
function fileItem(i) {
  const f = C.files[i];
  const li = el("li", "file");
  li.append(el("span", "name", fileName(f)), el("span", "n", f[3]), el("span", "", f[4]));
  texts(li, f[5], f[6]);
  const inside = members.get(i);
  if (inside) {
    const ul = el("ul", "tree");
    for (const m of inside) ul.append(fileItem(m));
    li.append(ul);
  }
  return li;
}
// A directory's contents are made when it is first opened.
function directory(dir, summaryParts, cls) {
  const details = el("details", cls);
  const summary = el("summary");
  summary.append(...summaryParts);
  details.append(summary);
  details.addEventListener("toggle", () => {
    if (!details.open || details.childElementCount > 1) return;
    const ul = el("ul", "tree");
    for (const s of subdirs[dir]) {
      const li = el("li");
      const name = el("span", "name", C.dirs[s][1] + "\\");
      const comment = el("span", "comment", C.dirs[s][2]);
      const category = el("span", "category", C.dirs[s][3]);
      li.append(directory(s, [name, comment, category], "dir"));
      ul.append(li);
    }
    for (const f of filesIn[dir]) ul.append(fileItem(f));
    details.append(ul);
  });
  return details;
}

document.title = C.title;
document.getElementById("title").textContent = C.title;
const volumes = document.querySelector("#volumes tbody");
const trees = document.getElementById("trees");
for (const d of C.disks) {
  const tr = document.createElement("tr");
  tr.append(el("td", "name", d[0]), el("td", "n", d[3]), el("td", "n", d[4]), el("td", "", d[5]),
            el("td", "comment", d[1]), el("td", "category", d[2]));
  volumes.append(tr);
  trees.append(directory(d[6], [el("span", "name", d[0] + ":\\"), el("span", "comment", d[1]),
                                el("span", "category", d[2])], "disk"));
}
for (const event of ["input", "change", "search"])
  document.getElementById("find").addEventListener(event, search);
search();
</script>
</body>
</html>
)PAGE";

}  // namespace report
