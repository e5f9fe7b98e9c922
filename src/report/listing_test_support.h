// For the listing tests: a small catalog built record by record on the scripted console,
// with every piece of program-wide state the listings read put back to its default around
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_test_support.h"
#include "catalog/selection_list.h"
#include "config/settings.h"
#include "console/screen.h"
#include "output/output.h"
#include "report/disk_order.h"
#include "report/wrap_field.h"
#include "select/file_match.h"
#include "select/sorting.h"
#include "testing/scripted_terminal.h"

namespace report::test_support {

// Packs the date as DOS does, with years since 1980 from bit 9, the month from bit 5 and the day
// below. 5 March 1994 is 14 << 9 | 3 << 5 | 5 = 7269. A later date is thus a larger number, which
// the newest-first tests rely on. Nothing is range-checked, so a year before 1980 or a month above
// 15 would spill into other bits.
inline uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// Seconds are stored halved, so 10:00:02 becomes 10 << 11 | 1 = 20481 while 10:00:01 equals
// 10:00:00. Tests that need a later time must differ by at least two seconds.
inline uint16_t dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

// What a temporary stream holds, from its start; the stream is closed.
inline std::string stream_text(std::FILE* f) {
    // The position stands at the end after writing, and C also requires a repositioning between
    // writing to a stream and reading from it.
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

// A line buffer as the output stream prints it: each wrapped-line mark becomes a new line
// and the wrap indentation.
inline std::vector<std::string> printed_lines(const std::string& buffer) {
    // Starting with one empty line keeps lines.back() valid; an empty buffer therefore yields one
    // empty line, not none.
    std::vector<std::string> lines(1);
    for (char c : buffer) {
        if (c == report::WRAP_MARK)
            lines.emplace_back(config::settings.wrap_indent, ' ');
        else
            lines.back() += c;
    }
    return lines;
}

// Turns on exactly the listed "Which fields to print" settings.
inline void only_fields(std::initializer_list<uint16_t config::Settings::*> on) {
    // All are cleared first, so the result does not depend on what an earlier call turned on.
    for (uint16_t config::Settings::*field :
         {&config::Settings::duplicate_flag, &config::Settings::show_size,
          &config::Settings::show_date, &config::Settings::show_time,
          &config::Settings::show_seconds, &config::Settings::show_volume,
          &config::Settings::show_subdirectory, &config::Settings::show_archive_name,
          &config::Settings::show_comment, &config::Settings::show_category})
        config::settings.*field = 0;
    for (uint16_t config::Settings::*field : on) config::settings.*field = 1;
}

// Leaves the catalog empty and unallocated: allocate_catalog has to run again before records are
// added.
inline void reset_listing_state() {
    catalog::catalog = catalog::Catalog{};
    selection::selection = selection::SelectionList{};
    selection::criteria = selection::SelectionCriteria{};
    selection::sort_keys = selection::SortKeys{};
    output::state = output::OutputState{};
    report::disk_order = ORDER_VOLUME_NAME;
}

// Fixture whose constructor leaves an allocated, empty catalog. The helpers append records without
// checking the limits set here, so a test must stay within 40 files, 10 subdirectories and 10
// disks.
class ListingTest : public ::testing::Test {
  protected:
    ListingTest() {
        reset_listing_state();
        config::settings.max_files_setting = 40;
        config::settings.max_subdirs_setting = 10;
        config::settings.max_disks_setting = 10;
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        config::set_date_order();
        output::state.line_width = 79;
        output::state.separator = ',';
    }
    ~ListingTest() override { reset_listing_state(); }

    // Returns the new disk's number, which counts up from 0 in the order of the calls.
    uint16_t add_disk(std::string_view name, uint16_t date_indexed = 0) {
        catalog::Catalog& c = catalog::catalog;
        catalog::set_volume(c.disks[c.nv], name);
        c.disks[c.nv].date_indexed = date_indexed;
        return c.nv++;
    }
    uint16_t add_subdir(uint16_t disk, std::string path) {
        catalog::Catalog& c = catalog::catalog;
        c.subdirs[c.ns] = catalog::SubdirRecord{disk, std::move(path)};
        return c.ns++;
    }
    // Appends a file whose number is its place in the order of the calls; the expected lists in
    // the tests are written in these numbers. snprintf cuts a name or extension that is too long
    // for its field.
    catalog::FileRecord& add_file(const char* name, const char* ext,
                                  catalog::test_support::DiskOf disk, uint32_t parent = 0,
                                  uint32_t size = 0, uint16_t date = 0, uint16_t time = 0) {
        catalog::Catalog& c = catalog::catalog;
        catalog::FileRecord& f = c.files[c.nf++];
        f = catalog::FileRecord{};
        std::snprintf(f.name, sizeof f.name, "%s", name);
        std::snprintf(f.ext, sizeof f.ext, "%s", ext);
        catalog::test_support::set_disk(f, disk);
        f.parent = parent;
        f.size = size;
        f.date = date;
        f.time = time;
        return f;
    }
    // The record must be the catalog's own element, such as the reference add_file returns; a copy
    // would give a meaningless difference.
    static catalog::FileNumber number_of(const catalog::FileRecord& f) {
        return static_cast<catalog::FileNumber>(&f - &catalog::catalog.files[0]);
    }
    // What a selection leaves: these files, in this order.
    static void select(const std::vector<selection::Entry>& files) {
        // Copies over the existing entries without resizing, so the list must already have room
        // for them.
        std::copy(files.begin(), files.end(), selection::selection.entries.begin());
        selection::selection.count = static_cast<catalog::FileNumber>(files.size());
        selection::selection.subset_valid = !files.empty();
    }
    static void select_all() {
        std::vector<selection::Entry> all(catalog::catalog.nf);
        for (selection::Entry i = 0; i < all.size(); ++i) all[i] = i;
        select(all);
    }
    // Entries past the count are leftovers of a longer selection and are not returned.
    static std::vector<selection::Entry> selected() {
        const auto& s = selection::selection;
        return {s.entries.begin(), s.entries.begin() + s.count};
    }

    // Being a member, it is built before the constructor body runs and destroyed after the
    // destructor body, so both resets happen while the scripted console is in place.
    testing_support::ScriptedConsole console_;
};

}  // namespace report::test_support
