/*
 * Runs one format's parser over an archive file and turns what it finds into catalogue records,
 * comments, questions and messages. extract_archive asks and opens, parse sets up the options and
 * a CatalogSink, and the parser calls back into that sink for each member or comment. A sink
 * method that answers Flow::stop ends the parsing. Three pieces of state outlive a call: the
 * catalogue, the console's stop flag, and the list of long names that waits for
 * take_member_long_names.
 */
#include "extract/archive_driver.h"

#include <csignal>
#include <string>
#include <utility>

#include "catalog/catalog.h"
#include "catalog/record_numbers.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "extract/archive_members.h"
#include "extract/member_long_names.h"
#include "platform/drives.h"

namespace extract {

namespace {

using catalog::catalog;

// Gathered over successive archives until taken. Each entry holds a record number, so one kept
// after the catalogue is replaced would name the wrong file.
std::vector<MemberLongName> member_long_names;
const common::StateReset reset_member_long_names{[] { member_long_names.clear(); }};

// Whether a member's 8.3 name loses more of its whole name than its case.
bool name_lost(const catalog::FileRecord& member, std::string_view long_name) {
    // Rebuilds NAME.EXT and compares it with the long name's case key: "Readme.txt" held as
    // README.TXT has lost only its case, while a name that had to be shortened differs.
    std::string short_name(catalog::name_of(member));
    // The dot is added only before an extension; otherwise a member NOEXT would be compared as
    // "NOEXT." and seem lost.
    if (!catalog::ext_of(member).empty()) short_name += "." + std::string(catalog::ext_of(member));
    return common::dos_case_key(long_name) != short_name;
}

// Takes at most N - 1 characters, so a char[9] field keeps 8. No terminator is written: the field
// must already hold zeros past the text.
template <std::size_t N>
void copy_as_stored(char (&field)[N], std::string_view text) {
    text = text.substr(0, N - 1);
    text.copy(field, text.size());
}

// The catalogue's sink: records under the archive's own record (the walk's last), the
// console's questions and messages, and the stop flags.
class CatalogSink final : public MemberSink {
  public:
    // Keeps a reference to the format and a view of the name, so both must outlive the sink.
    CatalogSink(const ArchiveFormat& format, std::string_view file_name,
                catalog::FileNumber archive, bool has_archive)
        : format_(format), file_name_(file_name), archive_(archive), has_archive_(has_archive) {}

    // Builds the record in the slot at catalog.nf, which counts only once commit_member succeeds.
    // The comment must therefore be set before the commit, and a failure before it leaves no new
    // record.
    Flow add_member(const Member& m) override {
        // A name to be kept as stored is withheld here and copied into the fields below as it is.
        if (!new_member(archive_, m.as_stored ? std::string_view() : m.name, m.date, m.time,
                        m.size)) {
            console::indexing_stopped = 1;  // no room left in the arrays
            return Flow::stop;
        }
        catalog::FileRecord& member = catalog.files[catalog.nf];
        if (m.as_stored) {
            copy_as_stored(member.name, m.name);
            copy_as_stored(member.ext, m.ext);
        }
        if (!m.comment.empty() && set_comment(member, m.comment) == Flow::stop) {
            // The slot is emptied so that the next record built there does not start with this
            // one's name and comment.
            member = catalog::FileRecord{};  // not committed
            return Flow::stop;
        }
        // Number and name comparison are taken before the commit, while nf still points at this
        // member. The long name is listed only after the commit, so no entry names a record that
        // was refused.
        const catalog::FileNumber number = catalog.nf;
        const bool long_name_lost = !m.long_name.empty() && name_lost(member, m.long_name);
        if (commit_member() != 0) return Flow::stop;
        if (long_name_lost) member_long_names.push_back({number, std::string(m.long_name)});
        ++members_;
        return Flow::go_on;
    }

    Flow set_archive_comment(std::span<const uint8_t> text) override {
        return set_comment(catalog.files[archive_], text);
    }

    Flow set_member_comment(std::size_t n, std::span<const uint8_t> text) override {
        // Members lie right behind the archive's record, counted from 1. With the archive at 5 and
        // three members committed, n = 3 is record 8 and n = 4 is ignored; when only comments are
        // wanted, members_ stays 0 and each n is ignored.
        if (n == 0 || n > members_) return Flow::go_on;  // names nothing recorded here
        return set_comment(catalog.files[archive_ + n], text);
    }

    Flow set_category(std::string_view text) override {
        if (!has_archive_) return Flow::go_on;  // no record to give the text to
        if (set_image_category(catalog.files[archive_], text, format_.routine) != 0)
            return Flow::stop;
        return check_memory();
    }

    // The answer and the stop flag are separate: Flow::stop ends this parser either way, but
    // whether the flag stays set, and so reaches beyond this archive, depends on the format.
    Flow check_memory() override {
        const auto stopped = console::indexing_stopped;
        const int status = memory_check();
        keep_stop_flag(stopped);
        return status == 0 ? Flow::go_on : Flow::stop;
    }

    // Only ZIP archives span disks; the questions name them.
    DiskChange change_disk(Disk which, MemberFile& file) override {
        // The file is closed before the question, as the disk it lies on is about to leave the
        // drive.
        close_member_file(file);
        const bool next = which == Disk::next;
        show_on_message_line({"ZIP file directory for ", console::glyphs(file_name_),
                              " spans disks, insert ", next ? "next" : "previous", " disk\n"});
        console::put_prompt(next ? "Hit space when ready, any other to stop indexing: "
                                 : "Hit space when ready, any other to skip this ZIP file: ");
        // Stays declined for any key but the space; the file is then left closed.
        DiskChange change = DiskChange::declined;
        if (console::get_key() == ' ') {
            // The disk in the drive is now the one wanted: an image queue moves on.
            platform::drive_next_disk(platform::drive_of(file.full_name));
            change = reopen_member_file(file, !next) == 0 ? DiskChange::changed
                                                          : DiskChange::cannot_open;
        }
        // Without the rest of the directory the rest of the disk is not worth reading.
        if (next && change != DiskChange::changed) console::indexing_stopped = 1;
        // Only a failure to get the next disk raises the stop flag; without the previous one just
        // this archive is given up.
        return change;
    }

  private:
    // Every comment, of a member or of the archive, goes through here, so low memory is handled
    // alike for both.
    Flow set_comment(catalog::FileRecord& record, std::span<const uint8_t> text) {
        const auto stopped = console::indexing_stopped;
        const int status = set_comment_from_text(record, text.data(), text.size(), format_.routine);
        keep_stop_flag(stopped);
        return status == 0 ? Flow::go_on : Flow::stop;
    }
    // A format whose low memory stops only its reader leaves the flag as it was.
    void keep_stop_flag(std::sig_atomic_t before) const {
        // Puts back the earlier value rather than 0, so a stop already requested before the call
        // is not lost.
        if (format_.low_memory == LowMemory::stops_reader) console::indexing_stopped = before;
    }

    const ArchiveFormat& format_;
    std::string_view file_name_;
    // Holds 0 when there is no archive record, which is also a valid index; has_archive_ tells the
    // two apart.
    catalog::FileNumber archive_;
    bool has_archive_;
    // Counts committed members only; it is the upper bound for set_member_comment.
    std::size_t members_ = 0;
};

ExtractResult result_of(ParseResult result) {
    switch (result) {
        case ParseResult::done:
            return EXTRACT_DONE;
        case ParseResult::not_mine:
            return EXTRACT_NOT_MINE;
        case ParseResult::skipped:
            return EXTRACT_SKIPPED;
        case ParseResult::cannot_open:
            return EXTRACT_CANNOT_OPEN;
        case ParseResult::stopped:
            return EXTRACT_STOPPED;
        case ParseResult::corrupted:
        case ParseResult::unknown_header:
            return EXTRACT_CORRUPTED;
    }
    // Reached only by a value that is none of the enumerators.
    return EXTRACT_CORRUPTED;
}

// The parser's run on the open file, from where the archive begins.
ParseResult parse(const ArchiveFormat& format, std::string_view file_name, uint16_t setting,
                  MemberFile& file) {
    catalog::FileNumber archive = 0;
    const bool has_archive = archive_record(archive);
    // A format that makes members needs an archive record to put them under.
    if (format.makes == Makes::members && !has_archive) return ParseResult::not_mine;
    // A format with a find function looks for its own beginning; failure to find it or to seek
    // there means not_mine, which prints nothing. Without one, parsing begins where opening left
    // the file.
    if (format.find) {
        uint64_t start = 0;
        if (!format.find(file, start) || !seek_to(file, static_cast<int64_t>(start)))
            return ParseResult::not_mine;
    }
    ParseOptions options;
    options.only_comments = setting == ONLY_COMMENTS;
    options.comments = config::settings.extract_archive_comments != 0;
    // Without an archive record, index 0 would give some other file's extension.
    if (has_archive) options.ext = catalog::ext_of(catalog.files[archive]);
    CatalogSink sink(format, file_name, archive, has_archive);
    return format.parse(file, sink, options);
}

}  // namespace

ExtractResult extract_archive(std::string_view search_spec, std::string_view file_name,
                              uint16_t setting, const ArchiveFormat& format) {
    // The name is tested before the question, so the user is not asked about a file this format
    // does not take.
    if (format.takes_name && !format.takes_name(file_name)) return EXTRACT_NOT_MINE;
    if (ask_extract(file_name) != 0) return EXTRACT_SKIPPED;
    MemberFile file;
    if (open_member_file(search_spec, file_name, file) != 0) return EXTRACT_CANNOT_OPEN;
    const ParseResult result = parse(format, file_name, setting, file);
    // Closed before any message is written; from here on the result alone decides what happens.
    close_member_file(file);
    if (result == ParseResult::corrupted)
        report_corrupted(search_spec, file_name, format.corrupted);
    // Reported with its own text, yet result_of returns EXTRACT_CORRUPTED for it too, so callers
    // cannot tell the two apart.
    if (result == ParseResult::unknown_header) {  // on the line as it stands
        const std::string name = std::string(directory_of(search_spec)) + std::string(file_name);
        console::put_glyphs(name, console::DEST_SCREEN);
        console::put_text(format.unknown_header, console::DEST_SCREEN);
        // The screen gets name and message by separate calls; the message sink gets them joined as
        // one text.
        const std::string text = name + std::string(format.unknown_header);
        console::screen.work_area_used = true;
        console::tell_message_sink(text);
    }
    return result_of(result);
}

std::vector<MemberLongName> take_member_long_names() {
    // The exchange leaves an empty list behind, so each name is handed out once.
    return std::exchange(member_long_names, {});
}

}  // namespace extract
