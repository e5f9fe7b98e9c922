/*
 * Turns a file's name and its raw archive bytes into catalogue records and messages. Opening and
 * reopening both go through load, which picks the installed reader or the drive. A member is made
 * in two steps: new_member fills the slot at catalog.nf, and commit_member counts it, so a second
 * new_member before the commit overwrites the first. Comments and categories are cleaned and cut
 * first, then checked against free memory, and only then put on the record. Running short of
 * memory sets console::indexing_stopped for the callers to see.
 */
#include "extract/archive_members.h"

#include <algorithm>
#include <cstring>

#include "catalog/catalog_notices.h"
#include "common/memory_limits.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "extract/extractor.h"
#include "platform/drives.h"
#include "platform/memory.h"

namespace extract {

MemberFileReader member_file_reader = nullptr;
const common::StateReset reset_member_file_reader{[] { member_file_reader = nullptr; }};

namespace {

using catalog::catalog;
using config::settings;

// The field keeps its last byte for the NUL, so at most N - 1 characters are copied. Clearing it
// first ends the text and leaves no bytes of a longer, older name.
template <std::size_t N>
void copy_upper(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    const std::size_t n = std::min(text.size(), N - 1);
    for (std::size_t i = 0; i < n; ++i) field[i] = common::dos_upper(text[i]);
}

enum ByteClass { PRINTABLE, SPACING };

ByteClass class_of(uint8_t c) {
    if ((c >= 0x21 && c <= 0x7E) || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xFE))
        return PRINTABLE;
    return SPACING;  // the blank, control bytes, box drawing and 0xFF alike
}

// The full name must survive close_member_file, since it is used right after. Closing first makes
// a reopen start without the earlier disk's bytes or position.
int load(MemberFile& file, bool report) {
    close_member_file(file);
    const int status = member_file_reader
                           ? member_file_reader(file.full_name, file.data, file.complete)
                           : platform::drive_open_file(file.full_name, file.drive);
    if (status != platform::DOS_OK) {
        close_member_file(file);
        if (report)
            show_on_message_line({"Unable to open ", console::glyphs(file.full_name), "\n"});
        return EXTRACT_CANNOT_OPEN;
    }
    return 0;
}

// Whether a copy of a text of `length` characters fits in free memory; when it does not,
// "Out of memory in <routine>" and indexing stops.
bool copy_fits(std::size_t length, const char* routine) {
    // Asks for one byte more than the text, so 17 characters need 18.
    if (platform::memory_for(length + 1)) return true;
    console::hit_any_key(std::string("Out of memory in ") + routine, 0);
    console::indexing_stopped = 1;
    return false;
}

}  // namespace

void show_on_message_line(std::initializer_list<console::Piece> pieces) {
    console::message_line();
    console::put_strings(false, pieces);
    console::screen.work_area_used = true;
    std::string text;
    for (const console::Piece& piece : pieces) text += piece.text;
    console::tell_message_sink(text);
}

std::string_view directory_of(std::string_view search_spec) {
    // Without the size check the unsigned subtraction would wrap for a specification under three
    // characters, and "*" would come back whole instead of giving "".
    return search_spec.substr(0, search_spec.size() >= 3 ? search_spec.size() - 3 : 0);
}

int ask_extract(std::string_view file_name) {
    if (!settings.ask_before_extracting) return 0;
    // Shown without a wait, so that the key is left for ask_yes_no to read.
    console::hit_any_key("Extract file/comment info from " + std::string(file_name) + "? ",
                         console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    return console::ask_yes_no(1) == 1 ? 0 : EXTRACT_SKIPPED;
}

int open_member_file(std::string_view search_spec, std::string_view file_name, MemberFile& file) {
    file.full_name = std::string(directory_of(search_spec)) + std::string(file_name);
    return load(file, true);
}

int reopen_member_file(MemberFile& file, bool report) {
    return load(file, report);
}

int report_corrupted(std::string_view search_spec, std::string_view file_name,
                     std::string_view message) {
    const std::string path = std::string(directory_of(search_spec)) + std::string(file_name);
    show_on_message_line({console::glyphs(path), message});
    return EXTRACT_CORRUPTED;
}

bool archive_record(catalog::FileNumber& number) {
    // nf equal to the array size is still accepted: the array is then full, but its last record
    // exists.
    if (catalog.nf == 0 || catalog.nf > catalog.files.size()) return false;
    number = catalog.nf - 1u;
    return true;
}

bool new_member(catalog::FileNumber archive, std::string_view bare_name, uint16_t date,
                uint16_t time, uint32_t size) {
    if (catalog.nf >= catalog.files.size() || archive >= catalog.nf) return false;
    const std::size_t dot = bare_name.find('.');
    catalog::FileRecord& member = catalog.files[catalog.nf];
    // The slot may hold an earlier record, whose comment or category would otherwise pass to this
    // member.
    member = catalog::FileRecord{};
    copy_upper(member.name, bare_name.substr(0, dot));
    copy_upper(member.ext,
               dot == std::string_view::npos ? std::string_view() : bare_name.substr(dot + 1));
    member.date = date;
    member.time = time;
    member.size = size;
    member.disk = catalog.files[archive].disk;
    member.member = true;
    member.parent = archive;
    return true;
}

int commit_member() {
    if (catalog::count_file() == 0) return 0;
    catalog::limit_reached(catalog::Limit::FILES);
    return EXTRACT_STOPPED;
}

// Exactly the threshold still passes; one byte less stops.
int memory_check() {
    if (platform::free_memory() >= common::ALMOST_OUT_OF_MEMORY_BYTES) return 0;
    console::hit_any_key("Almost out of memory, directory partially processed", 0);
    console::indexing_stopped = 1;
    return EXTRACT_STOPPED;
}

std::string collapse_blanks(const uint8_t* text, std::size_t length) {
    if (const void* nul = std::memchr(text, 0, length))
        length = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - text);
    std::string out;
    int run = 0;  // blanks and control bytes since the last printable byte
    for (std::size_t i = 0; i < length; ++i) {
        if (class_of(text[i]) == PRINTABLE) {
            out += static_cast<char>(text[i]);
            run = 0;
            continue;
        }
        if (out.empty()) continue;  // leading ones are dropped
        // Only the first two of a run give a blank, so a tab, CR and LF between "A" and "B" leave
        // "A  B".
        if (++run <= 2) out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string comment_from_text(const uint8_t* text, std::size_t length) {
    // The limit counts raw bytes before collapsing, so text beyond it is not taken even when
    // collapsing makes room.
    std::string out = collapse_blanks(text, std::min(length, MAX_COMMENT_TEXT));
    if (out.size() > settings.longest_comment) out.resize(settings.longest_comment);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int set_comment_from_text(catalog::FileRecord& record, const uint8_t* text, std::size_t length,
                          const char* routine) {
    std::string comment = comment_from_text(text, length);
    if (comment.empty()) return 0;
    // Checked before the record is touched, so a failure keeps the old comment.
    if (!copy_fits(comment.size(), routine)) return 1;
    record.comment = std::move(comment);
    return 0;
}

int set_image_category(catalog::FileRecord& record, std::string_view text, const char* routine) {
    // With a limit of 5, "VGA, monochrome" is cut to "VGA, " and then trimmed to "VGA".
    text = text.substr(0, settings.longest_category);
    // A cut through ", monochrome" would leave a dangling separator.
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.remove_suffix(1);
    if (text.empty()) {
        record.category.reset();
        return 0;
    }
    if (!copy_fits(text.size(), routine)) return 1;
    record.category = std::string(text);
    return 0;
}

}  // namespace extract
