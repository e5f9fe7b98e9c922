// Archives of the formats that no tool on this machine writes, built byte by byte for the
// reader tests (header only: every .cpp under src/ that is not a test goes into the library):
// ZOO archives, LBR libraries of both date forms, HYPER archives, and the comments that PAK
// and PKPAK append to an ARC archive. Each builder writes the layout drawn above its
// reader's parser, with the fields a real archiver fills (lsar reads what it can of them,
// and the tests hold our member lists against its).
//
// Also what the tests of those readers share beyond archive_test_support.h: the fixtures of
// tests/fixtures/<format>/, lsar's member list with the dates of any format, and a file
// written out for lsar to read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/le_bytes.h"
#include "console/screen.h"
#include "extract/archive_test_support.h"
#include "extract/extractor.h"
#include "testing/fat_images.h"
#include "testing/scripted_terminal.h"

namespace extract::hand_built {

using Bytes = std::vector<uint8_t>;
using test_support::ListedMember;

// 1994-03-15 12:30:44, the time the fixture scripts give every file.
constexpr uint16_t FIXTURE_DATE = (14 << 9) | (3 << 5) | 15;
constexpr uint16_t FIXTURE_TIME = (12 << 11) | (30 << 5) | 22;

inline std::string fixture_path(const std::string& format, const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "../../tests/fixtures" / format / name)
        .lexically_normal()
        .string();
}
inline Bytes fixture(const std::string& format, const std::string& name) {
    return test_support::read_bytes_of(fixture_path(format, name));
}

inline void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}
inline void put_text(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}
// `s` in a field of n bytes, padded with `pad`.
inline void put_field(Bytes& b, const std::string& s, std::size_t n, char pad) {
    for (std::size_t i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
}

// A member as the builders take it.
struct Member {
    std::string name;
    std::string data;
    uint16_t date = FIXTURE_DATE;
    uint16_t time = FIXTURE_TIME;
    std::string comment;   // ZOO: the entry's comment
    bool deleted = false;  // ZOO: marked deleted; LBR: status 0xFE
};

// ZOO: the 43-byte archive header, its comment, then per member its 51-byte entry (type 1,
// stored), data and comment, and the entry with data position 0 that ends the chain.
inline Bytes zoo(const std::vector<Member>& members, const std::string& archive_comment = "") {
    constexpr uint8_t TAG[] = {0xDC, 0xA7, 0xC4, 0xFD};
    Bytes b;
    put_field(b, "ZOO 2.10 Archive.\x1A", 20, '\0');
    b.insert(b.end(), TAG, TAG + 4);
    const uint32_t first = static_cast<uint32_t>(43 + archive_comment.size());
    put32(b, first);
    put32(b, static_cast<uint32_t>(-static_cast<int32_t>(first)));
    b.push_back(2);  // version needed to extract
    b.push_back(0);
    b.push_back(1);  // header type
    put32(b, archive_comment.empty() ? 0 : 43);
    put16(b, static_cast<uint16_t>(archive_comment.size()));
    b.push_back(0);
    b.push_back(0);
    put_text(b, archive_comment);
    auto entry = [&](uint32_t next, uint32_t data, const Member& m, uint32_t comment) {
        b.insert(b.end(), TAG, TAG + 4);
        b.push_back(1);  // entry type
        b.push_back(0);  // stored
        put32(b, next);
        put32(b, data);
        put16(b, m.date);
        put16(b, m.time);
        put16(b, 0);  // CRC-16
        put32(b, static_cast<uint32_t>(m.data.size()));
        put32(b, static_cast<uint32_t>(m.data.size()));
        b.push_back(1);
        b.push_back(0);
        b.push_back(m.deleted ? 1 : 0);
        b.push_back(0);
        put32(b, comment);
        put16(b, static_cast<uint16_t>(m.comment.size()));
        put_field(b, m.name, 13, '\0');
    };
    for (const Member& m : members) {
        const uint32_t at = static_cast<uint32_t>(b.size());
        const uint32_t data = at + 51;
        const uint32_t comment = data + static_cast<uint32_t>(m.data.size());
        const uint32_t next = comment + static_cast<uint32_t>(m.comment.size());
        entry(next, data, m, m.comment.empty() ? 0 : comment);
        put_text(b, m.data);
        put_text(b, m.comment);
    }
    entry(0, 0, Member{}, 0);
    return b;
}

// LBR: the directory (as many 128-byte sectors as its entries need, at least `sectors`),
// then each member's sectors. With text_dates the directory is named "********DIR" and the
// stamps are given as text ("mm/dd/yyhh:mm:ss"); else day numbers of CP/M (`cpm_days`).
struct LbrMember {
    std::string name;  // 8 characters at most
    std::string ext;   // 3 at most
    std::string data;
    uint16_t cpm_day = 0;
    uint16_t time = 0;
    std::string text_stamp;
    uint8_t status = 0;
};
inline Bytes lbr(const std::vector<LbrMember>& members, bool text_dates, uint16_t sectors = 1) {
    const std::size_t entries = members.size() + 1;
    sectors = std::max<uint16_t>(sectors, static_cast<uint16_t>((entries * 32 + 127) / 128));
    Bytes b;
    auto entry = [&](uint8_t status, const std::string& name, const std::string& ext,
                     uint16_t index, uint16_t length, const LbrMember* m, uint8_t pad) {
        b.push_back(status);
        put_field(b, name, 8, ' ');
        put_field(b, ext, 3, ' ');
        put16(b, index);
        put16(b, length);
        if (text_dates && m) {
            put_field(b, m->text_stamp, 16, ' ');
        } else {
            put16(b, 0);  // CRC
            put16(b, m ? m->cpm_day : 0);
            put16(b, m ? m->cpm_day : 0);
            put16(b, m ? m->time : 0);
            put16(b, m ? m->time : 0);
            b.push_back(pad);
            put_field(b, "", 5, '\0');
        }
    };
    entry(0, text_dates ? "********" : "", text_dates ? "DIR" : "", 0, sectors, nullptr, 0);
    uint16_t index = sectors;
    for (const LbrMember& m : members) {
        const uint16_t length = static_cast<uint16_t>((m.data.size() + 127) / 128);
        const uint8_t pad = static_cast<uint8_t>(length * 128 - m.data.size());
        entry(m.status, m.name, m.ext, index, length, &m, pad);
        index = static_cast<uint16_t>(index + length);
    }
    while (b.size() < sectors * 128u) b.push_back(0xFF);  // empty entries end the directory
    b.resize(sectors * 128u, 0xFF);
    for (const LbrMember& m : members) {
        put_text(b, m.data);
        while (b.size() % 128) b.push_back(0x1A);
    }
    return b;
}

// HYPER: per member its 22-byte header ("HP", stored as it is), name and data.
inline Bytes hyper(const std::vector<Member>& members, const char* signature = "HP") {
    Bytes b;
    for (const Member& m : members) {
        b.push_back(0x1A);
        put_text(b, std::string(signature, 2));
        b.push_back(0x26);  // version
        put32(b, static_cast<uint32_t>(m.data.size()));
        put32(b, static_cast<uint32_t>(m.data.size()));
        put16(b, m.time);
        put16(b, m.date);
        put32(b, 0);        // checksum
        b.push_back(0x20);  // attribute
        b.push_back(static_cast<uint8_t>(m.name.size()));
        put_text(b, m.name);
        put_text(b, m.data);
    }
    return b;
}

// PAK: an ARC archive with extended records after its end marker: comments on the given
// entries (0 the archive, n the n-th member), an unknown type 2 record, and the end record.
inline Bytes with_pak_comments(Bytes arc, const std::vector<std::pair<uint16_t, std::string>>& c) {
    auto record = [&](uint8_t type, uint16_t entry, const std::string& data) {
        arc.push_back(0xFE);
        arc.push_back(type);
        put16(arc, entry);
        put32(arc, static_cast<uint32_t>(data.size()));
        put_text(arc, data);
    };
    record(2, 0, "unknown record");
    for (const auto& [entry, text] : c) record(1, entry, text);
    record(0, 0, "");
    return arc;
}

// PKPAK: an ARC archive with 32-byte comment blocks after its end marker: the archive's
// comment (when not empty), the signature block, one block per member comment given.
inline Bytes with_pkpak_comments(Bytes arc, const std::string& archive_comment,
                                 const std::vector<std::string>& member_comments) {
    const uint32_t after_end = static_cast<uint32_t>(arc.size());
    if (!archive_comment.empty()) put_field(arc, archive_comment, 32, '\0');
    const uint32_t signature_at = static_cast<uint32_t>(arc.size());
    arc.push_back('P');
    arc.push_back('K');
    arc.push_back(0xAA);
    arc.push_back(0x55);
    put32(arc, archive_comment.empty() ? after_end : signature_at);
    put_field(arc, "", 24, '\0');
    for (const std::string& m : member_comments) put_field(arc, m, 32, '\0');
    return arc;
}

// lsar's members of a file of any format: name after our rules, size, and the date and time
// from its "yyyy-mm-dd hh:mm:ss" (left 0 when it gives none).
inline std::vector<ListedMember> lsar_members(const std::string& path) {
    // A format lsar cannot read gives no list (and is no failure of the command).
    const std::string json =
        testing_support::run_command("lsar -j '" + path + "' 2>/dev/null || true");
    std::vector<ListedMember> out;
    std::size_t pos = json.find("\"lsarContents\"");
    if (pos == std::string::npos) return out;
    for (;;) {
        const std::size_t open = json.find("{", json.find_first_not_of(" \n\t,[", pos));
        if (open == std::string::npos) break;
        const std::size_t close = json.find('}', open);
        if (close == std::string::npos) break;
        const std::string entry = json.substr(open, close - open + 1);
        pos = close + 1;
        const std::string name = test_support::json_value(entry, "XADFileName");
        if (name.empty()) break;  // past the contents
        if (test_support::json_value(entry, "XADIsDirectory") == "1" || name.back() == '/')
            continue;
        ListedMember m;
        m.name = test_support::dos_form(name);
        m.size =
            static_cast<uint32_t>(std::stoul("0" + test_support::json_value(entry, "XADFileSize")));
        const std::string stamp = test_support::json_value(entry, "XADLastModificationDate");
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        if (std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
            m.date = static_cast<uint16_t>((y - 1980) << 9 | mo << 5 | d);
            m.time = static_cast<uint16_t>(h << 11 | mi << 5 | s / 2);
        }
        out.push_back(m);
    }
    return out;
}

// Writes the bytes where lsar can read them, as a file of that name in a scratch directory.
inline std::string written(const testing_support::ScratchDir& dir, const std::string& name,
                           const Bytes& bytes) {
    const std::string path = (std::filesystem::path(dir.path) / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A reader run on "A:\\<name>" with the archive's own record committed just before, as the walk
// does, and what it showed.
class ReaderTest : public ::testing::Test {
  protected:
    testing_support::ScriptedConsole console;
    test_support::ArchiveCatalog cat;
    test_support::MemoryFiles files;
    uint16_t archive = 0;

    int run(Extractor reader, const std::string& name, const Bytes& bytes, uint16_t setting = 1) {
        files.add("A:\\" + name, bytes);
        const std::size_t dot = name.find('.');
        archive = cat.add_archive(name.substr(0, dot),
                                  dot == std::string::npos ? "" : name.substr(dot + 1),
                                  static_cast<uint32_t>(bytes.size()));
        return reader("A:\\*.*", name, setting);
    }
    // The same archive record read again, with other bytes under another name.
    int rerun(Extractor reader, const std::string& name, const Bytes& bytes, uint16_t setting = 1) {
        test_support::MemoryFiles own;
        own.add("A:\\" + name, bytes);
        forget_members();
        console.term.clear_output();
        console::clear_screen(console::DEST_SCREEN);
        return reader("A:\\*.*", name, setting);
    }
    void forget_members() {
        for (uint16_t i = archive + 1; i < catalog::catalog.nf; ++i)
            catalog::catalog.files[i] = catalog::FileRecord{};
        catalog::catalog.nf = static_cast<uint16_t>(archive + 1);
        catalog::catalog.files[archive].comment.reset();
    }
    std::vector<std::string> members() const { return test_support::members_after(archive); }
    std::vector<ListedMember> listed() const { return test_support::our_members(archive); }
    std::string comment_of(uint16_t record) const {
        const auto& c = catalog::catalog.files[record].comment;
        return c.value_or("<none>");
    }
    static std::string screen_text() {
        std::string text;
        for (int r = 0; r < 25; ++r) {
            const std::string row = testing_support::screen_row(r);
            if (!row.empty()) text += row + "\n";
        }
        return text;
    }

    // Every cut of the bytes: the reader ends with `expected(length)` and what it recorded is
    // the first members of the whole archive; a corrupted one shows `message`.
    template <typename Expected>
    void cut_everywhere(Extractor reader, const std::string& name, const Bytes& bytes,
                        const std::string& message, Expected expected) {
        ASSERT_EQ(run(reader, name, bytes), EXTRACT_DONE);
        const std::vector<std::string> whole = members();
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(name + " cut at " + std::to_string(length));
            const int status =
                rerun(reader, name,
                      Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
            ASSERT_EQ(status, expected(length));
            const std::vector<std::string> got = members();
            ASSERT_LE(got.size(), whole.size());
            ASSERT_TRUE(std::equal(got.begin(), got.end(), whole.begin()));
            if (status == EXTRACT_CORRUPTED) {
                ASSERT_NE(screen_text().find(name + message.substr(0, message.size() - 1)),
                          std::string::npos)
                    << screen_text();
            }
        }
    }

    // Random byte flips of the originals, with comments on or off and either setting: only
    // the result codes, never a crash or a read outside the bytes (the sanitizer build sees
    // those), and records that keep the catalog's rules. Returns how many were read whole.
    int mutate(Extractor reader, const std::string& name, const std::vector<Bytes>& originals,
               int rounds = 3000) {
        std::mt19937 random(1994);
        const std::set<int> allowed = {EXTRACT_DONE, EXTRACT_NOT_MINE, EXTRACT_CORRUPTED,
                                       EXTRACT_STOPPED};
        run(reader, name, originals[0]);
        int done = 0;
        for (int round = 0; round < rounds; ++round) {
            Bytes bytes = originals[random() % originals.size()];
            if (bytes.empty()) continue;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            if (random() % 4 == 0) bytes.resize(random() % bytes.size());
            config::settings.extract_archive_comments = random() % 2;
            console::indexing_stopped = 0;
            const int status = rerun(reader, name, bytes, static_cast<uint16_t>(1 + random() % 2));
            EXPECT_TRUE(allowed.count(status)) << status;
            if (status == EXTRACT_DONE) ++done;
            EXPECT_LT(catalog::catalog.nf, catalog::catalog.max_files);
            for (uint16_t i = archive + 1; i < catalog::catalog.nf; ++i) {
                const catalog::FileRecord& m = catalog::catalog.files[i];
                EXPECT_TRUE(m.member);
                EXPECT_EQ(m.disk, 0u);
                EXPECT_EQ(m.parent, archive);
                EXPECT_LE(std::strlen(m.name), 8u);
                EXPECT_LE(std::strlen(m.ext), 3u);
                if (m.comment) {
                    EXPECT_LE(m.comment->size(), config::settings.longest_comment);
                }
            }
        }
        return done;
    }
};

}  // namespace extract::hand_built
