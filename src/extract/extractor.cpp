#include "extract/extractor.h"

#include <bit>
#include <cstdint>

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

namespace {

// The entries of extractor_table and then of addition_table, as bits in that order.
constexpr std::size_t ENTRY_COUNT = EXTRACTOR_TABLE_SIZE + ADDITION_TABLE_SIZE;
static_assert(ENTRY_COUNT <= 64, "the candidates are the bits of one word");
constexpr std::size_t SIFTED_LENGTH = 3;  // extensions longer than that are tested in full

const ExtractorEntry& entry_of(std::size_t k) {
    return k < EXTRACTOR_TABLE_SIZE ? extractor_table[k] : addition_table[k - EXTRACTOR_TABLE_SIZE];
}

// Which entries an extension can match, from its characters and its length: a superset of
// the entries that do (the patterns' '?' and '*' are taken as loosely as they can be), made
// once from the patterns. Only those are tested, in the tables' order.
class Sieve {
  public:
    Sieve() {
        for (std::size_t k = 0; k < ENTRY_COUNT; ++k) {
            const std::string_view p = entry_of(k).pattern;
            const bool wildcard_table = k < EXTRACTOR_TABLE_SIZE;
            const bool star = wildcard_table && p.find('*') != std::string_view::npos;
            const uint64_t bit = uint64_t{1} << k;
            for (std::size_t at = 0; at < SIFTED_LENGTH; ++at)
                for (unsigned c = 0; c < 256; ++c) {
                    const char as_stored = wildcard_table ? common::dos_upper(static_cast<char>(c))
                                                          : static_cast<char>(c);
                    if (star ||
                        (at < p.size() && ((wildcard_table && p[at] == '?') || p[at] == as_stored)))
                        at_[at][c] |= bit;
                }
            for (std::size_t length = 0; length <= SIFTED_LENGTH; ++length) {
                // '?' also takes the end of the text: "A??" can match "A".
                const bool ends = wildcard_table ? length <= p.size() : length == p.size();
                if (star || ends) ended_[length] |= bit;
            }
        }
    }

    uint64_t candidates(std::string_view ext) const {
        if (ext.size() > SIFTED_LENGTH) return ~uint64_t{0} >> (64 - ENTRY_COUNT);
        uint64_t out = ended_[ext.size()];
        for (std::size_t at = 0; at < ext.size(); ++at)
            out &= at_[at][static_cast<unsigned char>(ext[at])];
        return out;
    }

  private:
    uint64_t at_[SIFTED_LENGTH][256] = {};
    uint64_t ended_[SIFTED_LENGTH + 1] = {};
};

}  // namespace

const ExtractorEntry* find_extractor(std::string_view ext) {
    static const Sieve sieve;
    // The first pattern that matches decides: "A??" also matches ARC and ARK, and a user who
    // turned those off does not want them read as ARJ volumes instead. The patterns hold only
    // '?', which also takes the end of the text: "A??" matches "A", "AB" and "ARJ". Then the
    // additions, by exact names: "GZ" is not "GZI".
    const uint16_t off = settings.reserved_numbers[config::ARCHIVE_FORMATS_OFF];
    for (uint64_t left = sieve.candidates(ext); left != 0; left &= left - 1) {
        const std::size_t k = static_cast<std::size_t>(std::countr_zero(left));
        const ExtractorEntry& entry = entry_of(k);
        if (k < EXTRACTOR_TABLE_SIZE) {
            if (common::match_pattern(entry.pattern, ext))
                return *entry.enabled != 0 ? &entry : nullptr;
        } else if (ext == entry.pattern) {
            return (entry.off_bit & off) == 0 ? &entry : nullptr;
        }
    }
    return nullptr;
}

bool is_extractor_extension(std::string_view ext) {
    for (const ExtractorEntry& entry : extractor_table)
        if (ext == entry.pattern) return true;
    return false;
}

}  // namespace extract
