// What the archive reader tests share (header only: every .cpp under src/ that is not a test
// goes into the library):
// - the fixtures of tests/fixtures/zip/, made by Info-ZIP's zip (make_fixtures.sh there);
// - MemoryFiles, which stands in for the drives through member_file_reader: each DOS name
//   holds the files of one or more disks, handed out in turn at every open (a disk change);
// - ArchiveCatalog: a catalog with the archive's own record committed, as the walk leaves it;
// - helpers that rewrite real fixtures where no tool writes the form wanted (an archive
//   comment of any length; a central directory cut across two disks at any byte);
// - lsar's member list, to cross-check ours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/archive_members.h"
#include "platform/dos_errors.h"
#include "testing/fat_images.h"

namespace extract::test_support {

using Bytes = std::vector<uint8_t>;

inline std::string fixture_path(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "../../tests/fixtures/zip" / name)
        .lexically_normal()
        .string();
}

inline Bytes read_bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes fixture(const std::string& name) {
    return read_bytes_of(fixture_path(name));
}

// Stands in for the drives while it lives; an inner one stands in for an outer one until it
// ends.
class MemoryFiles {
  public:
    MemoryFiles() : saved_(member_file_reader), outer_(current()) {
        current() = this;
        member_file_reader = &MemoryFiles::read;
    }
    ~MemoryFiles() {
        member_file_reader = saved_;
        current() = outer_;
    }
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    // One more disk's file of that name: the first open gets the first, each later open the
    // next, and the last stays in the drive.
    void add(const std::string& dos_name, Bytes bytes) {
        files_[dos_name].disks.push_back(std::move(bytes));
    }
    // Opens of the name after the first `opens` fail, as a disk that cannot be read.
    void fail_after(const std::string& dos_name, int opens) { files_[dos_name].fail_after = opens; }
    // Opens of the name so far.
    int opens(const std::string& dos_name) const {
        auto it = files_.find(dos_name);
        return it == files_.end() ? 0 : it->second.opens;
    }

  private:
    struct Disks {
        std::vector<Bytes> disks;
        int opens = 0;
        int fail_after = -1;
    };
    static MemoryFiles*& current() {
        static MemoryFiles* files = nullptr;
        return files;
    }
    static int read(std::string_view dos_path, std::vector<uint8_t>& data, bool& complete) {
        complete = true;
        auto it = current()->files_.find(std::string(dos_path));
        if (it == current()->files_.end()) return platform::DOS_NOT_FOUND;
        Disks& d = it->second;
        if (d.fail_after >= 0 && d.opens >= d.fail_after) return platform::DOS_NOT_READY;
        if (d.disks.empty()) return platform::DOS_NOT_FOUND;
        data = d.disks[std::min<std::size_t>(d.opens, d.disks.size() - 1)];
        ++d.opens;
        return platform::DOS_OK;
    }
    MemberFileReader saved_;
    MemoryFiles* outer_;
    std::map<std::string, Disks> files_;
};

// The catalog as the walk leaves it when it calls an extractor: disk `disk` being built (the
// disk count), the archive's own record committed last, in subdirectory 0. The settings are
// the defaults but for the capacity.
class ArchiveCatalog {
  public:
    explicit ArchiveCatalog(uint16_t max_files = 400) {
        config::settings = config::Settings{};
        config::settings.max_files_setting = max_files;
        config::settings.max_subdirs_setting = 20;
        config::settings.max_disks_setting = 5;
        catalog::catalog = catalog::Catalog{};
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        console::indexing_stopped = 0;
        console::user_break = 0;
    }
    ~ArchiveCatalog() {
        catalog::catalog = catalog::Catalog{};
        config::settings = config::Settings{};
        console::indexing_stopped = 0;
        console::user_break = 0;
    }
    // Commits the archive's own record ("NOTES", "ZIP") on disk `disk` after `before` plain
    // records of the same disk. Returns its number.
    catalog::FileNumber add_archive(const std::string& name, const std::string& ext, uint32_t size,
                                    catalog::DiskNumber disk = 0, int before = 0) {
        catalog::Catalog& c = catalog::catalog;
        c.nv = disk;
        for (int i = 0; i <= before; ++i) {
            catalog::FileRecord& f = c.files[c.nf];
            f = catalog::FileRecord{};
            const std::string n = i == before ? name : "PLAIN" + std::to_string(i);
            std::memcpy(f.name, n.data(), std::min<std::size_t>(n.size(), 8));
            const std::string e = i == before ? ext : "TXT";
            std::memcpy(f.ext, e.data(), std::min<std::size_t>(e.size(), 3));
            f.size = size;
            f.disk = disk;
            EXPECT_EQ(catalog::count_file(), 0);
        }
        return c.nf - 1;
    }
};

// "NAME.EXT" (or "NAME") of every record after `archive`.
inline std::vector<std::string> members_after(catalog::FileNumber archive) {
    std::vector<std::string> out;
    for (uint16_t i = archive + 1; i < catalog::catalog.nf; ++i) {
        const catalog::FileRecord& f = catalog::catalog.files[i];
        out.push_back(std::string(f.name) + (f.ext[0] ? "." + std::string(f.ext) : ""));
    }
    return out;
}

// The position of the last end-of-central-directory record, or npos.
inline std::size_t end_record_of(const Bytes& zip) {
    for (std::size_t i = zip.size() >= 22 ? zip.size() - 22 + 1 : 0; i-- > 0;)
        if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 5 && zip[i + 3] == 6) return i;
    return std::string::npos;
}

// A real archive with its archive comment replaced by n letters (never "PK").
inline Bytes with_archive_comment(Bytes zip, std::size_t n) {
    const std::size_t at = end_record_of(zip);
    EXPECT_NE(at, std::string::npos);
    zip.resize(at + 22);
    common::put_le16(zip.data() + at + 20, static_cast<uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) zip.push_back(static_cast<uint8_t>('a' + i % 26));
    return zip;
}

// A single-disk archive made into a set of two disks: the first holds everything before the
// central directory and its first `cut` bytes, the second the rest of the directory and the
// end record, which now says the directory starts on disk 0 and the record is on disk 1. The
// form PKZIP writes when the directory fills one floppy and goes on to the next.
struct SpannedSet {
    Bytes first;
    Bytes second;
};
inline SpannedSet spanned_at(const Bytes& zip, std::size_t cut) {
    const std::size_t at = end_record_of(zip);
    const uint32_t size = common::le32(zip.data() + at + 12);
    const std::size_t directory = at - size;
    cut = std::min<std::size_t>(cut, size);
    SpannedSet set;
    set.first.assign(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(directory + cut));
    set.second.assign(zip.begin() + static_cast<std::ptrdiff_t>(directory + cut), zip.end());
    uint8_t* end = set.second.data() + (set.second.size() - (zip.size() - at));
    common::put_le16(end + 4, 1);
    common::put_le16(end + 6, 0);
    common::put_le32(end + 16, static_cast<uint32_t>(directory));
    return set;
}

// What lsar lists, as member records would hold it.
struct ListedMember {
    std::string name;  // "NAME.EXT" after our rules: path removed, upper case, 8 + 3
    uint32_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
};

inline std::string dos_form(std::string stored) {
    stored = stored.substr(stored.rfind('/') == std::string::npos ? 0 : stored.rfind('/') + 1);
    for (char& c : stored) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t dot = stored.find('.');
    std::string name = stored.substr(0, std::min<std::size_t>(dot, 8));
    if (dot != std::string::npos) name += "." + stored.substr(dot + 1, 3);
    return name;
}

// The value of "key": in one lsar entry, as text ("" when absent).
inline std::string json_value(const std::string& entry, const std::string& key) {
    const std::size_t k = entry.find("\"" + key + "\": ");
    if (k == std::string::npos) return "";
    std::size_t v = k + key.size() + 4;
    if (entry[v] == '"') {
        std::string out;
        for (++v; v < entry.size() && entry[v] != '"'; ++v) {
            if (entry[v] == '\\' && v + 1 < entry.size()) ++v;
            out += entry[v];
        }
        return out;
    }
    const std::size_t e = entry.find_first_of(",\n}", v);
    return entry.substr(v, e - v);
}

// lsar -j of a file (its other parts beside it), directories left out.
inline std::vector<ListedMember> lsar_members(const std::string& path) {
    const std::string json = testing_support::run_command("lsar -j '" + path + "'");
    std::vector<ListedMember> out;
    std::size_t pos = json.find("\"lsarContents\"");
    EXPECT_NE(pos, std::string::npos) << json;
    if (pos == std::string::npos) return out;
    for (;;) {
        const std::size_t open = json.find('{', pos);
        if (open == std::string::npos) break;
        const std::size_t close = json.find('}', open);
        if (close == std::string::npos) break;
        const std::string entry = json.substr(open, close - open + 1);
        pos = close + 1;
        const std::string name = json_value(entry, "XADFileName");
        if (json_value(entry, "XADIsDirectory") == "1" || name.empty() || name.back() == '/')
            continue;
        ListedMember m;
        m.name = dos_form(name);
        m.size = static_cast<uint32_t>(std::stoul("0" + json_value(entry, "XADFileSize")));
        const uint32_t stamp =
            static_cast<uint32_t>(std::stoul("0" + json_value(entry, "ZipLocalDate")));
        m.date = static_cast<uint16_t>(stamp >> 16);
        m.time = static_cast<uint16_t>(stamp & 0xFFFF);
        out.push_back(m);
    }
    return out;
}

inline std::vector<ListedMember> our_members(uint16_t archive) {
    std::vector<ListedMember> out;
    for (uint16_t i = archive + 1; i < catalog::catalog.nf; ++i) {
        const catalog::FileRecord& f = catalog::catalog.files[i];
        out.push_back({std::string(f.name) + (f.ext[0] ? "." + std::string(f.ext) : ""), f.size,
                       f.date, f.time});
    }
    return out;
}

inline bool operator==(const ListedMember& a, const ListedMember& b) {
    return a.name == b.name && a.size == b.size && a.date == b.date && a.time == b.time;
}
inline std::ostream& operator<<(std::ostream& os, const ListedMember& m) {
    return os << m.name << " " << m.size << " " << m.date << " " << m.time;
}

}  // namespace extract::test_support
