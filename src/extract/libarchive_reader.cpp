#include "extract/libarchive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/short_names.h"
#include "platform/utf8_characters.h"

namespace extract {

namespace {

// What libarchive is handed at a time: small, so that the output limit is looked at often
// (bzip2 can turn a few bytes into megabytes).
constexpr std::size_t CHUNK = MEMBER_READ_BUFFER;

struct Source {
    explicit Source(MemberFile& f) : file(f) {}
    MemberFile& file;
    uint64_t length = 0;  // of the file as held; an incomplete file cannot be sought from its end
    bool seekable = false;
    uint64_t read_limit = 0;
    uint64_t output_limit = 0;
    uint64_t bytes_read = 0;
    bool over_limit = false;
    bool past_end = false;  // a skip or seek went past the end: the file is cut short
    uint8_t chunk[CHUNK];
};

la_ssize_t read_chunk(archive* a, void* data, const void** out) {
    Source& s = *static_cast<Source*>(data);
    if (s.bytes_read > s.read_limit || archive_filter_bytes(a, 0) > int64_t(s.output_limit)) {
        s.over_limit = true;
        archive_set_error(a, -1, "read limit");
        return ARCHIVE_FATAL;
    }
    const std::size_t got = read_bytes(s.file, s.chunk, sizeof s.chunk);
    s.bytes_read += got;
    *out = s.chunk;
    return static_cast<la_ssize_t>(got);
}

// Forward skips and seeks stay within the file: what lies past its end is not there.
la_int64_t skip_ahead(archive*, void* data, la_int64_t request) {
    Source& s = *static_cast<Source*>(data);
    if (request <= 0) return 0;
    const uint64_t left = s.file.position < s.length ? s.length - s.file.position : 0;
    if (static_cast<uint64_t>(request) > left) s.past_end = true;
    if (left == 0) return 0;
    const uint64_t n =
        static_cast<uint64_t>(request) < left ? static_cast<uint64_t>(request) : left;
    if (!seek_to(s.file, static_cast<int64_t>(s.file.position + n))) return 0;
    return static_cast<la_int64_t>(n);
}

la_int64_t seek_within(archive*, void* data, la_int64_t offset, int whence) {
    Source& s = *static_cast<Source*>(data);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(s.file.position);
    if (whence == SEEK_END) {
        if (!s.seekable) return ARCHIVE_FATAL;
        base = static_cast<int64_t>(s.length);
    }
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return ARCHIVE_FATAL;
    if (static_cast<uint64_t>(base + offset) > s.length) {
        s.past_end = true;
        return ARCHIVE_FATAL;
    }
    if (!seek_to(s.file, base + offset)) return ARCHIVE_FATAL;
    return base + offset;
}

void allow_formats(archive* a, LibarchiveKind kind) {
    switch (kind) {
        case LibarchiveKind::tar:
        case LibarchiveKind::compressed_tar:
            archive_read_support_filter_gzip(a);
            archive_read_support_filter_bzip2(a);
            archive_read_support_filter_xz(a);
            archive_read_support_format_tar(a);
            break;
        case LibarchiveKind::seven_zip:
            archive_read_support_format_7zip(a);
            break;
        case LibarchiveKind::rar:
            archive_read_support_format_rar(a);
            archive_read_support_format_rar5(a);
            break;
        case LibarchiveKind::cab:
            archive_read_support_format_cab(a);
            break;
    }
}

std::string_view last_component(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One entry handed to the sink; directories and entries without a name make no record. A name
// the archive holds in Unicode (7z, RAR 5, pax) goes into the PC code page as a host file's
// does; one of bytes in no known character set (old tars) stays as stored.
Flow hand_over(archive_entry* entry, MemberSink& sink) {
    if (archive_entry_filetype(entry) == AE_IFDIR) return Flow::go_on;
    // libarchive ends the process when a name it cannot convert leaves errno at ENOMEM, which
    // may be left over from any earlier failure: it is to mean this call's memory only.
    std::string name, long_name;
    errno = 0;
    if (const char* unicode = archive_entry_pathname_utf8(entry)) {
        name = platform::long_name_upper(last_component(unicode));
        long_name = platform::cp437_from_utf8(last_component(unicode));
    } else {
        errno = 0;
        if (const char* stored = archive_entry_pathname(entry))
            name = long_name = last_component(stored);
    }
    Member member;
    member.name = name;
    member.long_name = long_name;
    if (member.name.empty()) return Flow::go_on;
    const la_int64_t size = archive_entry_size(entry);
    member.size = size <= 0                    ? 0
                  : size < int64_t{UINT32_MAX} ? static_cast<uint32_t>(size)
                                               : UINT32_MAX;
    platform::dos_stamp_of_host_time(
        archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0, member.date,
        member.time);
    return sink.add_member(member);
}

// A compressed stream is read through to the next header: block by block here rather than
// skipped inside libarchive, so that the output limit is looked at after every block (a few
// bytes of bzip2 can stand for gigabytes). False past the limit or for damaged data.
bool pass_data(archive* a, const Source& s) {
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(a, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return true;
        if (status < ARCHIVE_WARN) return false;
        if (archive_filter_bytes(a, 0) > static_cast<la_int64_t>(s.output_limit)) return false;
    }
}

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

}  // namespace

ParseResult parse_with_libarchive(MemberFile& file, MemberSink& sink, const ParseOptions& options,
                                  LibarchiveKind kind) {
    if (options.only_comments) return ParseResult::done;  // the formats hold no comments we take
    auto source = std::make_unique<Source>(file);
    source->seekable = file_length(file, source->length);
    if (!source->seekable) source->length = file.data.size();
    source->read_limit = LIBARCHIVE_READ_FACTOR * source->length + LIBARCHIVE_READ_ALLOWANCE;
    source->output_limit = LIBARCHIVE_OUTPUT_FACTOR * source->length + LIBARCHIVE_READ_ALLOWANCE;

    // Names held in Unicode come out as UTF-8 rather than failing to become ASCII.
    const platform::Utf8Characters utf8;
    std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
    if (!a) return ParseResult::stopped;
    allow_formats(a.get(), kind);
    archive_read_set_callback_data(a.get(), source.get());
    archive_read_set_read_callback(a.get(), read_chunk);
    archive_read_set_skip_callback(a.get(), skip_ahead);
    archive_read_set_seek_callback(a.get(), seek_within);
    if (archive_read_open1(a.get()) != ARCHIVE_OK) {
        // The compression's own extension on a compressed file that is not a tar.
        if (kind == LibarchiveKind::compressed_tar && !source->over_limit &&
            archive_filter_count(a.get()) > 1)
            return ParseResult::not_mine;
        return ParseResult::corrupted;
    }
    const bool compressed = archive_filter_count(a.get()) > 1;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(a.get(), &entry);
        // Some readers take a file that ends inside a member's data for one that ends there.
        if (status == ARCHIVE_EOF)
            return source->past_end ? ParseResult::corrupted : ParseResult::done;
        if (status < ARCHIVE_WARN) return ParseResult::corrupted;
        if (hand_over(entry, sink) == Flow::stop) return ParseResult::stopped;
        if (sink.check_memory() == Flow::stop) return ParseResult::stopped;
        if (compressed && !pass_data(a.get(), *source)) return ParseResult::corrupted;
    }
}

}  // namespace extract
