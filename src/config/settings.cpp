/*
 * Holds the one settings object and brings it to its start-up values. The defaults function
 * overwrites only part of the object and ends up with a date order that fits the date style. That
 * order is stored, not worked out on reading, so code that changes the style must derive it again.
 */
#include "config/settings.h"
#include "common/file_spec.h"
#include "common/memory_limits.h"
#include "common/program_state.h"

namespace config {

Settings settings;
const common::StateReset reset_settings{[] { settings = Settings{}; }};

void set_date_order() {
    // The 0 is written back, so a style of 7 is mm/dd/yy from here on and cannot index past
    // ORDERS.
    if (settings.date_style >= DATE_STYLE_CHOICES) settings.date_style = 0;
    static constexpr DateField ORDERS[DATE_STYLE_CHOICES][3] = {
        {DATE_MONTH, DATE_DAY, DATE_YEAR},  // mm/dd/yy
        {DATE_DAY, DATE_MONTH, DATE_YEAR},  // dd/mm/yy
        {DATE_YEAR, DATE_MONTH, DATE_DAY},  // yy/mm/dd
        {DATE_DAY, DATE_MONTH, DATE_YEAR},  // 01-Jan-87: typed and exported day first
    };
    for (int i = 0; i < 3; ++i) settings.date_field_order[i] = ORDERS[settings.date_style][i];
}

void set_default_settings(long free_memory_bytes) {
    Settings& s = settings;
    // Exactly SMALL_MEMORY_BYTES still counts as little memory.
    const bool ample = free_memory_bytes > common::SMALL_MEMORY_BYTES;
    s.max_files_setting = ample ? 3000 : LOW_MEMORY_MAX_FILES;
    s.max_subdirs_setting = ample ? 600 : LOW_MEMORY_MAX_SUBDIRS;
    s.max_disks_setting = ample ? 300 : LOW_MEMORY_MAX_DISKS;
    s.paper_width = 80;
    s.paper_length = 66;
    s.change_dos_prompt = 1;
    s.ibm_function_keys = 0;
    s.create_bak_files = 1;
    for (uint16_t* field :
         {&s.show_size, &s.show_date, &s.show_time, &s.show_seconds, &s.show_volume,
          &s.show_subdirectory, &s.show_archive_name, &s.show_comment, &s.show_category}) {
        *field = 1;
    }
    for (uint16_t& sfx : s.sfx_enabled) sfx = 0;
    s.date_style = 0;
    set_date_order();
    // Emptied first, so that a repeated call does not list COMMAND.COM twice.
    common::clear_spec_list(s.exception_list);
    common::append_spec(s.exception_list, "COMMAND", "COM");
    s.first_index_drive = {"A:\\", "A:\\*.*"};
    s.index_start_path = "A:";
    s.second_index_drive = s.first_index_drive;
    s.labeling_drive = s.first_index_drive;
}

}  // namespace config
