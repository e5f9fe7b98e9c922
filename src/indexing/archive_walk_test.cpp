/*
 * Runs the directory walk over disks that hold archives and checks the catalog records that come
 * out. Each test points drive A: at a disk through DKLDRIVES, resets the drive layer and the walk
 * state, and calls dklifl, which commits a file's record before it offers the file to the archive
 * readers. One test checks the order and parent numbers of files and members on a floppy. The
 * other walks the same fixtures twice, with two ways of reading an archive's bytes, and compares
 * the records as text. Catalog, settings, walk state and the reader hook are globals, so they are
 * set before each walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "extract/archive_test_support.h"
#include "indexing/directory_walk.h"
#include "platform/critical_error.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace indexing {
namespace {

using catalog::catalog;
using catalog::FileRecord;
using config::settings;
using extract::test_support::ArchiveCatalog;
using extract::test_support::Bytes;
using extract::test_support::fixture;
using testing_support::ScopedEnv;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Blank rows are left out, so a screen nobody wrote to gives an empty string.
std::string screen_text() {
    std::string text;
    for (int r = 0; r < 25; ++r) {
        const std::string row = screen_row(r);
        if (!row.empty()) text += row + "\n";
    }
    return text;
}

// The walk of a real FAT floppy hands its archives and programs to zipadd, right after each
// file's own record.
TEST(ZipWalk, MembersFollowTheirArchiveOnAnIndexedFloppy) {
    ScriptedConsole console;
    ArchiveCatalog cat;
    testing_support::ScratchDir dir;
    testing_support::FatImage img(dir.path, "a.img", 1440, "ARCHIVES");
    auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    img.put("AFTER.TXT", "after");
    img.put("MEMBERS.ZIP", text(fixture("members.zip")));
    img.put("SFX.EXE", text(fixture("sfx.exe")));
    img.put("PROGRAM.EXE", text(fixture("program.exe")));
    ScopedEnv drives("DKLDRIVES", ("A=" + img.path()).c_str());
    platform::reset_drives();
    // offer_to_extractors skips a self-extracting reader whose setting is 0, so SFX.EXE gets its
    // members only with this on.
    settings.sfx_enabled[config::SFX_ZIP] = 1;
    walk = WalkState{};
    platform::install_critical_handler();
    dklifl("A:\\", MODE_INDEX, false);
    platform::restore_critical_handler();

    // The directory's order: AFTER.TXT, MEMBERS.ZIP and its 6 members, SFX.EXE and its 6,
    // PROGRAM.EXE alone.
    std::vector<std::string> names;
    // A member's parent is the file number of its archive: MEMBERS.ZIP is record 1 and its members
    // 2 to 7, so SFX.EXE is record 8 and its members say "of 8". A plain file's parent is a
    // subdirectory number instead, and is not shown.
    for (uint16_t i = 0; i < catalog.nf; ++i) {
        const FileRecord& f = catalog.files[i];
        std::string n = std::string(f.name) + "." + f.ext;
        if (f.member) n = "  " + n + " of " + std::to_string(f.parent);
        names.push_back(n);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "AFTER.TXT", "MEMBERS.ZIP", "  README.TXT of 1", "  CHANGES.HIS of 1",
                         "  LOWER.TXT of 1", "  NOEXT. of 1", "  LONGFILE.TEX of 1",
                         "  MY.FIL of 1", "SFX.EXE", "  README.TXT of 8", "  CHANGES.HIS of 8",
                         "  LOWER.TXT of 8", "  NOEXT. of 8", "  LONGFILE.TEX of 8",
                         "  MY.FIL of 8", "PROGRAM.EXE"}));
    // Indexing lists no entries, so text here would be a message, such as one about a program that
    // is no archive.
    EXPECT_EQ(screen_text(), "");
    platform::reset_drives();
}

// Every record of the catalog, with every field a reader fills.
std::vector<std::string> all_records() {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < catalog.nf; ++i) {
        const FileRecord& f = catalog.files[i];
        // The test below searches these lines for " disk 0 member " and "] [-]", so the wording
        // and the "-" for an absent text must stay in step with it.
        out.push_back(std::string(f.name) + "." + f.ext + " disk " + std::to_string(f.disk) +
                      (f.member ? " member" : "") + " parent " + std::to_string(f.parent) + " " +
                      std::to_string(f.date) + " " + std::to_string(f.time) + " " +
                      std::to_string(f.size) + " [" + f.comment.value_or("-") + "] [" +
                      f.category.value_or("-") + "]");
    }
    return out;
}

// The way files were read before readers asked for their bytes: the whole file at once.
int whole_file(std::string_view dos_path, std::vector<uint8_t>& data, bool& complete) {
    complete = true;
    return platform::drive_read_file(dos_path, data, SIZE_MAX);
}

// Both walks fill the same global catalog, so the records are returned as text that outlives the
// next walk.
std::vector<std::string> walk_records(extract::MemberFileReader reader) {
    ArchiveCatalog cat(2000);
    settings.extract_archive_comments = 1;
    for (uint16_t& on : settings.sfx_enabled) on = 1;
    extract::member_file_reader = reader;
    walk = WalkState{};
    platform::install_critical_handler();
    dklifl("A:\\", MODE_INDEX, false);
    platform::restore_critical_handler();
    // The hook is global: left set, it would serve the walks of later tests too.
    extract::member_file_reader = nullptr;
    // Two walks that stopped at the same entry would compare equal, so a stop has to fail by
    // itself.
    EXPECT_FALSE(console::indexing_stopped);
    return all_records();
}

// Every single-disk fixture of the readers, on a FAT floppy and in a host directory: the
// records read where the readers ask are those read from whole files.
TEST(ReadingWhereAsked, EveryFixtureGivesTheRecordsThatWholeFilesGave) {
    ScriptedConsole console;
    testing_support::ScratchDir dir;
    const std::string fixtures = extract::test_support::fixture_path("../");
    // The copies land in one directory under their base names, so fixtures of different formats
    // must not share a name: the later copy would replace the earlier.
    testing_support::run_command(
        "mkdir '" + dir.path + "/host' && cd '" + fixtures + "' && for f in zip/* arc/* arj/* " +
        "lzh/* images/*; do case $f in *.sh|*split*|*volume*) ;; *) cp \"$f\" '" + dir.path +
        "/host/'\"$(basename \"$f\")\" ;; esac; done");
    testing_support::FatImage img(dir.path, "a.img", 1440, "FIXTURES");
    testing_support::run_command("MTOOLS_SKIP_CHECK=1 mcopy -i '" + img.path() + "' '" +
                                 dir.path + "/host/'* ::");
    // Both sources hold the same files, since the floppy was filled from the host directory.
    for (const std::string& source : {img.path(), dir.path + "/host"}) {
        SCOPED_TRACE(source);
        ScopedEnv drives("DKLDRIVES", ("A=" + source).c_str());
        platform::reset_drives();
        const std::vector<std::string> whole = walk_records(whole_file);
        platform::reset_drives();
        const std::vector<std::string> asked = walk_records(nullptr);
        EXPECT_EQ(asked, whole);
        int members = 0, categories = 0;
        for (const std::string& r : whole) {
            members += r.find(" disk 0 member ") != std::string::npos;
            // A record without a category ends in "] [-]", whatever its comment, so the lines
            // lacking that text are counted.
            categories += r.find("] [-]") == std::string::npos;
        }
        // Two empty lists would be equal as well; these floors show that the readers did find
        // members and categories.
        EXPECT_GE(members, 50);
        EXPECT_GT(categories, 20);
    }
    platform::reset_drives();
}

}  // namespace
}  // namespace indexing
