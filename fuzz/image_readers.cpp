// Any bytes as a picture for one of the five image readers. The first input byte picks the
// reader (its value modulo 5: GIF, BMP, PCX, JPEG, TIFF) and, with bit 3, puts that format's
// signature in front of the rest, so that the search starts past the first test of each
// reader; the rest is the file. A reader must end, read nothing outside the bytes and either
// refuse them or give a text of the form its category takes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "extract/archive_members.h"
#include "extract/bmp.h"
#include "extract/gif.h"
#include "extract/image_category.h"
#include "extract/jpg.h"
#include "extract/pcx.h"
#include "extract/tif.h"

namespace {

struct Reader {
    extract::ImageReader read;
    std::vector<uint8_t> signature;
};

const Reader READERS[] = {
    {extract::gif_text, {'G', 'I', 'F', '8', '9', 'a'}},
    {extract::bmp_text, {'B', 'M'}},
    {extract::pcx_text, {0x0A}},
    {extract::jpg_text, {0xFF, 0xD8, 0xFF}},
    {extract::tif_text, {'M', 'M', 0, 42}},
};

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// "<w>x<h>", "x<count>" and " bits" and a ", ..." mark as the readers write them: numbers
// (the PCX window may give negative ones) and the known words only.
bool well_formed(const std::string& text) {
    std::size_t i = 0;
    int numbers = 0;
    while (numbers < 3) {
        if (i < text.size() && text[i] == '-') ++i;
        const std::size_t start = i;
        while (i < text.size() && digit(text[i])) ++i;
        if (i == start) return false;
        ++numbers;
        if (i < text.size() && text[i] == 'x') {
            ++i;
            continue;
        }
        break;
    }
    if (numbers < 2) return false;
    const std::string rest = text.substr(i);
    for (const char* tail : {"", " bits", ", monochrome", " bits, monochrome", ", grayscale"})
        if (rest == tail) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Reader& reader = READERS[data[0] % 5];
    extract::MemberFile image;
    if (data[0] & 0x08) image.data = reader.signature;
    image.data.insert(image.data.end(), data + 1, data + size);
    // Exactly as large as the file, so that a read past it is one past the allocation.
    image.data.shrink_to_fit();

    std::string text;
    if (reader.read(image, text) != 0) return 0;
    if (text.empty() || text.size() > 64 || !well_formed(text)) __builtin_trap();
    return 0;
}
