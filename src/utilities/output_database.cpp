/*
 * Gives the utilities one way to write a database through the platform's replacement files. An
 * output is created, filled through its stream, flushed, given its final counts where they were
 * not known at the start, and committed alone or together with a second one.
 */
#include "utilities/output_database.h"

#include "config/program.h"
#include "platform/host_path.h"
#include "platform/replacement_patch.h"

namespace utilities {

int create_output(OutputDatabase& output, const std::string& name) {
    output.name = name;
    if (platform::begin_replacement(output.file, platform::host_path(name)) != 0) return 1;
    // The records come in blocks of their own (BlockWriter), which the stream writes as they
    // are rather than copying them through a buffer.
    std::setvbuf(output.file.stream, nullptr, _IONBF, 0);
    return 0;
}

int flush_output(OutputDatabase& output) {
    // The stream is unbuffered, so fflush may have nothing left to send; a write that failed
    // earlier is found by the file's own flag.
    return std::fflush(output.stream()) != 0 || output.file.write_failed ? 1 : 0;
}

int patch_counts(OutputDatabase& output, dbfile::Variant variant, uint32_t disks, uint32_t subdirs,
                 uint32_t files) {
    // The counts are encoded in memory first, as the patch takes plain bytes and their length
    // depends on the variant.
    char bytes[12];
    std::FILE* counts = fmemopen(bytes, sizeof bytes, "wb");
    if (!counts) return 1;
    const bool encoded = dbfile::write_counts(counts, variant, disks, subdirs, files) == 0 &&
                         std::fflush(counts) == 0;
    const long n = std::ftell(counts);
    std::fclose(counts);
    if (!encoded || n <= 0) return 1;
    return platform::patch_replacement(output.file,
                                       dbfile::counts_offset(variant, config::VERSION_TEXT), bytes,
                                       static_cast<std::size_t>(n));
}

int commit_output(OutputDatabase& output) {
    return platform::commit_replacement(output.file) == platform::REPLACED ? 0 : 1;
}

platform::PairOutcome commit_output_pair(OutputDatabase& first, OutputDatabase& second) {
    return platform::commit_replacement_pair(first.file, second.file);
}

}  // namespace utilities
