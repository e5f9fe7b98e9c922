// Fuzz target for the database loader. The first input byte picks how the load runs (plain or
// merged into a small catalog, the capacities, "Longest allowed Comment"); the rest is the
// file. After the load the catalog must keep the invariants every other part relies on, and
// saving it, loading what was saved into a fresh catalog and saving again must give the same
// bytes. A plain load is also made keeping only some files, which must hold what the whole
// catalog holds of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/screen.h"
#include "cataloguer/read_database.h"
#include "cataloguer/write_database.h"
#include "platform/terminal.h"
#include "support/target_support.h"

namespace {

using catalog::catalog;

// Esc for every key: any key ends a message, and Esc also ends the pagers (the duplicate-
// volume listing of a merge waits for Q, Esc or PgDn).
fuzz_support::AnsweringTerminal terminal(27);

void allocate(bool small) {
    config::settings.max_files_setting = small ? 24 : 400;
    config::settings.max_subdirs_setting = small ? 8 : 100;
    config::settings.max_disks_setting = small ? 4 : 50;
    catalog = catalog::Catalog{};
    check(catalog::allocate_catalog() == 0);
}

// A small consistent catalog to merge into: two disks, two subdirectories, an archive with a
// member. No comments, so that a short comment limit cannot change it when it is read back.
void fill_catalog() {
    for (catalog::DiskNumber d = 0; d < 2; ++d) {
        catalog::set_volume(catalog.disks[d], d == 0 ? "OLD ONE" : "OLD TWO");
        catalog.disks[d].bootable = 'N';
    }
    catalog.nv = 2;
    catalog.subdirs[1] = catalog::SubdirRecord{0, "\\A"};
    catalog.subdirs[2] = catalog::SubdirRecord{1, "\\B"};
    catalog.ns = 3;
    const char* names[] = {"ARC", "MEMBER", "ROOT", "INB"};
    const catalog::DiskNumber disks[] = {0, 0, 1, 1};
    const bool members[] = {false, true, false, false};
    const uint32_t parents[] = {1, 0, 0, 2};
    for (int i = 0; i < 4; ++i) {
        catalog::FileRecord& f = catalog.files[i];
        f = catalog::FileRecord{};
        std::strcpy(f.name, names[i]);
        std::strcpy(f.ext, "TXT");
        f.disk = disks[i];
        f.member = members[i];
        f.parent = parents[i];
        f.category = "cat";
    }
    catalog.nf = 4;
}

void check_invariants() {
    check(catalog.nv <= catalog.max_disks && catalog.ns <= catalog.max_subdirs &&
          catalog.nf <= catalog.max_files);
    check(catalog.ns >= 1);  // a damaged file may give even the root entry no path
    for (catalog::SubdirNumber j = 0; j < catalog.ns; ++j) {
        const auto& path = catalog.subdirs[j].path;
        check(!path || (!path->empty() && path->size() <= 254));
    }
    for (catalog::FileNumber i = 0; i < catalog.nf; ++i) {
        const catalog::FileRecord& f = catalog.files[i];
        check(std::memchr(f.name, 0, sizeof f.name) && std::memchr(f.ext, 0, sizeof f.ext));
        check(!f.comment || (!f.comment->empty() && f.comment->size() <= 1023));
        check(!f.category || (!f.category->empty() && f.category->size() <= 254));
        check(f.disk < catalog.nv);
        if (f.member) {
            check(f.parent < i);
            const catalog::FileRecord& archive = catalog.files[f.parent];
            check(!archive.member && archive.disk == f.disk);
        } else {
            check(f.parent < catalog.ns);
        }
    }
    // Nothing of the load lingers beyond the counts.
    for (std::size_t i = catalog.nf; i < catalog.files.size(); ++i)
        check(!catalog.files[i].comment && !catalog.files[i].category);
    for (std::size_t j = catalog.ns; j < catalog.subdirs.size(); ++j)
        check(!catalog.subdirs[j].path);
}

std::string saved_catalog() {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    check(out != nullptr);
    check(cataloguer::write_catalog(out) == 0);
    std::fclose(out);
    std::string bytes(data, size);
    std::free(data);
    return bytes;
}

void load(const uint8_t* data, std::size_t size) {
    // A memory stream needs at least one byte of room; an empty file is that byte, unread.
    static const uint8_t nothing = 0;
    std::FILE* in = fmemopen(const_cast<uint8_t*>(size ? data : &nothing), size ? size : 1, "rb");
    check(in != nullptr);
    if (size == 0) std::fseek(in, 0, SEEK_END);
    cataloguer::load_database(in, "FUZZ.DIR");
}

// Which files the keeping load keeps: those whose name starts with a byte of the bit
// `pick` picks (and every member with pick 0).
bool kept_by(uint8_t pick, const catalog::FileRecord& f) {
    return pick == 0 ? f.member : (static_cast<uint8_t>(f.name[0]) & pick) != 0;
}

// The whole catalog cut down to what a load keeping `pick`'s files holds: those files and the
// archives of kept members, in order, each member pointing at its archive's new place.
void keep_only(uint8_t pick) {
    std::vector<bool> held(catalog.nf);
    for (catalog::FileNumber i = 0; i < catalog.nf; ++i) {
        if (!kept_by(pick, catalog.files[i])) continue;
        held[i] = true;
        if (catalog.files[i].member) held[catalog.files[i].parent] = true;
    }
    std::vector<catalog::FileNumber> place(catalog.nf);
    catalog::FileNumber kept = 0;
    for (catalog::FileNumber i = 0; i < catalog.nf; ++i) {
        if (!held[i]) continue;
        place[i] = kept;
        catalog::FileRecord f = catalog.files[i];
        if (f.member) f.parent = place[f.parent];
        catalog.files[kept++] = f;
    }
    for (catalog::FileNumber i = kept; i < catalog.nf; ++i) catalog.files[i] = catalog::FileRecord{};
    catalog.nf = kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::set_terminal(&terminal);
        console::select_screen_method(0);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const uint8_t options = data[0];
    const bool merge = options & 1;
    const bool small = options & 8;
    static constexpr uint16_t COMMENT_LIMITS[4] = {0, 5, 64, 1023};
    config::settings.longest_comment = COMMENT_LIMITS[(options >> 1) & 3];

    allocate(small);
    if (merge) {
        fill_catalog();
        catalog::catalog.merging = true;
    }
    load(data + 1, size - 1);
    check(!catalog::catalog.merging);
    check_invariants();

    const std::string first = saved_catalog();
    if (!merge) {
        const uint8_t pick = static_cast<uint8_t>(1u << ((options >> 4) & 7)) & 0x7F;
        keep_only(pick);
        const std::string wanted = saved_catalog();
        allocate(small);
        std::FILE* in = fmemopen(const_cast<uint8_t*>(size > 1 ? data + 1 : data),
                                 size > 1 ? size - 1 : 1, "rb");
        check(in != nullptr);
        if (size == 1) std::fseek(in, 0, SEEK_END);
        const cataloguer::FileKeep keep = [&](const catalog::FileRecord& f) {
            return kept_by(pick, f);
        };
        if (cataloguer::load_database_keeping(in, "FUZZ.DIR", keep) != 2) {
            check_invariants();
            check(saved_catalog() == wanted);
        }
    }
    allocate(small);
    load(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    check_invariants();
    check(saved_catalog() == first);
    return 0;
}
