// How the cataloguer meets a drive: the report of an error met while a disk is read, and
// reading and writing volume labels ("Label disk").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"

namespace indexing {

// Reports critical_error as "<name> error reading disk." (highlighted) and restores the
// handler. Without `no_record` the disk being built (`disk`, the record at catalog.nv) stays
// in the catalog, counted, under the name "Sick Disk  ".
void report_disk_error(bool no_record, catalog::DiskRecord& disk);

// Asks for a label, writes it on `drive` (a letter) with today's date and the time, and
// returns it (11 characters, blank-padded); nothing when none was entered, the drive was not
// ready or the write failed (each reported).
std::optional<std::string> write_label(char drive);

// The label query on the drive of `spec`, under the trap: the label (11 characters), or
// nothing when the disk has none or a critical error stopped the query (which is reported,
// and leaves critical_error set).
std::optional<std::string> read_label(std::string_view spec);

// The command "Label disk", on the labeling drive.
void label_disk();

}  // namespace indexing
