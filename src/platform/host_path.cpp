#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "common/text.h"

namespace platform {

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool entry_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool list_names(const std::string& directory, std::vector<std::string>& names) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return true;
}

// The name that equals `component` but for case; the least in byte order when there are
// several, so that the choice does not depend on the directory's order.
std::optional<std::string> case_insensitive_match(const std::vector<std::string>& names,
                                                  std::string_view component) {
    const std::string* best = nullptr;
    for (const std::string& name : names)
        if (common::same_ignoring_case(name, component) && (!best || name < *best)) best = &name;
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace

std::string host_path(std::string_view name) {
    return resolve_host_path(name, PathLookup{entry_exists, list_names});
}

std::string resolve_host_path(std::string_view name, const PathLookup& lookup) {
    if (name.size() >= 2 && name[1] == ':') return std::string(name);
    if (name.empty()) return {};

    const bool absolute = is_separator(name.front());
    std::string result = absolute ? "/" : "";
    // What the lookups search in: the resolved path so far, "." for the current directory.
    std::string directory = absolute ? "/" : ".";
    bool resolving = true;  // false once a component matched nothing: nothing below exists

    std::size_t pos = 0;
    while (pos < name.size()) {
        while (pos < name.size() && is_separator(name[pos])) ++pos;
        std::size_t end = pos;
        while (end < name.size() && !is_separator(name[end])) ++end;
        if (end == pos) break;
        std::string component(name.substr(pos, end - pos));
        pos = end;

        if (resolving && component != "." && component != "..") {
            const std::string exact = directory + "/" + component;
            if (!lookup.exists(exact)) {
                std::vector<std::string> names;
                std::optional<std::string> match;
                if (lookup.list(directory, names)) match = case_insensitive_match(names, component);
                if (match)
                    component = *match;
                else
                    resolving = false;
            }
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += component;
        directory = result;
    }
    // A trailing separator names a directory; keep it.
    if (is_separator(name.back()) && !result.empty() && result.back() != '/') result += '/';
    return result;
}

}  // namespace platform
