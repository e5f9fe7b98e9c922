/*
 * Turns the places given on a command line into text views of the catalogue. Each place is split
 * into a volume pattern and a path; for every matching disk a tree is built, the path is looked up
 * in it, and the directory found goes to the list, tree or usage formatter. The formatters return
 * whole strings, which print_shell_view writes out while it keeps the running total and the exit
 * status. Catalogue text passes through shown() before it is output.
 */
#include "report/shell_views.h"

#include <optional>
#include <string_view>

#include "catalog/catalog.h"
#include "common/file_spec.h"
#include "common/text.h"
#include "common/wildcard.h"
#include "config/format_number.h"
#include "config/settings.h"
#include "output/date_parts.h"
#include "platform/cp437.h"
#include "report/disk_tree.h"
#include "report/file_entry.h"
#include "report/volume_listing.h"
#include "select/file_match.h"

namespace report {

namespace {

using catalog::catalog;
using catalog::FileNumber;

constexpr std::size_t NAME_COLUMNS = 14;  // a name, or two blanks and a member's name
constexpr const char* DIRECTORY_MARK = "     <DIR>";
// Blanks that stand for the date and time on a directory line, so that its texts start in the
// column where those of a file line do. The time takes 7 of them ("  12:05"), and DIRECTORY_MARK
// is 10 characters, as wide as the size.
constexpr std::size_t DATE_TIME_COLUMNS = 17;

struct Place {
    std::string volume;  // the pattern the volume fields are matched with
    std::string path;    // "" for the root
};

// Splits at the first colon, so "p*:\SUB" gives the pattern for "P*" and the path "\SUB". Only the
// volume is upper-cased here; find_target copes with the case of the path. Without a colon the
// whole operand is the volume and the path stays empty, which is the root.
Place parse_place(std::string_view operand) {
    Place p;
    const std::size_t colon = operand.find(':');
    std::string typed(operand.substr(0, colon));
    for (char& c : typed) c = common::upper_ascii(c);
    p.volume = selection::volume_pattern(typed);
    if (colon != std::string_view::npos) p.path = operand.substr(colon + 1);
    return p;
}

// An empty pattern takes every disk. The result keeps the name order, and that is the order in
// which the views appear.
std::vector<catalog::DiskNumber> disks_matching(const std::string& pattern) {
    std::vector<catalog::DiskNumber> disks;
    for (selection::Entry d : disks_in_name_order())
        if (pattern.empty() || common::match_present(pattern, catalog::volume_of(catalog.disks[d])))
            disks.push_back(d);
    return disks;
}

std::string shown(std::string_view bytes) {
    return platform::utf8_of_cp437(bytes, true);
}

// The width is passed in because `text` is already UTF-8 and may hold more bytes than columns. A
// 12-column name gets two blanks in 14 columns, whatever its byte count; a name that is too long
// is left whole.
std::string padded(std::string text, std::size_t columns, std::size_t shown_columns) {
    if (shown_columns < columns) text.append(columns - shown_columns, ' ');
    return text;
}

// The comment, then the category in brackets, each after two blanks.
std::string texts_of(const catalog::FileRecord& f) {
    std::string out;
    if (f.comment) out += "  " + shown(*f.comment);
    if (f.category) out += "  [" + shown(*f.category) + "]";
    return out;
}

std::string trimmed(std::string line) {
    common::trim_blanks(line);
    return line + "\n";
}

// The width is counted on the catalogue bytes, one column each, before shown() converts them. A
// member A.TXT counts 2 + 5 = 7 columns and gets 7 blanks, so its size lines up with that of its
// archive.
std::string file_line(FileNumber file, bool member) {
    const catalog::FileRecord& f = catalog.files[file];
    const std::string name =
        format_file_name(catalog::name_of(f), catalog::ext_of(f), config::settings.file_name_style);
    const std::string indent = member ? "  " : "";
    std::string line = padded(indent + shown(name), NAME_COLUMNS, indent.size() + name.size());
    line += config::format_number(f.size, 10);
    line += output::listing_date(f.date);
    const output::TimeParts t = output::time_parts(f.time);
    char time[16];
    std::snprintf(time, sizeof time, "  %2u:%02u", t.hour, t.minute);
    return trimmed(line + time + texts_of(f));
}

// A subdirectory or a volume: its name, the mark, and the texts of the ".ID" entry for it.
std::string directory_line(std::string_view name, std::optional<FileNumber> id_entry) {
    std::string line = padded(shown(name), NAME_COLUMNS, name.size()) + DIRECTORY_MARK;
    if (id_entry) line += std::string(DATE_TIME_COLUMNS, ' ') + texts_of(catalog.files[*id_entry]);
    return trimmed(line);
}

std::string heading(const DiskTree& tree, uint32_t directory) {
    std::string line = shown(directory_label(tree, directory));
    const std::optional<FileNumber> id = tree.directories[directory].id_entry;
    if (id) line += texts_of(catalog.files[*id]);
    return trimmed(line);
}

// Both parts must match: *.TXT takes any name but only that extension.
bool spec_matches(const common::FileSpec& spec, std::string_view name, std::string_view ext) {
    return common::match_present(common::spec_name(spec), name) &&
           common::match_present(common::spec_ext(spec), ext);
}

// One level of `directory`, only the entries matching `spec` when there is one.
std::string list_directory(const DiskTree& tree, uint32_t directory,
                           const std::optional<common::FileSpec>& spec) {
    const TreeDirectory& d = tree.directories[directory];
    std::string out = heading(tree, directory);
    for (uint32_t child : d.children) {
        const TreeDirectory& c = tree.directories[child];
        if (spec) {
            // A directory name is one string in the tree, so it is split like a file name before
            // the pattern is applied to its two parts.
            const common::FileSpec parts = common::split_file_spec(c.name);
            if (!spec_matches(*spec, common::spec_name(parts), common::spec_ext(parts))) continue;
        }
        out += directory_line(c.name, c.id_entry);
    }
    for (FileNumber f : d.files) {
        const catalog::FileRecord& r = catalog.files[f];
        if (spec && !spec_matches(*spec, catalog::name_of(r), catalog::ext_of(r))) continue;
        out += file_line(f, false);
        // Members follow their archive without being tested against `spec` themselves.
        for (FileNumber m : members_of(tree, f)) out += file_line(m, true);
    }
    return out;
}

// What draw_tree has drawn below the top directory; the top itself is not counted.
struct TreeCounts {
    uint64_t subdirs = 0, files = 0, members = 0;
};

struct Branches {
    const char* middle;  // an entry with more after it
    const char* last;
    const char* through;  // the line past an entry with more after it
    const char* after;    // the line past the last entry
};
constexpr Branches BOX = {"\u251C\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ", "    "};
constexpr Branches ASCII = {"|-- ", "`-- ", "|   ", "    "};

// Uses name style 1 whatever the settings say, and shows the comment but not the category.
std::string tree_name(FileNumber file) {
    const catalog::FileRecord& f = catalog.files[file];
    return shown(format_file_name(catalog::name_of(f), catalog::ext_of(f), 1)) +
           (f.comment ? "  " + shown(*f.comment) : "");
}

// The subtree under `top`, subdirectories first, then files with their members. Walked with
// an explicit stack, so the deepest path the database holds needs no deeper call stack.
std::string draw_tree(const DiskTree& tree, uint32_t top, const Branches& b, TreeCounts& n) {
    struct Item {
        bool directory;
        uint32_t number;  // a directory index or a file number
        std::size_t depth;
        bool last;
    };
    std::string out = heading(tree, top);
    // prefixes[d] is built from the branches above depth d. If A is not the last entry at depth 0,
    // its line is "" + "|-- " and prefixes[1] becomes "|   "; a last file F inside it is then
    // drawn as "|   `-- F".
    std::vector<std::string> prefixes{""};  // what stands before an entry at each depth
    std::vector<Item> pending;
    // Only the last entry of subdirectories and files taken together gets the closing branch. The
    // items go onto the stack in reverse, so that they are popped in listing order.
    auto push_contents = [&](uint32_t directory, std::size_t depth) {
        const TreeDirectory& d = tree.directories[directory];
        std::vector<Item> items;
        for (uint32_t c : d.children) items.push_back({true, c, depth, false});
        for (FileNumber f : d.files) items.push_back({false, f, depth, false});
        if (!items.empty()) items.back().last = true;
        pending.insert(pending.end(), items.rbegin(), items.rend());
    };
    push_contents(top, 0);
    while (!pending.empty()) {
        const Item it = pending.back();
        pending.pop_back();
        // Drops the prefixes of a deeper branch that is finished. The vector only shrinks here,
        // because an entry is at most one level deeper than the one drawn before it.
        prefixes.resize(it.depth + 1);
        out += prefixes[it.depth] + (it.last ? b.last : b.middle);
        prefixes.push_back(prefixes[it.depth] + (it.last ? b.after : b.through));
        if (it.directory) {
            const TreeDirectory& d = tree.directories[it.number];
            std::string line = shown(d.name) + "\\";
            if (d.id_entry && catalog.files[*d.id_entry].comment)
                line += "  " + shown(*catalog.files[*d.id_entry].comment);
            out += line + "\n";
            ++n.subdirs;
            // Pushed on top of the remaining siblings, so the whole subtree is drawn before the
            // next of them.
            push_contents(it.number, it.depth + 1);
            continue;
        }
        out += tree_name(it.number) + "\n";
        ++n.files;
        const std::vector<FileNumber>& members = members_of(tree, it.number);
        for (std::size_t k = 0; k < members.size(); ++k) {
            const bool last = k + 1 == members.size();
            // prefixes.back() is the prefix just pushed for the level below this file, which puts
            // the members one level under their archive.
            out += prefixes.back() + (last ? b.last : b.middle) + tree_name(members[k]) + "\n";
        }
        n.members += members.size();
    }
    return out;
}

// Bytes, files and the label of each directory under `top`, children before their parent.
std::string usage_lines(const DiskTree& tree, uint32_t top) {
    std::string out;
    std::vector<std::pair<uint32_t, bool>> pending{{top, false}};  // (directory, children done)
    while (!pending.empty()) {
        auto [directory, done] = pending.back();
        pending.pop_back();
        if (!done) {
            // Each directory is popped twice: first it goes back marked as done with its children
            // above it, and the second time its line is written. A top with children A and B gives
            // the lines A, B, top.
            pending.push_back({directory, true});
            const std::vector<uint32_t>& children = tree.directories[directory].children;
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                pending.push_back({*c, false});
            continue;
        }
        // The totals cover the whole subtree, so the bytes of a child are contained in its
        // parent's line too.
        const TreeTotals t = subtree_totals(tree, directory);
        out += std::to_string(t.bytes) + "\t" + std::to_string(t.files) + "\t" +
               shown(directory_label(tree, directory)) + "\n";
    }
    return out;
}

struct Target {
    uint32_t directory = 0;
    std::optional<common::FileSpec> spec;  // ls of some entries of the directory
};

// The whole path is tried as a directory first, so a directory wins over a file of the same name.
// Only with `may_filter` is the last part then taken as a pattern: "\SUB\*.TXT" becomes directory
// "\SUB" and spec "*.TXT".
std::optional<Target> find_target(const DiskTree& tree, const std::string& path, bool may_filter) {
    if (const std::optional<uint32_t> d = find_directory(tree, path)) return Target{*d, {}};
    if (!may_filter) return std::nullopt;
    const std::size_t cut = path.find_last_of("\\/");
    const std::string parent = cut == std::string::npos ? "" : path.substr(0, cut);
    std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
    for (char& c : last) c = common::upper_ascii(c);
    const std::optional<uint32_t> d = find_directory(tree, parent);
    // A path ending in a separator leaves no last part, and so names nothing once the directory
    // lookup has failed.
    if (!d || last.empty()) return std::nullopt;
    Target t{*d, common::split_file_spec(last)};
    // A name without a pattern must name something there, or the place names nothing.
    const TreeDirectory& dir = tree.directories[*d];
    for (FileNumber f : dir.files)
        if (spec_matches(*t.spec, catalog::name_of(catalog.files[f]),
                         catalog::ext_of(catalog.files[f])))
            return t;
    for (uint32_t c : dir.children) {
        const common::FileSpec parts = common::split_file_spec(tree.directories[c].name);
        if (spec_matches(*t.spec, common::spec_name(parts), common::spec_ext(parts))) return t;
    }
    // Also reached by a pattern that matches no entry, which the caller then reports as not found.
    // Archive members are not searched, so the name of a member alone does not find it.
    return std::nullopt;
}

// Directory 0 of a tree is the root; its ".ID" entry supplies the texts for the volume.
std::string volume_lines(const std::vector<catalog::DiskNumber>& disks) {
    std::string out;
    for (catalog::DiskNumber d : disks) {
        const DiskTree tree = build_disk_tree(d);
        out += directory_line(volume_name(d) + ":", tree.directories[0].id_entry);
    }
    return out;
}

std::string counts_line(const TreeCounts& n) {
    return std::to_string(n.subdirs) + " subdirectories, " + std::to_string(n.files) + " files, " +
           std::to_string(n.members) + " archive members\n";
}

}  // namespace

int print_shell_view(ShellView view, const std::vector<std::string>& places, bool box_characters,
                     std::FILE* out, std::FILE* err) {
    int status = 0;
    bool first = true;
    TreeTotals total;
    auto put = [&](const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); };
    auto show = [&](const DiskTree& tree, const Target& target) {
        if (view == ShellView::USAGE) {
            put(usage_lines(tree, target.directory));
            // Only the total of the target is added. Adding up the printed lines would count each
            // subdirectory again with every directory above it.
            const TreeTotals t = subtree_totals(tree, target.directory);
            total.bytes += t.bytes;
            total.files += t.files;
            return;
        }
        // A blank line separates the views but does not precede the first. Usage lines have
        // returned before this, so they stay one unbroken table.
        if (!first) put("\n");
        first = false;
        if (view == ShellView::LIST) {
            put(list_directory(tree, target.directory, target.spec));
            return;
        }
        TreeCounts n;
        put(draw_tree(tree, target.directory, box_characters ? BOX : ASCII, n));
        put("\n" + counts_line(n));
    };

    // Without places the list view names the volumes instead of listing their roots, and usage
    // gives one line for each volume. The tree view draws each volume in full.
    if (places.empty()) {
        const std::vector<catalog::DiskNumber> disks = disks_matching("");
        if (view == ShellView::LIST) {
            put(volume_lines(disks));
        } else {
            for (catalog::DiskNumber d : disks) {
                const DiskTree tree = build_disk_tree(d);
                if (view == ShellView::USAGE) {
                    const TreeTotals t = subtree_totals(tree, 0);
                    put(std::to_string(t.bytes) + "\t" + std::to_string(t.files) + "\t" +
                        shown(directory_label(tree, 0)) + "\n");
                    total.bytes += t.bytes;
                    total.files += t.files;
                } else {
                    show(tree, Target{});
                }
            }
        }
    }
    for (const std::string& operand : places) {
        const Place place = parse_place(operand);
        const std::vector<catalog::DiskNumber> disks = disks_matching(place.volume);
        if (disks.empty()) {
            std::fprintf(err, "disklore: %s: no such volume\n", shown(operand).c_str());
            status = 1;
            continue;
        }
        for (catalog::DiskNumber d : disks) {
            const DiskTree tree = build_disk_tree(d);
            // Only the list view accepts a pattern as the last part; for the other two the path
            // must be a directory.
            const std::optional<Target> target =
                find_target(tree, place.path, view == ShellView::LIST);
            // A pattern may match several disks. Each one lacking the path is reported and sets
            // the status, while the others are still shown.
            if (!target) {
                std::fprintf(err, "disklore: %s:%s: not found\n", shown(volume_name(d)).c_str(),
                             shown(place.path).c_str());
                status = 1;
                continue;
            }
            show(tree, *target);
        }
    }
    // Written even when no place was found, with zeros then.
    if (view == ShellView::USAGE)
        put(std::to_string(total.bytes) + "\t" + std::to_string(total.files) + "\ttotal\n");
    // put() ignores the result of fwrite, so failures are collected here: the flush brings out an
    // error in data still buffered, and ferror remembers one from an earlier write.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("disklore: error writing the listing\n", err);
        return 1;
    }
    return status;
}

}  // namespace report
