#include "platform/short_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// A short name or a piece of one, kept inline: a directory's names need no allocation each.
struct Short {
    static constexpr std::size_t MOST = 12;  // 8 + '.' + 3
    std::array<char, MOST> c{};
    uint8_t size = 0;

    std::string_view view() const { return {c.data(), size}; }
    bool empty() const { return size == 0; }
    void append(std::string_view s) {
        std::memcpy(c.data() + size, s.data(), s.size());
        size = static_cast<uint8_t>(size + s.size());
    }
    // The characters as two words: counted names are sorted and searched by this, as
    // the characters past the size are always 0.
    std::pair<uint64_t, uint64_t> words() const {
        uint64_t head = 0;
        uint32_t tail = 0;
        std::memcpy(&head, c.data(), sizeof head);
        std::memcpy(&tail, c.data() + sizeof head, sizeof tail);
        return {head, uint64_t{tail} << 8 | size};
    }
    friend bool operator==(const Short& a, const Short& b) { return a.words() == b.words(); }
    friend bool operator<(const Short& a, const Short& b) { return a.words() < b.words(); }
};
static_assert(Short::MOST == 8 + 4);

// The first `most` DOS characters of `s`.
Short keep_dos_chars(std::string_view s, std::size_t most) {
    Short out;
    for (char ch : s) {
        if (out.size == most) break;
        if (dos_name_char(static_cast<unsigned char>(ch))) out.c[out.size++] = ch;
    }
    return out;
}

// Calls put(byte) for each character of the name in the code page, upper-cased ('_' for one
// with no form); false when a character had no form.
template <class Put>
bool each_upper_cp437(std::string_view name, Put&& put) {
    bool lossless = true;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            put(common::dos_upper(static_cast<char>(c)));
            ++i;
            continue;
        }
        const std::optional<uint8_t> b = cp437_from_unicode(next_code_point(name, i));
        if (!b) lossless = false;
        put(b ? common::dos_upper(static_cast<char>(*b)) : '_');
    }
    return lossless;
}

// Whether the upper-cased name is a valid 8.3 name.
bool plain_83(std::string_view upper_name) {
    if (upper_name.empty() || upper_name[0] == '.') return false;
    const std::size_t dot = upper_name.find('.');
    const std::string_view base = upper_name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : upper_name.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (std::string_view part : {base, ext})
        for (char c : part)
            if (!dos_name_char(static_cast<unsigned char>(c))) return false;
    return true;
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
    Short plain;    // empty: none
    Short letters;  // the first two DOS characters of the stem
    Short ext;      // of the alias, with its dot, or empty
    // What the aliases of every level share: the letters, then the extension.
    Short alias_group() const {
        Short group = letters;
        group.append(ext.view());
        return group;
    }
};

// `upper` is a buffer the caller keeps from name to name.
LongName describe(std::string_view long_name, std::string& upper) {
    LongName n;
    n.name = long_name;
    upper.clear();
    const bool lossless = each_upper_cp437(long_name, [&](char c) { upper += c; });
    if (lossless && plain_83(upper)) n.plain.append(upper);
    std::string_view stem = upper;
    while (!stem.empty() && stem[0] == '.') stem.remove_prefix(1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos) {
        const Short ext = keep_dos_chars(stem.substr(dot + 1), 3);
        if (!ext.empty()) {
            n.ext.append(".");
            n.ext.append(ext.view());
        }
        stem = stem.substr(0, dot);
    }
    n.letters = keep_dos_chars(stem, 2);
    return n;
}

// The four characters (0-9, A-Z) of the name's hash at a level.
std::array<char, 4> hash_code(const LongName& n, int level) {
    static constexpr char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint32_t h = name_hash(n.name, level) % (36u * 36u * 36u * 36u);
    std::array<char, 4> code{};
    for (int k = 3; k >= 0; --k, h /= 36) code[static_cast<std::size_t>(k)] = DIGITS[h % 36];
    return code;
}

// The alias of a level: letters, hash, "~", the level and the extension (at most 2 + 4 + 2 +
// 4 characters, so nothing is cut).
Short alias(const LongName& n, int level) {
    const std::array<char, 4> code = hash_code(n, level);
    Short out = n.letters;
    out.append({code.data(), code.size()});
    out.append("~");
    out.c[out.size++] = static_cast<char>('0' + level);
    out.append(n.ext.view());
    return out;
}

// The stem (letters and hash) cut to leave room for "~number", then the extension.
std::string numbered_alias(const LongName& n, int number) {
    const std::array<char, 4> code = hash_code(n, LEVELS);
    const std::string tail = "~" + std::to_string(number);
    std::string stem(n.letters.view());
    stem.append(code.data(), code.size());
    return stem.substr(0, 8 - tail.size()) + tail + std::string(n.ext.view());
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

// The alias group an alias-shaped name would belong to: its stem without the four hash
// characters, "~" and the level, then its extension. Aliases of different groups always
// differ, as the letters are at most two and the rest of the stem is always six long; none
// when no alias can have this shape.
std::optional<Short> group_of_alias_shape(std::string_view name) {
    const std::size_t dot = std::min(name.find('.'), name.size());
    if (dot < 6 || dot > 8) return std::nullopt;
    Short group;
    group.append(name.substr(0, dot - 6));
    group.append(name.substr(dot));
    return group;
}

// A group (at most 2 + 4 characters, none of them NUL) as one number.
uint64_t group_key(const Short& group) {
    return group.words().first;
}

// The names of a list, sorted, to count how often each one is there.
using Counts = std::vector<Short>;

std::size_t count(const Counts& counts, const Short& name) {
    const auto [from, to] = std::equal_range(counts.begin(), counts.end(), name);
    return static_cast<std::size_t>(to - from);
}

// How many candidates of the directory's names each short name is. Most directories need
// little of this: a plain name that no other name has and that has no alias's shape is
// nobody else's candidate, and an alias can only equal the aliases of names of its own group
// (same letters, same extension), so only the groups asked about have their aliases made.
class Claims {
  public:
    explicit Claims(const std::vector<LongName>& names) : names_(names) {
        plain_.reserve(names.size());
        for (const LongName& n : names)
            if (!n.plain.empty()) plain_.push_back(n.plain);
        std::sort(plain_.begin(), plain_.end());
        plain_repeats_ = std::adjacent_find(plain_.begin(), plain_.end()) != plain_.end();
        alias_shaped_plain_ = std::any_of(plain_.begin(), plain_.end(), [](const Short& p) {
            return alias_level(p.view()) != 0;
        });
    }

    // Whether a name other than names_[owner] has `candidate` among its candidates;
    // `own_alias` says the candidate is known to be the owner's alias of its level.
    bool taken_by_another(const Short& candidate, std::size_t owner, bool own_alias) {
        const LongName& own = names_[owner];
        const int level = alias_level(candidate.view());
        if (level == 0 ? plain_repeats_ : alias_shaped_plain_) {
            if (count(plain_, candidate) > (own.plain == candidate ? 1u : 0u)) return true;
        }
        if (level == 0) return false;
        return others_with_alias(candidate, level, owner,
                                 own_alias || alias(own, level) == candidate);
    }

  private:
    // Groups at most this large are counted by making their aliases on the spot.
    static constexpr std::size_t SMALL_GROUP = 4;

    // Whether a name other than the owner has `candidate` as its alias of `level`;
    // `owners` says the owner has it.
    bool others_with_alias(const Short& candidate, int level, std::size_t owner, bool owners) {
        const std::optional<Short> group = group_of_alias_shape(candidate.view());
        if (!group) return false;
        if (by_group_.empty()) {
            by_group_.reserve(names_.size());
            for (std::size_t i = 0; i < names_.size(); ++i)
                by_group_.emplace_back(group_key(names_[i].alias_group()), i);
            std::sort(by_group_.begin(), by_group_.end());
        }
        const uint64_t key = group_key(*group);
        const auto from = std::lower_bound(by_group_.begin(), by_group_.end(),
                                           std::make_pair(key, std::size_t{0}));
        const auto to = std::upper_bound(from, by_group_.end(), std::make_pair(key, SIZE_MAX));
        const std::size_t size = static_cast<std::size_t>(to - from);
        if (size <= SMALL_GROUP) {
            for (auto m = from; m != to; ++m)
                if (m->second != owner && alias(names_[m->second], level) == candidate) return true;
            return false;
        }
        // Made the first time a level of the group is asked for.
        const std::size_t memo = static_cast<std::size_t>(from - by_group_.begin()) * (LEVELS + 1) +
                                 static_cast<std::size_t>(level);
        auto [made, fresh] = large_groups_.try_emplace(memo);
        if (fresh) {
            made->second.reserve(size);
            for (auto m = from; m != to; ++m)
                made->second.push_back(alias(names_[m->second], level));
            std::sort(made->second.begin(), made->second.end());
        }
        return count(made->second, candidate) > (owners ? 1u : 0u);
    }

    const std::vector<LongName>& names_;
    Counts plain_;
    bool plain_repeats_ = false;       // two names have the same plain name
    bool alias_shaped_plain_ = false;  // a plain name has an alias's shape
    // Every name by the number of its alias group, sorted; made at the first alias asked about.
    std::vector<std::pair<uint64_t, std::size_t>> by_group_;
    // The sorted aliases of a level of a large group, by the group's place in by_group_.
    std::unordered_map<std::size_t, Counts> large_groups_;
};

}  // namespace

std::vector<std::string> dos_short_names(const std::vector<std::string>& long_names) {
    std::vector<LongName> names;
    names.reserve(long_names.size());
    std::string upper;
    for (const std::string& name : long_names) names.push_back(describe(name, upper));
    Claims claims(names);
    std::vector<std::string> out(names.size());
    std::vector<std::size_t> unplaced;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].plain.empty() && !claims.taken_by_another(names[i].plain, i, false)) {
            out[i] = names[i].plain.view();
            continue;
        }
        for (int level = 1; level <= LEVELS && out[i].empty(); ++level) {
            const Short candidate = alias(names[i], level);
            if (!claims.taken_by_another(candidate, i, true)) out[i] = candidate.view();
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
            std::string name = numbered_alias(names[i], number);
            if (used.insert(name).second) out[i] = std::move(name);
        }
    }
    return out;
}

std::string long_name_upper(std::string_view name) {
    std::string out;
    each_upper_cp437(name, [&](char c) { out += c; });
    return out;
}

std::optional<std::string> long_name_lost(std::string_view name, std::string_view short_name) {
    // Compared as it is made: most names are their short name, and need no copy. A name of
    // ASCII characters upper-cases byte for byte, so it is compared straight away.
    if (std::all_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        bool same = name.size() == short_name.size();
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = common::dos_upper(name[i]) == short_name[i];
        if (same) return std::nullopt;
        return cp437_from_utf8(name);
    }
    std::size_t at = 0;
    bool same = true;
    each_upper_cp437(name, [&](char c) {
        same = same && at < short_name.size() && short_name[at] == c;
        ++at;
    });
    if (same && at == short_name.size()) return std::nullopt;
    return cp437_from_utf8(name);
}

}  // namespace platform
