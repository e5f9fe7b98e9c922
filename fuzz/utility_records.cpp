// Any bytes as a database that a utility copies record by record, renumbering as it goes. The
// first byte picks the run:
//   bits 0-1  the utility: 0 and 3 dkcleave, 1 dkmerge (the database merged with itself),
//             2 dkstamp
//   bit 2     the magic put in front of the rest: "ZUDAVAZE" (extended) or "DISKLORE"
// then, for dkcleave, a byte whose bits (repeated) mark each disk's output; the rest is the
// database after its magic line. A utility either stops at damage or writes outputs that are
// consistent databases of their own: every record's numbers inside the output's counts, as
// the utilities' own check reads them, the records ending where the counts say, and the
// totals those of the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dbfile/database_codec.h"
#include "support/target_support.h"
#include "utilities/cleave/cleave_records.h"
#include "utilities/merge/merge_records.h"
#include "utilities/stamp/id_entries.h"
#include "utilities/utility_run.h"

namespace {

using dbfile::Header;

// The smallest a record of each kind can be, which bounds the counts a short input can meet.
constexpr std::size_t SMALLEST_DISK = 26;

std::FILE* open_bytes(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    check(f != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::rewind(f);
    return f;
}

// Reads `out` from its start: a header of `variant` (its counts are not looked at, as a
// caller may patch them afterwards), then `counts` of records, each inside them, then the end.
void check_consistent(std::FILE* out, dbfile::Variant variant, const Header& counts) {
    std::rewind(out);
    Header written;
    check(dbfile::read_header(out, written) == 0);
    check(written.variant == variant);
    Header h = counts;
    h.variant = variant;
    h.version = written.version;
    dbfile::DiskEntry disk;
    for (uint32_t d = 0; d < h.disks; ++d) check(dbfile::read_disk(out, variant, disk) == 0);
    dbfile::SubdirEntry subdir;
    for (uint32_t s = 0; s < h.subdirs; ++s) {
        check(dbfile::read_subdir(out, variant, subdir) == 0);
        check(utilities::subdir_in_file(s, subdir, h));
    }
    dbfile::FileEntry file;
    for (uint32_t i = 0; i < h.files; ++i) {
        check(dbfile::read_file(out, h, file, utilities::TEXTS) == 0);
        check(utilities::file_in_file(file.fixed, h));
    }
    check(std::fgetc(out) == EOF);
}

void cleave(std::FILE* in, const Header& header, uint8_t mark_bits) {
    std::vector<dbfile::DiskEntry> disks(header.disks);
    for (dbfile::DiskEntry& d : disks)
        if (dbfile::read_disk(in, header.variant, d) != 0) return;
    std::vector<uint8_t> marks(header.disks);
    for (std::size_t d = 0; d < marks.size(); ++d) marks[d] = mark_bits >> (d % 8) & 1;
    utilities::CleaveOutput outputs[2];
    outputs[0].stream = std::tmpfile();
    outputs[1].stream = std::tmpfile();
    check(outputs[0].stream && outputs[1].stream);
    const utilities::CleaveResult result =
        utilities::cleave_records(in, header, disks, marks, outputs);
    check(result != utilities::CleaveResult::WRITE_ERROR);
    if (result == utilities::CleaveResult::OK) {
        for (const utilities::CleaveOutput& o : outputs) {
            Header counts;
            counts.disks = o.disks;
            counts.subdirs = o.subdirs;
            counts.files = o.files;
            check_consistent(o.stream, header.variant, counts);
        }
        check(outputs[0].disks + outputs[1].disks == header.disks);
        check(outputs[0].subdirs + outputs[1].subdirs == header.subdirs + 1);  // one root each
        check(outputs[0].files + outputs[1].files == header.files);
    }
    std::fclose(outputs[0].stream);
    std::fclose(outputs[1].stream);
}

void merge(const std::string& bytes, const Header& header) {
    utilities::MergeInput inputs[2];
    for (utilities::MergeInput& input : inputs) {
        input.stream = open_bytes(bytes);
        check(dbfile::read_header(input.stream, input.header) == 0);
    }
    inputs[1].category = "merged";
    const dbfile::Variant variant = utilities::merged_variant(inputs[0].header, inputs[1].header);
    std::FILE* out = std::tmpfile();
    check(out != nullptr);
    utilities::MergeResult result =
        utilities::merge_header_and_disks(inputs, variant, out, nullptr);
    if (result == utilities::MergeResult::OK)
        result = utilities::merge_subdirs_and_files(inputs, variant, out);
    check(result != utilities::MergeResult::WRITE_ERROR);
    if (result == utilities::MergeResult::OK) {
        Header counts;
        counts.disks = 2 * header.disks;
        counts.subdirs = 2 * header.subdirs - 1;  // one root entry serves both
        counts.files = 2 * header.files;
        check_consistent(out, variant, counts);
    }
    std::fclose(out);
    for (utilities::MergeInput& input : inputs) std::fclose(input.stream);
}

void stamp(std::FILE* in, const Header& header) {
    std::FILE* out = std::tmpfile();
    check(out != nullptr);
    const utilities::StampOutcome outcome = utilities::add_id_entries(in, header, out, header.variant);
    check(outcome.result != utilities::StampResult::WRITE_ERROR);
    if (outcome.result == utilities::StampResult::OK) {
        Header counts = header;
        counts.files = header.files + outcome.inserted;
        check_consistent(out, header.variant, counts);
    }
    std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int utility = data[0] & 3;
    const bool extended = data[0] & 4;
    const uint8_t mark_bits = data[1];
    std::string bytes = extended ? "ZUDAVAZE\n" : "DISKLORE\n";
    bytes.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::FILE* in = open_bytes(bytes);
    Header header;
    // Counts that the input cannot hold are damage the utilities find record by record; the
    // bound only keeps a run from reserving for them.
    if (dbfile::read_header(in, header) == 0 && !header.release1() &&
        header.disks <= bytes.size() / SMALLEST_DISK && header.subdirs >= 1) {
        if (utility == 1)
            merge(bytes, header);
        else if (utility == 2)
            stamp(in, header);
        else
            cleave(in, header, mark_bits);
    }
    std::fclose(in);
    return 0;
}
