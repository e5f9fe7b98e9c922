#include "platform/short_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "common/text.h"
#include "platform/cp437.h"

namespace platform {
namespace {

constexpr int LEVELS = 9;
constexpr int FIRST_FALLBACK_NUMBER = LEVELS + 1;

bool dos_name_char(unsigned char c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

std::string keep_dos_chars(std::string_view s) {
    std::string out;
    for (char c : s)
        if (dos_name_char(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The name in the code page, upper-cased; `lossless` is cleared when a character had no form.
std::string upper_cp437(std::string_view name, bool& lossless) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            out += common::dos_upper(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t cp = n == 1 ? 0xFFFD : c & (0x3F >> (n - 1));
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char cc =
                i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0;
            if ((cc & 0xC0) != 0x80) {
                cp = 0xFFFD;
                n = k;
                break;
            }
            cp = cp << 6 | (cc & 0x3F);
        }
        const std::optional<uint8_t> b = cp437_from_unicode(cp);
        if (!b) lossless = false;
        out += b ? common::dos_upper(static_cast<char>(*b)) : '_';
        i += n;
    }
    return out;
}

// The name itself when it is a valid 8.3 name, else empty.
std::string plain_83(const std::string& upper_name) {
    if (upper_name.empty() || upper_name[0] == '.') return {};
    const std::size_t dot = upper_name.find('.');
    const std::string base = upper_name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : upper_name.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return {};
    if (dot != std::string::npos && ext.empty()) return {};
    for (char c : base + ext)
        if (!dos_name_char(static_cast<unsigned char>(c))) return {};
    return upper_name;
}

// FNV-1a: fixed, so that an alias is the same on every machine and in every run. Levels above
// the first hash their number after the name.
uint32_t name_hash(std::string_view name, int level) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    if (level > 1) h = (h ^ static_cast<unsigned char>(level)) * 16777619u;
    return h;
}

struct LongName {
    std::string_view name;
    std::string plain;    // empty: none
    std::string letters;  // the first two DOS characters of the stem
    std::string ext;      // of the alias, with its dot, or empty
};

LongName describe(std::string_view long_name) {
    LongName n;
    n.name = long_name;
    bool lossless = true;
    const std::string upper = upper_cp437(long_name, lossless);
    if (lossless) n.plain = plain_83(upper);
    std::string_view stem = upper;
    while (!stem.empty() && stem[0] == '.') stem.remove_prefix(1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string ext = keep_dos_chars(stem.substr(dot + 1)).substr(0, 3);
        if (!ext.empty()) n.ext = "." + ext;
        stem = stem.substr(0, dot);
    }
    n.letters = keep_dos_chars(stem).substr(0, 2);
    return n;
}

// The stem (letters and hash) with "~number" and the extension.
std::string alias(const LongName& n, int level, int number) {
    static constexpr char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint32_t h = name_hash(n.name, level) % (36u * 36u * 36u * 36u);
    std::string code(4, '0');
    for (int k = 3; k >= 0; --k, h /= 36) code[static_cast<std::size_t>(k)] = DIGITS[h % 36];
    const std::string tail = "~" + std::to_string(number);
    return (n.letters + code).substr(0, 8 - tail.size()) + tail + n.ext;
}

std::string alias(const LongName& n, int level) {
    return alias(n, level, level);
}

// The level of an alias-shaped name: a single digit 1-9 after the last '~' of its stem; 0 for
// any other name, which no alias can equal.
int alias_level(std::string_view name) {
    const std::string_view stem = name.substr(0, name.find('.'));
    const std::size_t tilde = stem.rfind('~');
    if (tilde == std::string_view::npos || tilde + 2 != stem.size()) return 0;
    const char digit = stem[tilde + 1];
    return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

using Counts = std::unordered_map<std::string, int>;

// How many candidates of the directory's names each short name is.
class Claims {
  public:
    explicit Claims(const std::vector<LongName>& names) : names_(names) {
        plain_.reserve(names.size());
        for (const LongName& n : names)
            if (!n.plain.empty()) ++plain_[n.plain];
    }

    // Whether a name other than names_[owner] has `candidate` among its candidates.
    bool taken_by_another(const std::string& candidate, std::size_t owner) {
        const LongName& own = names_[owner];
        int total = count(plain_, candidate);
        int mine = own.plain == candidate ? 1 : 0;
        if (const int level = alias_level(candidate)) {
            total += count(aliases(level), candidate);
            mine += alias(own, level) == candidate ? 1 : 0;
        }
        return total > mine;
    }

  private:
    static int count(const Counts& counts, const std::string& name) {
        const auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
    // Built the first time it is asked for: a directory of plain names needs none.
    const Counts& aliases(int level) {
        std::optional<Counts>& made = aliases_[static_cast<std::size_t>(level)];
        if (!made) {
            made.emplace();
            made->reserve(names_.size());
            for (const LongName& n : names_) ++(*made)[alias(n, level)];
        }
        return *made;
    }

    const std::vector<LongName>& names_;
    Counts plain_;
    std::array<std::optional<Counts>, LEVELS + 1> aliases_;
};

}  // namespace

std::vector<std::string> dos_short_names(const std::vector<std::string>& long_names) {
    std::vector<LongName> names;
    names.reserve(long_names.size());
    for (const std::string& name : long_names) names.push_back(describe(name));
    Claims claims(names);
    std::vector<std::string> out(names.size());
    std::vector<std::size_t> unplaced;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].plain.empty() && !claims.taken_by_another(names[i].plain, i)) {
            out[i] = names[i].plain;
            continue;
        }
        for (int level = 1; level <= LEVELS && out[i].empty(); ++level) {
            std::string candidate = alias(names[i], level);
            if (!claims.taken_by_another(candidate, i)) out[i] = std::move(candidate);
        }
        if (out[i].empty()) unplaced.push_back(i);
    }
    if (unplaced.empty()) return out;

    std::unordered_set<std::string> used;
    for (const std::string& name : out)
        if (!name.empty()) used.insert(name);
    std::stable_sort(unplaced.begin(), unplaced.end(),
                     [&](std::size_t a, std::size_t b) { return long_names[a] < long_names[b]; });
    for (std::size_t i : unplaced) {
        for (int number = FIRST_FALLBACK_NUMBER; out[i].empty(); ++number) {
            std::string name = alias(names[i], LEVELS, number);
            if (used.insert(name).second) out[i] = std::move(name);
        }
    }
    return out;
}

std::string long_name_upper(std::string_view name) {
    bool lossless = true;
    return upper_cp437(name, lossless);
}

std::optional<std::string> long_name_lost(std::string_view name, std::string_view short_name) {
    if (long_name_upper(name) == short_name) return std::nullopt;
    return cp437_from_utf8(name);
}

}  // namespace platform
