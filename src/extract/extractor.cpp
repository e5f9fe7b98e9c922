#include "extract/extractor.h"

#include "common/wildcard.h"
#include "config/settings.h"
#include "extract/arc.h"
#include "extract/arj.h"
#include "extract/bmp.h"
#include "extract/gif.h"
#include "extract/hyper.h"
#include "extract/jpg.h"
#include "extract/lbr.h"
#include "extract/libarchive_formats.h"
#include "extract/lzh.h"
#include "extract/pcx.h"
#include "extract/tif.h"
#include "extract/zip.h"
#include "extract/zoo.h"

namespace extract {

namespace {

using config::settings;

}  // namespace

ExtractorEntry extractor_table[EXTRACTOR_TABLE_SIZE] = {
    {"ARC", &settings.extractor_enabled[config::EXT_ARC], arcadd},
    {"ARK", &settings.extractor_enabled[config::EXT_ARK], arcadd},
    {"LBR", &settings.extractor_enabled[config::EXT_LBR], lbradd},
    {"LZH", &settings.extractor_enabled[config::EXT_LZH], lzhadd},
    {"LZS", &settings.extractor_enabled[config::EXT_LZS], lzhadd},
    {"PAK", &settings.extractor_enabled[config::EXT_PAK], arcadd},
    {"PKA", &settings.extractor_enabled[config::EXT_PKA], arcadd},
    {"ZIP", &settings.extractor_enabled[config::EXT_ZIP], zipadd},
    {"ZOO", &settings.extractor_enabled[config::EXT_ZOO], zooadd},
    {"A??", &settings.extractor_enabled[config::EXT_ARJ_VOLUMES], arjadd},
    {"GIF", &settings.extractor_enabled[config::EXT_GIF], gifadd},
    {"SDN", &settings.extractor_enabled[config::EXT_SDN], arcadd},
    {"BMP", &settings.extractor_enabled[config::EXT_BMP], bmpadd},
    {"PCX", &settings.extractor_enabled[config::EXT_PCX], pcxadd},
    {"TIF", &settings.extractor_enabled[config::EXT_TIF], tifadd},
    {"HYP", &settings.extractor_enabled[config::EXT_HYP], hypadd},
    {"JPG", &settings.extractor_enabled[config::EXT_JPG], jpgadd},
};

ExtractorEntry sfx_table[SFX_TABLE_SIZE] = {
    {"ARJ", &settings.sfx_enabled[config::SFX_ARJ], arjsfx},  // forward search (sfx.h)
    {"LZH", &settings.sfx_enabled[config::SFX_LZH], lzhsfx},
    {"ZIP", &settings.sfx_enabled[config::SFX_ZIP], zipadd},  // finds its archive from the end
};

namespace {

// What the walk hands every addition's extractor: its switch is its bit.
const uint16_t ADDITION_ON = 1;

}  // namespace

ExtractorEntry addition_table[ADDITION_TABLE_SIZE] = {
    {"TAR", &ADDITION_ON, taradd, config::FORMAT_TAR},
    {"TGZ", &ADDITION_ON, taradd, config::FORMAT_TAR_GZIP},
    {"GZ", &ADDITION_ON, compressed_taradd, config::FORMAT_TAR_GZIP},
    {"TBZ", &ADDITION_ON, taradd, config::FORMAT_TAR_BZIP2},
    {"TB2", &ADDITION_ON, taradd, config::FORMAT_TAR_BZIP2},
    {"BZ2", &ADDITION_ON, compressed_taradd, config::FORMAT_TAR_BZIP2},
    {"BZ", &ADDITION_ON, compressed_taradd, config::FORMAT_TAR_BZIP2},
    {"TXZ", &ADDITION_ON, taradd, config::FORMAT_TAR_XZ},
    {"XZ", &ADDITION_ON, compressed_taradd, config::FORMAT_TAR_XZ},
    {"7Z", &ADDITION_ON, sevenzipadd, config::FORMAT_7Z},
    {"RAR", &ADDITION_ON, raradd, config::FORMAT_RAR},
    {"CAB", &ADDITION_ON, cabadd, config::FORMAT_CAB},
};

const ExtractorEntry* find_extractor(std::string_view ext) {
    // The first pattern that matches decides: "A??" also matches ARC and ARK, and a user who
    // turned those off does not want them read as ARJ volumes instead. The patterns hold only
    // '?', which also takes the end of the text: "A??" matches "A", "AB" and "ARJ".
    for (const ExtractorEntry& entry : extractor_table)
        if (common::match_pattern(entry.pattern, ext))
            return *entry.enabled != 0 ? &entry : nullptr;
    // Exact names: "GZ" is not "GZI".
    const uint16_t off = settings.reserved_numbers[config::ARCHIVE_FORMATS_OFF];
    for (const ExtractorEntry& entry : addition_table)
        if (ext == entry.pattern) return (entry.off_bit & off) == 0 ? &entry : nullptr;
    return nullptr;
}

bool is_extractor_extension(std::string_view ext) {
    for (const ExtractorEntry& entry : extractor_table)
        if (ext == entry.pattern) return true;
    return false;
}

}  // namespace extract
