/*
 * Turns the text a format's header reader gives into the category of the image file's own record.
 * The user is asked first, then the file is opened, read and closed before any report is made or
 * the record touched, so a corrupted image keeps its old category.
 */
#include "extract/image_category.h"

#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "extract/extractor.h"
#include "platform/memory.h"

namespace extract {

namespace {

using catalog::catalog;
using config::settings;

}  // namespace

// Shifting a 64-bit value by 64 or more is undefined, hence the test.
uint64_t colour_count(uint64_t bits) {
    return bits < 64 ? uint64_t{1} << bits : 0;
}

bool all_grey(const uint8_t* rgb, std::size_t entries) {
    for (std::size_t i = 0; i < entries; ++i, rgb += 3)
        if (rgb[0] != rgb[1] || rgb[1] != rgb[2]) return false;
    return true;
}

int set_image_category(catalog::FileRecord& record, std::string_view text, const char* routine) {
    text = text.substr(0, settings.longest_category);
    // A cut through ", monochrome" would leave a dangling separator.
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.remove_suffix(1);
    if (text.empty()) {
        record.category.reset();
        return 0;
    }
    // The room is asked for before the record changes; "16x8x2" needs 7 bytes, one more than its
    // length.
    if (!platform::memory_for(text.size() + 1)) {
        console::hit_any_key(std::string("Out of memory in ") + routine, 0);
        console::indexing_stopped = 1;
        return 1;
    }
    record.category = std::string(text);
    return 0;
}

int image_extract(std::string_view search_spec, std::string_view file_name,
                  const ImageFormat& format) {
    if (const int status = ask_extract(file_name); status != 0) return status;
    MemberFile image;
    if (const int status = open_member_file(search_spec, file_name, image); status != 0)
        return status;
    std::string text;
    const int status = format.read(image, text);
    close_member_file(image);
    if (status != 0) return report_corrupted(search_spec, file_name, format.corrupted);

    uint16_t own = 0;
    if (!archive_record(own)) return EXTRACT_DONE;  // no record to give the text to
    if (set_image_category(catalog.files[own], text, format.routine) != 0) return EXTRACT_STOPPED;
    // Runs after the copy, so low memory stops the indexing with the new category already in
    // place.
    return memory_check();
}

}  // namespace extract
