// The seam between a format's reader and whatever keeps what it finds. A reader parses the
// bytes of one open file (member_file.h) and hands each member, comment or image category to
// a MemberSink; it neither asks the user nor knows the catalogue. The catalogue's sink, and
// the driver that asks, opens, reports and keeps the stop flags, are archive_driver.h's; tests
// hand a reader a sink that only records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "extract/member_file.h"

namespace extract {

// What a reader found. The driver turns it into the walk's ExtractResult and shows the
// format's message for `corrupted` and `unknown_header`.
enum class ParseResult {
    done,
    not_mine,        // not of this format; nothing shown
    corrupted,       // the format's corrupted-file message is to be shown
    unknown_header,  // a header form the reader does not know (LZH levels past 2)
    stopped,         // the sink said stop: out of memory, low memory or the file limit
    skipped,         // the user declined a question the reader had the sink ask
    cannot_open,     // a disk the reader had the sink change to could not be read
};

// Whether the reader is to go on after handing something to the sink.
enum class Flow { go_on, stop };

// One member of an archive. Its `name` has its path removed already; it is upper-cased and
// split at its first '.' into name and extension. A reader whose directory holds the two
// apart as they are to be kept (LBR) sets `as_stored`: `name` and `ext` are then taken
// letter for letter.
struct Member {
    std::string_view name;
    std::string_view ext;  // only with as_stored
    bool as_stored = false;
    uint32_t size = 0;
    uint16_t date = 0;  // DOS packed
    uint16_t time = 0;
    std::span<const uint8_t> comment;  // the member's comment text as stored; empty for none
    // The member's whole name (its last path part) in the PC code page, for a reader whose
    // names may be longer than 8.3; empty when the reader has none beyond `name`.
    std::string_view long_name;
};

// The disks a spanned archive continues on, relative to the one the file was opened from.
enum class Disk { previous, next };
// How a change of disk went: the same file is open from its start on the other disk, or the
// user declined, or the file could not be read there.
enum class DiskChange { changed, declined, cannot_open };

class MemberSink {
  public:
    virtual ~MemberSink() = default;
    // One member, after those handed before it.
    virtual Flow add_member(const Member& member) = 0;
    // Comment text as stored (collapsed and cut by the sink) for the archive itself, or for
    // the n-th member this reader handed over (from 1); a number past them is ignored.
    virtual Flow set_archive_comment(std::span<const uint8_t> text) = 0;
    virtual Flow set_member_comment(std::size_t n, std::span<const uint8_t> text) = 0;
    // An image reader's text for its file's category ("640x480x256").
    virtual Flow set_category(std::string_view text) = 0;
    // Where the format looks at memory: stop when it runs low.
    virtual Flow check_memory() = 0;
    // A spanned archive: the user is asked to put in the other disk and `file` is opened
    // again from its start there.
    virtual DiskChange change_disk(Disk which, MemberFile& file) = 0;
};

// What the user's settings let a reader take.
struct ParseOptions {
    bool only_comments = false;  // the entry's "Only comments": no member records
    bool comments = false;       // "Extract comments from archive files"
    std::string_view ext;        // the archive's own extension as recorded ("ZIP", "EXE")
};

// A format's reader: the file from its position on (where the archive begins).
using ArchiveParser = ParseResult (*)(MemberFile& file, MemberSink& sink,
                                      const ParseOptions& options);

}  // namespace extract
