// The two outputs of dkcleave: every disk goes to the output its mark names, and its
// subdirectory and file records follow it there, renumbered so that each output is a
// consistent database of its own. The input is read once, record by record; only per-disk
// values are held.
//
// A record's new number is the number of records of its kind before it in the input that
// went to the same output (plus one for subdirectories, after the shared root entry). As the
// records of a disk are contiguous and the disks in order, a parent's new number follows
// from how many records of the other output came before its disk's run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dbfile/database_codec.h"

namespace utilities {

struct CleaveOutput {
    std::FILE* stream = nullptr;
    // What went there; the header written first holds 0, 1, 0 until it is patched.
    uint32_t disks = 0;
    uint32_t subdirs = 1;
    uint32_t files = 0;
};

enum class CleaveResult { OK, READ_ERROR, WRITE_ERROR };

// `in` stands after the disk records, which are `disks`; `marks` gives each disk's output
// (0 or 1). Records whose numbers do not fit the input's own layout (a disk, subdirectory or
// archive outside the file or out of order) are damage: READ_ERROR.
CleaveResult cleave_records(std::FILE* in, const dbfile::Header& header,
                            const std::vector<dbfile::DiskEntry>& disks,
                            const std::vector<uint8_t>& marks, CleaveOutput (&outputs)[2]);

}  // namespace utilities
