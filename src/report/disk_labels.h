// Sheets of disk labels: one label per selected disk, several labels side by side in rows,
// each with the disk's name, capacity, date and counts, its comments and as many of its
// files as fit, largest first. The geometry and printer strings come from the printer
// definition file.
#pragma once

namespace report {

// The "Disk Labels" command.
void print_labels();

}  // namespace report
