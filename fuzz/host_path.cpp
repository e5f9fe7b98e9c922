// Any bytes as a tree of host names and a name typed by the user, resolved as every opened
// file is: the input up to its first NUL is the tree (one path per line, '/' between
// components, every prefix of a path a directory), the rest the typed name. Each component of
// the answer must be the typed one or, when that does not exist, an entry of the tree that
// equals it but for case; the answer keeps the typed name's shape (its components, where it
// starts, a trailing separator) and never asks about a path outside what the name leads to.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/host_path.h"
#include "support/target_support.h"

namespace {

// The tree: for each directory (as the resolver spells it: "." or "/" at the top), its names.
std::map<std::string, std::set<std::string>> tree;

void add_path(std::string_view line, bool absolute) {
    std::string directory = absolute ? "/" : ".";
    std::string spelled = absolute ? "/" : "";
    std::size_t pos = 0;
    while (pos <= line.size()) {
        std::size_t end = line.find('/', pos);
        if (end == std::string_view::npos) end = line.size();
        const std::string part(line.substr(pos, end - pos));
        pos = end + 1;
        if (part.empty() || part == "." || part == "..") continue;
        tree[directory].insert(part);
        if (!spelled.empty() && spelled.back() != '/') spelled += '/';
        spelled += part;
        directory = spelled;
    }
}

// The resolver asks "does <dir>/<name> exist" with <dir> as it was resolved so far.
bool exists(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return false;
    // "/name" and "//name" are both in the root.
    const bool in_root = cut == 0 || (cut == 1 && path[0] == '/');
    auto it = tree.find(in_root ? std::string("/") : path.substr(0, cut));
    return it != tree.end() && it->second.count(path.substr(cut + 1));
}

bool list(const std::string& directory, std::vector<std::string>& names) {
    auto it = tree.find(directory);
    if (it == tree.end()) return false;
    names.assign(it->second.begin(), it->second.end());
    return true;
}

std::vector<std::string> components(std::string_view name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view lines = input.substr(0, nul);
    const std::string typed(nul == std::string_view::npos ? "" : input.substr(nul + 1));
    tree.clear();
    std::size_t pos = 0;
    while (pos <= lines.size()) {
        std::size_t end = lines.find('\n', pos);
        if (end == std::string_view::npos) end = lines.size();
        const std::string_view line = lines.substr(pos, end - pos);
        pos = end + 1;
        // Each path is put both under the current directory and under the root.
        add_path(line, false);
        add_path(line, true);
    }

    const std::string answer = platform::resolve_host_path(typed, {exists, list});
    if (platform::has_drive_letter(typed)) {
        check(answer == typed);  // a drive path is the drive layer's
        return 0;
    }
    if (typed.empty()) {
        check(answer.empty());
        return 0;
    }
    check(answer.find('\\') == std::string::npos);
    const bool absolute = typed[0] == '/' || typed[0] == '\\';
    check(absolute == (!answer.empty() && answer[0] == '/'));
    const std::vector<std::string> asked = components(typed), got = components(answer);
    check(asked.size() == got.size());
    const char last = typed.back();
    if (!asked.empty()) check((last == '/' || last == '\\') == (answer.back() == '/'));
    std::string directory = absolute ? "/" : ".";
    std::string spelled = absolute ? "/" : "";
    bool found = true;  // every component so far named an entry of the tree
    for (std::size_t i = 0; i < asked.size(); ++i) {
        check(common::same_ignoring_case(asked[i], got[i]));
        if (got[i] != asked[i]) {
            check(found);
            auto it = tree.find(directory);
            check(it != tree.end() && it->second.count(got[i]) && !it->second.count(asked[i]));
        }
        if (found && got[i] != "." && got[i] != "..") {
            auto it = tree.find(directory);
            found = it != tree.end() && it->second.count(got[i]);
        }
        if (!spelled.empty() && spelled.back() != '/') spelled += '/';
        spelled += got[i];
        directory = spelled;
    }
    return 0;
}
