#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "platform/drives.h"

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

bool has_drive_letter(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::string host_path(std::string_view name) {
    if (has_drive_letter(name)) {
        const auto directory = drive_host_directory(name[0]);
        if (!directory) return std::string(name);
        // The drive's own directory is its root: "C:REL.TXT" and "C:\\REL.TXT" are one file.
        return host_path(*directory + "/" + std::string(name.substr(2)));
    }
    return resolve_host_path(name, PathLookup{entry_exists, list_names});
}

std::string resolve_host_path(std::string_view name, const PathLookup& lookup) {
    if (has_drive_letter(name)) return std::string(name);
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

bool same_file(std::string_view a, std::string_view b) {
    namespace fs = std::filesystem;
    const fs::path pa = host_path(a);
    const fs::path pb = host_path(b);
    std::error_code ea, eb;
    if (fs::equivalent(pa, pb, ea)) return true;
    // Where a name would be, from the root, so that a new name given bare and one given
    // through a directory meet.
    auto place = [](const fs::path& p, std::error_code& error) {
        const fs::path absolute = fs::absolute(p, error);
        return error ? absolute : fs::weakly_canonical(absolute, error);
    };
    const fs::path ca = place(pa, ea);
    const fs::path cb = place(pb, eb);
    return !ea && !eb && ca == cb;
}

}  // namespace platform
