/*
 * Turns a directory's host names into distinct DOS names in two passes over one set of taken
 * names. Each host name is first converted to upper-case CP437 and kept if it already has the 8.3
 * form. The names left over then get numbered aliases, tried against the set until a free one
 * turns up.
 */
#include "platform/dos_names.h"

#include <cctype>
#include <set>
#include <string_view>

#include "common/text.h"
#include "platform/cp437.h"

namespace platform {

namespace {

bool dos_name_char(unsigned char c) {
    if (c >= 128) return true;
    if (std::isupper(c) || std::isdigit(c)) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The host name in the PC code page, upper-cased; characters with no CP437 form become '_'.
std::string to_cp437_upper(std::string_view host) {
    std::string out;
    for (size_t i = 0; i < host.size();) {
        unsigned char c = static_cast<unsigned char>(host[i]);
        char32_t cp = c;
        size_t n = 1;
        if (c >= 0x80) {
            n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4
            // bytes. For C3 A9, 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9.
            cp = n == 1 ? 0xFFFD : c & (0x3F >> (n - 1));
            for (size_t k = 1; k < n; ++k) {
                unsigned char cc = i + k < host.size() ? static_cast<unsigned char>(host[i + k]) : 0;
                if ((cc & 0xC0) != 0x80) {
                    cp = 0xFFFD;
                    // Consumes just the bytes before the bad one, so that byte is decoded afresh
                    // as the start of the next character.
                    n = k;
                    break;
                }
                cp = cp << 6 | (cc & 0x3F);
            }
            auto b = cp437_from_unicode(cp);
            out += b ? static_cast<char>(*b) : '_';
        } else {
            out += common::upper_ascii(static_cast<char>(c));
        }
        i += n;
    }
    return out;
}

// The name itself when it is a valid 8.3 name, else empty.
std::string plain_83(const std::string& upper_name) {
    // A leading dot leaves no base name, so ".profile" goes to make_alias, which strips the dot.
    if (upper_name.empty() || upper_name[0] == '.' || upper_name == "..") return {};
    size_t dot = upper_name.find('.');
    std::string base = upper_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : upper_name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
        return {};
    // "NAME." is refused as well and ends up as "NAME~1".
    if (dot != std::string::npos && ext.empty()) return {};
    for (char c : base + ext)
        if (!dos_name_char(static_cast<unsigned char>(c))) return {};
    return upper_name;
}

std::string keep_dos_chars(std::string_view s) {
    std::string out;
    for (char c : s)
        if (dos_name_char(static_cast<unsigned char>(c))) out += c;
    return out;
}

// A short alias "BASIS~N.EXT" unique among `taken`.
std::string make_alias(const std::string& upper_name, const std::set<std::string>& taken) {
    std::string stem = upper_name;
    while (!stem.empty() && stem[0] == '.') stem.erase(0, 1);
    size_t dot = stem.rfind('.');
    std::string ext = dot == std::string::npos ? "" : keep_dos_chars(stem.substr(dot + 1)).substr(0, 3);
    std::string basis = keep_dos_chars(dot == std::string::npos ? stem : stem.substr(0, dot));
    if (basis.empty()) basis = "_";
    for (int n = 1; n < 1000000; ++n) {
        std::string tail = "~" + std::to_string(n);
        // The basis gives way to the number so that both fit in 8 characters: "LONGFILENAME.TEXT"
        // becomes "LONGFI~1.TEX", and at ~10 one more basis character is dropped.
        std::string name = basis.substr(0, 8 - tail.size()) + tail;
        if (!ext.empty()) name += "." + ext;
        if (!taken.count(name)) return name;
    }
    return "_";
}

}  // namespace

std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names) {
    std::set<std::string> taken;
    std::vector<std::string> names;
    names.reserve(host_names.size());
    for (const std::string& host : host_names) {
        std::string plain = plain_83(to_cp437_upper(host));
        // Host names that differ in case can collide, as "README" and "readme" do. The first in
        // the list keeps the name, and the other is emptied to mark it for an alias.
        if (!plain.empty() && !taken.insert(plain).second) plain.clear();
        names.push_back(std::move(plain));
    }
    // Aliases wait until every plain name is taken; otherwise one could claim "LONGFI~1.TXT"
    // before a later file that really has that name.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty()) continue;
        names[i] = make_alias(to_cp437_upper(host_names[i]), taken);
        taken.insert(names[i]);
    }
    return names;
}

}  // namespace platform
