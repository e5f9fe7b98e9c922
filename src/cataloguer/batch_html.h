// disklore --html FILE: the catalogue as one web page, written in place of any older file
// only once it is complete, with a progress line while a large one is written to a terminal.
#pragma once

#include <string>

namespace cataloguer {

// Writes the page of the catalogue in memory to `name`; 0, or 1 after a message on standard
// error.
int write_html_page(const std::string& name);

}  // namespace cataloguer
