// The value of DKLDRIVES, split: "A=~/floppies/*.img,B=/dev/sdb,E=one.img;two.img" names for
// each letter its sources as they were written (a glob pattern, a path, or a ';'-separated
// list of them). Nothing here looks at the file system; the drive layer expands the home
// directory and the patterns and tells directories from images.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DriveMapping {
    char letter = 0;                   // upper case A-Z
    std::vector<std::string> sources;  // none empty
    bool listed = false;               // written as a ';'-separated list: a queue
};

// Entries that are not "<letter>=<something>" are skipped; a letter mapped twice keeps the
// last entry, as it is applied last.
std::vector<DriveMapping> parse_drive_map(std::string_view value);

}  // namespace platform
