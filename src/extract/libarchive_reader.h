// The readers of archive formats the DOS program did not know (tar and its compressions, 7z,
// RAR, CAB), through libarchive. libarchive reads the open file through callbacks over the
// bounded cursor of member_file.h, so an archive on any drive (a FAT image, an ISO image, a
// host directory) is read with the drive layer's positioned reads. Only headers are asked
// for: a compressed tar is read through, 7z, RAR and CAB by their headers alone. No password
// is ever asked for: an encrypted archive lists what its headers show.
#pragma once

#include <cstdint>

#include "extract/member_sink.h"

namespace extract {

// Which of libarchive's readers a format lets bid for the file.
enum class LibarchiveKind {
    tar,             // tar (ustar, pax, GNU), plain or in gzip, bzip2 or xz
    compressed_tar,  // the same, for a compression's own extension: not_mine, silently, when
                     // the compressed file holds no tar
    seven_zip,
    rar,  // RAR 4 and RAR 5
    cab,
};

// What one archive may cost: the bytes read from its file, at most LIBARCHIVE_READ_FACTOR
// times its length plus LIBARCHIVE_READ_ALLOWANCE (headers read twice, seeks back), and the
// bytes its compression gives, at most LIBARCHIVE_OUTPUT_FACTOR times its length plus the same
// allowance (above gzip's largest ratio). Past either the archive is taken as corrupted.
constexpr uint64_t LIBARCHIVE_READ_FACTOR = 2;
constexpr uint64_t LIBARCHIVE_OUTPUT_FACTOR = 1100;
constexpr uint64_t LIBARCHIVE_READ_ALLOWANCE = uint64_t{1} << 20;

// The file from its position on. Every entry but a directory becomes a member: the last
// component of its path, its size (above 4 GiB the largest 32-bit size), its modification
// time as a DOS date and time in local time. With only_comments nothing is read.
ParseResult parse_with_libarchive(MemberFile& file, MemberSink& sink, const ParseOptions& options,
                                  LibarchiveKind kind);

}  // namespace extract
