/*
 * Sets the shared settings object to known values, runs the default and date-order functions on
 * it, and compares the fields afterwards. Because that object is global and outlives a test, tests
 * that depend on its full contents assign a fresh Settings first. The last two tests leave it
 * alone and check plain helpers: the choice index bound and the file spec functions.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include "common/file_spec.h"

namespace config {
namespace {

// Styles 1 and 3 share the day-first order; 4 and 0xFFFF lie outside the list, so the stored style
// itself must become 0, not just the order.
TEST(SettingsDateOrder, FollowsTheDateStyle) {
    struct Case {
        uint16_t style, expected_style;
        DateField order[3];
    };
    const Case cases[] = {
        {0, 0, {DATE_MONTH, DATE_DAY, DATE_YEAR}}, {1, 1, {DATE_DAY, DATE_MONTH, DATE_YEAR}},
        {2, 2, {DATE_YEAR, DATE_MONTH, DATE_DAY}}, {3, 3, {DATE_DAY, DATE_MONTH, DATE_YEAR}},
        {4, 0, {DATE_MONTH, DATE_DAY, DATE_YEAR}}, {0xFFFF, 0, {DATE_MONTH, DATE_DAY, DATE_YEAR}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        settings = Settings{};
        // Without a stale value the style 0 cases would pass even if set_date_order wrote nothing,
        // since month-first is also the initial order.
        settings.date_field_order[0] = DATE_YEAR;  // stale, from some other style
        settings.date_style = k.style;
        set_date_order();
        EXPECT_EQ(settings.date_style, k.expected_style);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(settings.date_field_order[i], k.order[i]) << i;
    }
}

// The boundary is exact: 119000 bytes still gives the small limits, 119001 the large ones.
// Settings are not reset between cases, so each call must overwrite the limits of the one before,
// in both directions.
TEST(SettingsDefaults, SizeLimitsFollowTheFreeMemory) {
    struct Case {
        long free_bytes;
        uint16_t files, subdirs, disks;
    };
    const Case cases[] = {
        {119001, 3000, 600, 300},
        {119000, 1000, 200, 100},
        {0, 1000, 200, 100},
        {8L * 1024 * 1024, 3000, 600, 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.free_bytes);
        set_default_settings(k.free_bytes);
        EXPECT_EQ(settings.max_files_setting, k.files);
        EXPECT_EQ(settings.max_subdirs_setting, k.subdirs);
        EXPECT_EQ(settings.max_disks_setting, k.disks);
    }
}

// Every start-up default is moved off its value first, so a default that is not written back shows
// up in the comparison with a fresh Settings.
TEST(SettingsDefaults, StartUpDefaultsReplaceTheirSettingsOnly) {
    settings = Settings{};
    settings.paper_width = 132;
    settings.paper_length = 72;
    settings.change_dos_prompt = settings.ibm_function_keys = settings.create_bak_files = 0;
    for (uint16_t* f :
         {&settings.show_size, &settings.show_date, &settings.show_time, &settings.show_seconds,
          &settings.show_volume, &settings.show_subdirectory, &settings.show_archive_name,
          &settings.show_comment, &settings.show_category}) {
        *f = 0;
    }
    for (uint16_t& sfx : settings.sfx_enabled) sfx = 2;
    settings.date_style = 2;
    // Style 2 puts the year first in date_field_order. The whole-object comparison includes that
    // array, so the defaults must derive it again and not just zero the style.
    set_date_order();
    settings.exception_list = {
        {common::make_file_spec("*", "BAK"), common::make_file_spec("X", "")}};
    settings.first_index_drive = {"C:\\DATA", "C:\\DATA\\*.TXT"};
    settings.second_index_drive = {"D:\\", "D:\\*.*"};
    settings.labeling_drive = {"B:\\", "B:\\*.*"};
    settings.index_start_path = "C:\\DATA";
    // Not among the start-up defaults: kept.
    settings.top_margin = 7;
    settings.duplicate_flag = 1;
    settings.sort_keys = "NE";

    set_default_settings(200000);

    Settings expected;
    expected.top_margin = 7;
    expected.duplicate_flag = 1;
    expected.sort_keys = "NE";
    EXPECT_TRUE(settings == expected);
    EXPECT_EQ(settings.first_index_drive, (DriveStrings{"A:\\", "A:\\*.*"}));
    EXPECT_EQ(settings.labeling_drive, settings.first_index_drive);
    EXPECT_EQ(settings.index_start_path, "A:");
    ASSERT_EQ(settings.exception_list.entries.size(), 1u);
    EXPECT_EQ(common::spec_name(settings.exception_list.entries[0]), "COMMAND");
    EXPECT_EQ(common::spec_ext(settings.exception_list.entries[0]), "COM");
    // Leaves the global object fresh for whatever test runs next.
    settings = Settings{};
}

// A list of 4 has 3 as its last valid index, so 4 already counts as 0, while 4 is still valid in
// the list of 5 ports.
TEST(SettingsChoices, IndexOutsideItsListCountsAsZero) {
    EXPECT_EQ(choice_index(3, DATE_STYLE_CHOICES), 3);
    EXPECT_EQ(choice_index(4, DATE_STYLE_CHOICES), 0);
    EXPECT_EQ(choice_index(4, PRINTER_PORT_CHOICES), 4);
    EXPECT_EQ(choice_index(0xFFFF, PRINTER_PORT_CHOICES), 0);
}

TEST(SettingsFileSpec, PatternsAreCutToTheirFieldsAndTheListIsBounded) {
    const common::FileSpec spec = common::make_file_spec("ABCDEFGHIJ", "TOOLONG");
    EXPECT_EQ(common::spec_name(spec), "ABCDEFGH");
    EXPECT_EQ(common::spec_ext(spec), "TOO");

    common::FileSpecList list;
    for (size_t i = 0; i < common::MAX_SPEC_ENTRIES; ++i) {
        ASSERT_EQ(common::append_spec(list, "A", "B"), 0);
    }
    // The entries are all identical, so duplicates take up room too; a full list answers 1 and
    // keeps its size.
    EXPECT_EQ(common::append_spec(list, "A", "B"), 1);
    EXPECT_EQ(list.entries.size(), common::MAX_SPEC_ENTRIES);
    common::clear_spec_list(list);
    EXPECT_TRUE(list.entries.empty());
}

}  // namespace
}  // namespace config
