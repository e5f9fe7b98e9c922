// How the cataloguer meets a drive: the readiness check, the critical-error trap and its
// names, the report of an error met while a disk is read, writing volume labels, and the two
// commands that touch a drive directly ("Label disk" and "^D list directory").
//
// There is no interrupt 24h here: the drive layer (platform/drives.h) hands every failure
// back as a status that carries the DOS critical-error code. So "installing the handler"
// means that from then on the statuses of disk calls passed through trap_critical are
// recorded in critical_error exactly as DOS's handler call would have recorded them, and
// the failing call returns its error to the caller, as it does under DOS with the answer
// Fail. Nothing ever asks the user to abort, retry or fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"

namespace indexing {

// 0 when no critical error happened since it was last cleared, else the DOS code + 1.
// Cleared by install_critical_handler and by the indexing run before each disk; written only
// by trap_critical and by them.
extern int critical_error;

// Clears critical_error and starts recording; restore stops recording and keeps the value.
void install_critical_handler();
void restore_critical_handler();
bool critical_handler_installed();

// What DOS's handler would do with the outcome of one disk call: while the handler is
// installed, a critical-error status (a DOS code, >= 0) is recorded in critical_error.
// Returns `status` unchanged so that calls can be wrapped in place.
int trap_critical(int status);

// The name of a DOS critical-error code; codes outside the table are "Unknown".
std::string_view critical_error_name(int code);

// Reports critical_error as "<name> error reading disk." (highlighted) and restores the
// handler. Without `no_record` the disk being built (`disk`, the record at catalog.nv) stays
// in the catalog, counted, under the name "Sick Disk  ".
void report_disk_error(bool no_record, catalog::DiskRecord& disk);

// 0 when the drive of `path` ("A:..." or, without a drive, the current drive) is ready; 1 when
// the user gave up after a not-ready disk, or the drive does not exist.
int Readychk(std::string_view path);

// Asks for a label, writes it on `drive` (a letter) with today's date and the time, and
// returns it (11 characters, blank-padded); nothing when none was entered, the drive was not
// ready or the write failed (each reported).
std::optional<std::string> write_label(char drive);

// The label query on the drive of `spec`, under the trap: the label (11 characters), or
// nothing when the disk has none or a critical error stopped the query (which is reported,
// and leaves critical_error set).
std::optional<std::string> read_label(std::string_view spec);

// The commands "Label disk" (on the labeling drive) and "^D list directory".
void label_disk();
void list_directory();

}  // namespace indexing
