// The catalogue as one self-contained web page: the volumes with their comments, each disk's
// tree (collapsed, opened by a click), and a search box that filters as one types, with the
// quick-find pattern rules (*.TXT, G*.*) and the text search of names, comments and
// categories. The page needs nothing beyond itself, so it works from a file:// address and
// from any web server; the catalogue rides in it as JSON, and the trees are drawn only as
// they are opened, so that a large catalogue opens at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace report {

// Called now and then while the page is written, with the files written and their number.
using HtmlProgress = void (*)(uint64_t done, uint64_t total);

// Writes the page of the whole catalogue to `out`; 0, or 1 when writing failed.
int write_html_catalogue(std::FILE* out, const std::string& title, HtmlProgress progress);

}  // namespace report
