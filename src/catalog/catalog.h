// The in-memory database: every indexed disk, subdirectory and file (archive members and
// ".ID" entries included) in three fixed-capacity record arrays, each record addressed by
// its number. Indexing and loading append records at the counts and commit them with
// count_file, count_subdir and check_disk_limit; remove_disk is the one way a disk leaves. The
// model says nothing to the user: what the commands show about it is in catalog_notices.h.
//
// Invariants every writer keeps:
// 1. Files in use are grouped by disk, groups in ascending disk order (members included);
//    the first file of a disk is found by bisection.
// 2. Subdirectories from 1 on are grouped by disk in ascending order, each disk's one
//    contiguous run.
// 3. A non-member's parent is below ns and, when not 0, a subdirectory of the same disk; a
//    member's parent is a smaller file number, a non-member of the same disk.
// 4. Subdirectory 0 ("Root", disk 0) exists whenever the arrays are allocated and in use.
// 5. nv <= max_disks, ns <= max_subdirs, nf <= max_files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/record_array.h"
#include "catalog/record_numbers.h"
#include "catalog/record_text.h"
#include "common/text.h"

namespace catalog {

// The standard database file stores record numbers in 16 bits with bit 15 taken, so a
// catalogue within this many records of each kind is a standard one; past it, the extended
// one, which the file variant "ZUDAVAZE" holds.
constexpr uint32_t STANDARD_LIMIT = 0x4000;
// The most any array may hold: numbers keep their top bit for a mark (a member's disk number
// in the extended file, the page mark of a selection entry).
constexpr uint32_t CAPACITY_LIMIT = 0x7FFF'FFFF;

constexpr std::size_t VOLUME_LENGTH = 11;

// name .. parent are the fixed part of a file record in the database file; `flags` is never
// stored.
struct FileRecord {
    uint8_t flags = 0;  // marks of the selection, which sets them before reading them
    char name[9] = {};  // at most 8 characters; empty for a ".ID" entry
    char ext[4] = {};   // without the dot
    bool member = false;  // a member of an archive, whose parent is the archive's file number
    uint16_t date = 0;    // DOS packed date, 0 = none
    uint16_t time = 0;    // DOS packed time
    uint32_t size = 0;
    DiskNumber disk = 0;
    uint32_t parent = 0;  // a SubdirNumber, or the archive's FileNumber for a member
    RecordText comment;
    RecordText category;
};
// A million of them is the bulk of an extended catalogue's memory.
static_assert(sizeof(FileRecord) <= 40);

// The 11 volume characters and total_bytes .. bootable are the 26-byte disk record of the
// database file.
struct DiskRecord {
    char volume[12] = {};  // exactly 11 characters, blank-padded, then NUL
    uint32_t total_bytes = 0;
    uint32_t free_bytes = 0;
    uint32_t file_count = 0;  // members included, ".ID" entries not
    uint16_t subdir_count = 0;
    uint16_t date_indexed = 0;  // DOS packed date
    char bootable = 0;          // 'Y', 'N', or '?' for a dummy entry
};

// Entry 0 is the root entry shared by every disk: path "Root", disk 0.
struct SubdirRecord {
    DiskNumber disk = 0;
    std::optional<std::string> path;  // "\DOCS\OLD": no drive, leading backslash, no trailing
};

struct Catalog {
    // Sized to the capacities; only the first nv / ns / nf records are in use.
    RecordArray<DiskRecord> disks;
    RecordArray<SubdirRecord> subdirs;
    RecordArray<FileRecord> files;
    DiskNumber nv = 0;    // disks in use
    SubdirNumber ns = 0;  // subdirectories in use, the root entry included
    FileNumber nf = 0;    // files in use
    // The capacities the arrays were allocated with; max_files 0 means no arrays.
    DiskNumber max_disks = 0;
    SubdirNumber max_subdirs = 0;
    FileNumber max_files = 0;
    bool modified = false;  // changed since last saved or loaded
    bool merging = false;   // the next database read merges instead of replacing
};
// The stop flag of indexing is console::indexing_stopped, since Ctrl-Break sets it too.

// The one instance; tests reset it with `catalog = Catalog{}`.
extern Catalog catalog;

// Writes `name` into the volume field, cut or blank-padded to 11 characters.
void set_volume(DiskRecord& disk, std::string_view name);
// The 11 characters of the volume field.
std::string_view volume_of(const DiskRecord& disk);

// The name and extension fields as text. A field read from a damaged file may lack its NUL,
// so the text never runs past the field.
inline std::string_view name_of(const FileRecord& file) { return common::field_text(file.name); }
inline std::string_view ext_of(const FileRecord& file) { return common::field_text(file.ext); }
inline bool is_member(const FileRecord& file) {
    return file.member;
}
// A ".ID" entry: it stands for a disk or a subdirectory, not for a file.
inline bool is_id_entry(const FileRecord& file) {
    return file.name[0] == '\0' && !is_member(file);
}

// Bytes the record arrays and the selection list take for the given capacities, counted as
// the DOS heap that the free-memory figure stands in for held them; more than that figure
// fails the allocation. Only the standard part of each limit is counted: the arrays take
// nothing ahead, and records past it live in the machine's memory as the catalogue grows.
std::size_t array_bytes(FileNumber files, SubdirNumber subdirs, DiskNumber disks);

// Sizes the arrays from the three size-limit settings (capped to 1 .. CAPACITY_LIMIT and
// written back), discarding any data, and makes the root entry. 0 on success; 1 when the
// free-memory figure is too small for them (the arrays are then absent).
int allocate_catalog();

// Commit the record just filled at files[nf] / subdirs[ns]. 1 when the count would reach the
// capacity; the record is then not counted, and the caller says so (catalog_notices.h).
int count_file();
int count_subdir();
// Before a new disk is begun: 1 when nv has reached max_disks.
int check_disk_limit();

// The three capacities, by the limit that a count or check reports.
enum class Limit { FILES, SUBDIRS, DISKS };
uint32_t capacity_of(Limit limit);

// Releases every string and empties the catalog, keeping the arrays; the caller makes the
// root entry again (init_root_subdir) or loads it.
void clear_catalog();
// Subdirectory 0: "Root", disk 0; ns = 1.
void init_root_subdir();

// Removes the first disk numbered first_disk or later whose 11-character volume equals
// `volume` (blank-padded to 11), with all its files and subdirectories, renumbering what
// follows. 0 when removed, 1 when there is no such disk.
int remove_disk(std::string_view volume, DiskNumber first_disk);

}  // namespace catalog
