#include "report/disk_tree.h"

#include <algorithm>
#include <map>

#include "catalog/catalog.h"
#include "common/text.h"
#include "select/sorting.h"

namespace report {

namespace {

using catalog::catalog;
using catalog::FileNumber;

// A stored path as shown: backslashes, a leading one, no trailing one ("" for the root).
std::string normalized(std::string_view path) {
    std::string out;
    for (char c : path) out += c == '/' ? '\\' : c;
    while (!out.empty() && out.back() == '\\') out.pop_back();
    if (!out.empty() && out[0] != '\\') out.insert(out.begin(), '\\');
    return out;
}

// A path as compared: normalized, ASCII upper case. Both keep the length of normalized().
std::string path_key(std::string_view path) {
    std::string key = normalized(path);
    for (char& c : key) c = common::upper_ascii(c);
    return key;
}

// Files in the order the listings sort by name and extension.
void sort_by_name(std::vector<FileNumber>& files) {
    if (files.size() < 2) return;
    selection::set_sort_keys({selection::KEY_NAME, selection::KEY_EXT});
    selection::sort_entries(files.data(), files.size(), selection::compare_files);
}

}  // namespace

DiskTree build_disk_tree(catalog::DiskNumber disk) {
    DiskTree tree;
    tree.disk = disk;
    tree.directories.emplace_back();

    // Directories by path; a map keeps them in path order, so parents come before children.
    std::map<std::string, catalog::SubdirNumber> by_path;
    for (catalog::SubdirNumber s = 1; s < catalog.ns && s < catalog.subdirs.size(); ++s) {
        const catalog::SubdirRecord& r = catalog.subdirs[s];
        if (r.disk != disk || !r.path) continue;
        const std::string key = path_key(*r.path);
        if (!key.empty()) by_path.emplace(key, s);  // a repeated path keeps its first record
    }
    std::map<std::string, uint32_t> index_of;  // path key -> directory index
    std::map<catalog::SubdirNumber, uint32_t> directory_of;
    directory_of[0] = 0;
    for (const auto& [key, subdir] : by_path) {
        uint32_t parent = 0;
        std::size_t parent_length = 0;
        for (std::size_t cut = key.rfind('\\'); cut != std::string::npos && cut > 0;
             cut = key.rfind('\\', cut - 1)) {
            const auto it = index_of.find(key.substr(0, cut));
            if (it != index_of.end()) {
                parent = it->second;
                parent_length = cut;
                break;
            }
        }
        TreeDirectory d;
        d.subdir = subdir;
        d.name = normalized(*catalog.subdirs[subdir].path).substr(parent_length + 1);
        const auto at = static_cast<uint32_t>(tree.directories.size());
        tree.directories.push_back(std::move(d));
        tree.directories[parent].children.push_back(at);
        index_of.emplace(key, at);
        directory_of[subdir] = at;
    }

    for (FileNumber f = 0; f < catalog.nf && f < catalog.files.size(); ++f) {
        const catalog::FileRecord& r = catalog.files[f];
        if (r.disk != disk) continue;
        if (r.member) {
            if (r.parent < f && !catalog.files[r.parent].member)
                tree.members[r.parent].push_back(f);
            continue;
        }
        const auto it = directory_of.find(r.parent);
        TreeDirectory& d = tree.directories[it == directory_of.end() ? 0 : it->second];
        if (catalog::is_id_entry(r)) {
            if (!d.id_entry) d.id_entry = f;
        } else {
            d.files.push_back(f);
        }
    }
    for (TreeDirectory& d : tree.directories) sort_by_name(d.files);
    return tree;
}

std::optional<uint32_t> find_directory(const DiskTree& tree, std::string_view path) {
    const std::string key = path_key(path);
    if (key.empty()) return 0;
    uint32_t at = 0;
    std::string reached;
    // Down the tree, one child at a time, so a child named by several components (its
    // parent missing from the records) is found too.
    while (reached != key) {
        bool found = false;
        for (uint32_t child : tree.directories[at].children) {
            const std::string next = reached + path_key(tree.directories[child].name);
            if (key == next || key.starts_with(next + '\\')) {
                at = child;
                reached = next;
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return at;
}

const std::vector<FileNumber>& members_of(const DiskTree& tree, FileNumber file) {
    static const std::vector<FileNumber> none;
    const auto it = tree.members.find(file);
    return it == tree.members.end() ? none : it->second;
}

std::string volume_name(catalog::DiskNumber disk) {
    if (disk >= catalog.nv || disk >= catalog.disks.size()) return {};
    std::string name(catalog::volume_of(catalog.disks[disk]));
    common::trim_blanks(name);
    return name;
}

std::string directory_label(const DiskTree& tree, uint32_t directory) {
    const catalog::SubdirNumber s = tree.directories[directory].subdir;
    const std::string name = volume_name(tree.disk) + ":";
    if (s == 0 || !catalog.subdirs[s].path) return name + "\\";
    return name + normalized(*catalog.subdirs[s].path);
}

TreeTotals subtree_totals(const DiskTree& tree, uint32_t directory) {
    TreeTotals t;
    // An explicit stack: a deep tree must not deepen the call stack.
    std::vector<uint32_t> pending{directory};
    while (!pending.empty()) {
        const TreeDirectory& d = tree.directories[pending.back()];
        pending.pop_back();
        for (FileNumber f : d.files) t.bytes += catalog.files[f].size;
        t.files += d.files.size();
        pending.insert(pending.end(), d.children.begin(), d.children.end());
    }
    return t;
}

}  // namespace report
