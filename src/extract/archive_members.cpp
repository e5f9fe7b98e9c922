#include "extract/archive_members.h"

#include <algorithm>
#include <cstring>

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

template <std::size_t N>
void copy_upper(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    const std::size_t n = std::min(text.size(), N - 1);
    for (std::size_t i = 0; i < n; ++i) field[i] = common::upper_ascii(text[i]);
}

enum ByteClass { PRINTABLE, SPACING };

ByteClass class_of(uint8_t c) {
    if ((c >= 0x21 && c <= 0x7E) || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xFE))
        return PRINTABLE;
    return SPACING;  // the blank, control bytes, box drawing and 0xFF alike
}

int load(MemberFile& file, bool report) {
    close_member_file(file);
    const int status = member_file_reader
                           ? member_file_reader(file.full_name, file.data, file.complete)
                           : platform::drive_open_file(file.full_name, file.drive);
    if (status != platform::DOS_OK) {
        close_member_file(file);
        if (report) show_on_message_line("Unable to open " + file.full_name + "\n");
        return EXTRACT_CANNOT_OPEN;
    }
    return 0;
}

// Reads from the drive's file: through the buffer, or straight into `out` for a read as
// large as the buffer.
std::size_t read_from_drive(MemberFile& file, uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n && file.position < file.drive.size) {
        const uint64_t buffer_end = file.buffer_start + file.buffer.size();
        if (file.position >= file.buffer_start && file.position < buffer_end) {
            const std::size_t take = static_cast<std::size_t>(
                std::min<uint64_t>(n - got, buffer_end - file.position));
            std::memcpy(out + got, file.buffer.data() + (file.position - file.buffer_start),
                        take);
            got += take;
            file.position += take;
            continue;
        }
        std::size_t read = 0;
        if (n - got >= MEMBER_READ_BUFFER) {
            platform::drive_read_at(file.drive, file.position, out + got, n - got, read);
            got += read;
            file.position += read;
        } else {
            file.buffer.resize(MEMBER_READ_BUFFER);
            platform::drive_read_at(file.drive, file.position, file.buffer.data(),
                                    file.buffer.size(), read);
            file.buffer.resize(read);
            file.buffer_start = file.position;
        }
        if (read == 0) break;  // the disk holds less than the directory says, or failed
    }
    return got;
}

}  // namespace

void show_on_message_line(std::string_view text) {
    console::message_line();
    console::put_text(text, console::DEST_SCREEN);
    console::screen.work_area_used = true;
}

void close_member_file(MemberFile& file) {
    file.drive.close();
    file.buffer.clear();
    file.buffer.shrink_to_fit();
    file.buffer_start = 0;
    file.data.clear();
    file.data.shrink_to_fit();
    file.complete = true;
    file.position = 0;
}

std::size_t read_bytes(MemberFile& file, uint8_t* out, std::size_t n) {
    if (file.drive.is_open()) return read_from_drive(file, out, n);
    if (file.position >= file.data.size()) return 0;
    const std::size_t available = file.data.size() - static_cast<std::size_t>(file.position);
    const std::size_t got = std::min(n, available);
    std::memcpy(out, file.data.data() + file.position, got);
    file.position += got;
    return got;
}

bool seek_to(MemberFile& file, int64_t position) {
    if (position < 0) return false;
    uint64_t length = 0;
    if (!file_length(file, length) && static_cast<uint64_t>(position) > length) return false;
    file.position = static_cast<uint64_t>(position);
    return true;
}

bool skip_bytes(MemberFile& file, uint64_t n) {
    // Positions stay far below the overflow of a signed 64-bit number: n is at most 32 bits.
    if (n > UINT32_MAX || file.position > (uint64_t{1} << 40)) return false;
    return seek_to(file, static_cast<int64_t>(file.position + n));
}

bool file_length(const MemberFile& file, uint64_t& length) {
    if (file.drive.is_open()) {
        length = file.drive.size;
        return true;
    }
    length = file.data.size();
    return file.complete;
}

std::string_view directory_of(std::string_view search_spec) {
    return search_spec.substr(0, search_spec.size() >= 3 ? search_spec.size() - 3 : 0);
}

int ask_extract(std::string_view file_name) {
    if (!settings.ask_before_extracting) return 0;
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
    show_on_message_line(std::string(directory_of(search_spec)) + std::string(file_name) +
                         std::string(message));
    return EXTRACT_CORRUPTED;
}

bool archive_record(uint16_t& number) {
    if (catalog.nf == 0 || catalog.nf > catalog.files.size()) return false;
    number = static_cast<uint16_t>(catalog.nf - 1);
    return true;
}

bool new_member(uint16_t archive, std::string_view bare_name, uint16_t date, uint16_t time,
                uint32_t size) {
    if (catalog.nf >= catalog.files.size() || archive >= catalog.nf) return false;
    const std::size_t dot = bare_name.find('.');
    catalog::FileRecord& member = catalog.files[catalog.nf];
    member = catalog::FileRecord{};
    copy_upper(member.name, bare_name.substr(0, dot));
    copy_upper(member.ext,
               dot == std::string_view::npos ? std::string_view() : bare_name.substr(dot + 1));
    member.date = date;
    member.time = time;
    member.size = size;
    member.disk = static_cast<uint16_t>((catalog.files[archive].disk & catalog::DISK_NUMBER_MASK) |
                                        catalog::MEMBER_BIT);
    member.parent = archive;
    return true;
}

int commit_member() {
    return catalog::count_file() == 0 ? 0 : EXTRACT_STOPPED;
}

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
        if (++run <= 2) out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string comment_from_text(const uint8_t* text, std::size_t length) {
    std::string out = collapse_blanks(text, std::min(length, MAX_COMMENT_TEXT));
    if (out.size() > settings.longest_comment) out.resize(settings.longest_comment);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int set_comment_from_text(catalog::FileRecord& record, const uint8_t* text, std::size_t length,
                          const char* routine) {
    std::string comment = comment_from_text(text, length);
    if (comment.empty()) return 0;
    if (!platform::memory_for(comment.size() + 1)) {
        console::hit_any_key(std::string("Out of memory in ") + routine, 0);
        console::indexing_stopped = 1;
        return 1;
    }
    record.comment = std::move(comment);
    return 0;
}

}  // namespace extract
