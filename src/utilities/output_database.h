// A database the utilities write. The bytes go to a temporary file beside the output's name
// and only a complete file is put in place, so a failed or abandoned run leaves whatever had
// that name as it was and never a half file under it.
#pragma once

#include <cstdint>
#include <string>

#include "dbfile/database_codec.h"
#include "platform/safe_replace.h"

namespace utilities {

struct OutputDatabase {
    std::string name;  // as the user gave it
    platform::ReplacementFile file;
    std::FILE* stream() const { return file.stream; }
};

// Starts writing `name` (afresh, dropping what was written, when `output` was in use); 0, or 1
// when no file can be created there.
int create_output(OutputDatabase& output, const std::string& name);

// Sends what the stream holds on to the file; 0, or 1 when a write failed.
int flush_output(OutputDatabase& output);

// Writes the three counts over those of a header written by this program (version text
// "5.33"); 0, or 1 when that fails. Writing goes on at the end.
int patch_counts(OutputDatabase& output, dbfile::Variant variant, uint32_t disks, uint32_t subdirs,
                 uint32_t files);

// Flushes and closes the file and puts it in place of `name`; 0, or 1 (nothing in place).
int commit_output(OutputDatabase& output);

// Puts two outputs in place together: both, or neither (platform::commit_replacement_pair).
platform::PairOutcome commit_output_pair(OutputDatabase& first, OutputDatabase& second);

}  // namespace utilities
