/*
 * Writes the whole catalogue as one HTML page, with its records as JSON between two fixed pieces
 * of page text. The JSON rows name each other by their position in their array, so PageWriter
 * numbers rows as it writes them and hands each number back to its caller. Directories of all
 * disks go first, and their trees and numbers are kept, because the file rows and then the disk
 * rows refer to them. Output collects in the writer's buffer, and a failed write shows only in the
 * stream's error state, which is looked at once at the end.
 */
#include "report/html_catalogue.h"

#include <optional>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "report/disk_tree.h"
#include "report/html_page.h"
#include "report/json_lines.h"
#include "report/volume_listing.h"

namespace report {

namespace {

using catalog::catalog;
using catalog::FileNumber;

// Progress is told about this often, in files.
constexpr uint64_t PROGRESS_STEP = 1000;

// An absent text becomes a bare null, while a text that is present but empty becomes "", so the
// page can tell the two apart.
std::string text_or_null(const catalog::RecordText& text) {
    return text ? json_string(*text) : "null";
}

// A JSON string inside the page's script element, where "</" would end the element: the
// escape \u003c stands for every '<'.
std::string in_script(std::string json) {
    std::string out;
    out.reserve(json.size());
    for (char c : json) {
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    }
    return out;
}

// Fits text between tags, such as the title element; quotes pass unchanged, so the result is not
// meant for an attribute value. Bytes of multi-byte UTF-8 characters are all above 127 and cannot
// be taken for one of the three characters replaced.
std::string html_escaped(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One writer serves all disks, so its counters and separator flags run on from disk to disk and
// "dirs" and "files" are each a single array. The stream is borrowed: the writer never closes it.
struct PageWriter {
    std::FILE* out;
    HtmlProgress progress;
    // Files to be written, archive members included and disks' own entries left out; it only feeds
    // the progress call.
    uint64_t total = 0;
    uint64_t done = 0;
    // These flags put a comma before each row but the first of its array, since JSON allows none
    // after the last.
    bool first_dir = true;
    bool first_file = true;
    uint32_t dirs = 0;
    uint32_t files = 0;
    std::string buffer;

    // The text is appended whole before the size is tested, so the buffer may pass 65536 bytes by
    // the length of one piece. What is left below that size goes out only with an explicit flush.
    void put(std::string_view text) {
        buffer += text;
        if (buffer.size() >= 65536) flush();
    }
    void flush() {
        // The result is not looked at here: a failed write sets the stream's error flag, which
        // write_html_catalogue tests after the last flush.
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        buffer.clear();
    }

    // Writes one row of "dirs" and returns its position there. The parent is such a position too,
    // or -1 for a root, so a parent must be written before its children. The comment and category
    // come from the directory's own entry, and both are null when it has none.
    uint32_t directory(int64_t parent, std::string_view name, std::optional<FileNumber> id) {
        put(first_dir ? "[" : ",\n[");
        first_dir = false;
        put(std::to_string(parent) + "," + in_script(json_string(name)) + ",");
        if (id) {
            const catalog::FileRecord& f = catalog.files[*id];
            put(in_script(text_or_null(f.comment)) + "," + in_script(text_or_null(f.category)));
        } else {
            put("null,null");
        }
        put("]");
        // The old count is the position of the row just written: the first directory gets 0.
        return dirs++;
    }

    // Writes one row of "files" and returns its position there. `dir` is a row number of "dirs",
    // not an index into the tree, and `archive` is the row number of the archive holding a member,
    // or -1 for a file that stands by itself.
    uint32_t file(uint32_t dir, FileNumber number, int64_t archive) {
        const catalog::FileRecord& f = catalog.files[number];
        put(first_file ? "[" : ",\n[");
        first_file = false;
        // A zero date means no date, and a packed date or time that cannot exist gives none
        // either; both end as an empty string in the row.
        const std::optional<std::string> date =
            f.date == 0 ? std::nullopt : iso_date(f.date, f.time);
        std::string when = date ? *date : "";
        // Position 10 holds the T between date and time, so "1994-03-05T12:00:00" becomes
        // "1994-03-05 12:00:00". The test for empty keeps the index inside the string.
        if (!when.empty()) when[10] = ' ';
        put(std::to_string(dir) + "," + in_script(json_string(catalog::name_of(f))) + "," +
            in_script(json_string(catalog::ext_of(f))) + "," + std::to_string(f.size) + ",\"" +
            when + "\"," + in_script(text_or_null(f.comment)) + "," +
            in_script(text_or_null(f.category)) + "," + std::to_string(archive) + "]");
        // The count goes up even without a callback, as it stands first in the condition. With
        // 2500 files the callback runs at 1000 and 2000, and not again at the end.
        if (++done % PROGRESS_STEP == 0 && progress) progress(done, total);
        return files++;
    }
};

// Every directory of the tree, each after its parent; returns the number of each.
std::vector<uint32_t> write_directories(PageWriter& w, const DiskTree& tree) {
    // Indexed by a directory's place in the tree; the value is its row in "dirs". The two differ
    // from the second disk on, and wherever the walk takes another order than the tree's own.
    std::vector<uint32_t> numbers(tree.directories.size());
    // Entry 0 is the root, so the tree must hold at least that one directory.
    numbers[0] = w.directory(-1, "", tree.directories[0].id_entry);
    std::vector<uint32_t> pending{0};
    // Each directory gets its row before it is put on the stack, so its number is known when its
    // children are written. If the root holds A and B, and A holds C, the rows are root 0, A 1, B
    // 2, C 3: B is taken from the stack first, then A.
    while (!pending.empty()) {
        const uint32_t at = pending.back();
        pending.pop_back();
        for (uint32_t child : tree.directories[at].children) {
            const TreeDirectory& d = tree.directories[child];
            numbers[child] = w.directory(numbers[at], d.name, d.id_entry);
            pending.push_back(child);
        }
    }
    return numbers;
}

// Needs the numbers that write_directories returned for this same tree. A member is written
// straight after its archive, with the archive's directory and row number, so the archive's row
// always exists before a member points to it.
void write_files(PageWriter& w, const DiskTree& tree, const std::vector<uint32_t>& numbers) {
    for (std::size_t d = 0; d < tree.directories.size(); ++d) {
        for (FileNumber f : tree.directories[d].files) {
            const uint32_t archive = w.file(numbers[d], f, -1);
            for (FileNumber m : members_of(tree, f)) w.file(numbers[d], m, archive);
        }
    }
}

}  // namespace

// The order of the three passes matters: directory numbers must exist before the file rows, and
// root numbers before the disk rows. An empty catalogue still gives valid JSON, with three empty
// arrays.
int write_html_catalogue(std::FILE* out, const std::string& title, HtmlProgress progress) {
    PageWriter w{out, progress, 0, 0, true, true, 0, 0, {}};
    // Counts the files beforehand so that progress can report against a fixed total.
    for (FileNumber f = 0; f < catalog.nf; ++f)
        if (!catalog::is_id_entry(catalog.files[f])) ++w.total;
    const std::vector<selection::Entry> disks = disks_in_name_order();
    // Both lists run parallel to the disks and stay in memory until the disk rows are written,
    // since all directories go out before the first file.
    std::vector<DiskTree> trees;
    std::vector<std::vector<uint32_t>> numbers;

    w.put(HTML_PAGE_START);
    // The title is written twice under different rules: escaped as markup here, and as a JSON
    // string just below.
    w.put(html_escaped(title));
    w.put(HTML_TITLE_END);
    w.put("{\"title\":" + in_script(json_string(title)) + ",\n\"dirs\":[\n");
    for (selection::Entry d : disks) {
        trees.push_back(build_disk_tree(d));
        numbers.push_back(write_directories(w, trees.back()));
    }
    w.put("],\n\"files\":[\n");
    for (std::size_t k = 0; k < trees.size(); ++k) write_files(w, trees[k], numbers[k]);
    w.put("],\n\"disks\":[\n");
    for (std::size_t k = 0; k < trees.size(); ++k) {
        const catalog::DiskRecord& r = catalog.disks[trees[k].disk];
        const std::optional<FileNumber> id = trees[k].directories[0].id_entry;
        // The byte count is summed over the tree from its root, while the file count in the row is
        // taken from the disk's record as stored.
        const TreeTotals t = subtree_totals(trees[k], 0);
        const std::optional<std::string> indexed =
            r.date_indexed == 0 ? std::nullopt : iso_date(r.date_indexed, std::nullopt);
        // The last field is the row of the disk's root in "dirs"; from it the page works out which
        // disk each directory belongs to and where its tree starts.
        w.put(std::string(k ? ",\n[" : "[") + in_script(json_string(volume_name(trees[k].disk))) +
              "," + (id ? in_script(text_or_null(catalog.files[*id].comment)) : "null") + "," +
              (id ? in_script(text_or_null(catalog.files[*id].category)) : "null") + "," +
              std::to_string(r.file_count) + "," + std::to_string(t.bytes) + ",\"" +
              indexed.value_or("") + "\"," + std::to_string(numbers[k][0]) + "]");
    }
    w.put("]}\n");
    w.put(HTML_PAGE_END);
    w.flush();
    // Both tests are needed: the flush finds an error in the last bytes, and the error flag
    // remembers an earlier failed write that a later successful flush would hide. The stream stays
    // open for the caller.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

}  // namespace report
