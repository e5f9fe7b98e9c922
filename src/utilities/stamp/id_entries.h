// The copy that dkstamp makes: every record of the input, with the ".ID" entries a database
// made without them lacks inserted before the first file of each disk root and of each
// subdirectory, old "DUMMY_EN"."TRY" entries turned into root entries, and archive members'
// parents shifted past what was inserted. The header's file count is the input's; the caller
// patches it with the number inserted.
#pragma once

#include <cstdint>
#include <cstdio>

#include "dbfile/database_codec.h"

namespace utilities {

enum class StampResult { OK, READ_ERROR, WRITE_ERROR };

struct StampOutcome {
    StampResult result = StampResult::OK;
    uint32_t inserted = 0;
};

// Copies the records after the header `header` of `in` (already read) to `out`, header
// first, in the variant `written` (the input's, or the extended one for a copy that outgrows
// the standard layout).
StampOutcome add_id_entries(std::FILE* in, const dbfile::Header& header, std::FILE* out,
                            dbfile::Variant written);

}  // namespace utilities
