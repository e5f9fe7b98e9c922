/*
 * Turns bit depths into colour counts and tests whether a table is grey; an empty one passes.
 */
#include "extract/image_category.h"

namespace extract {

uint64_t colour_count(uint64_t bits) {
    return bits < 64 ? uint64_t{1} << bits : 0;
}

bool all_grey(const uint8_t* rgb, std::size_t entries) {
    for (std::size_t i = 0; i < entries; ++i, rgb += 3)
        if (rgb[0] != rgb[1] || rgb[1] != rgb[2]) return false;
    return true;
}

}  // namespace extract
