#include "platform/drives.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "common/program_state.h"
#include "common/text.h"
#include "platform/dos.h"
#include "platform/drive_map.h"
#include "platform/host_volume.h"
#include "platform/process.h"
#include "platform/volume_kinds.h"

namespace platform {

// Returns the matches in byte order, which fixes the order of a disk queue. No match and a failed
// search both give an empty list; the zeroed glob_t makes globfree valid in either case.
std::vector<std::string> glob_paths(const std::string& pattern) {
    std::vector<std::string> out;
    glob_t g{};
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
    globfree(&g);
    std::sort(out.begin(), out.end());
    return out;
}
namespace {

struct DriveSource {
    std::vector<std::string> images;  // one image, or the queue's images not yet passed
    bool queue = false;
    // A queue's sources as written (home expanded), expanded again at every "insert the next
    // disk" moment and at a reset of an empty drive, so that an image copied in meanwhile is
    // found; and the images the queue has moved past, which never come back.
    std::vector<std::string> patterns;
    std::vector<std::string> passed;
    char letter = 0;
    bool presented = false;  // an "insert the next disk" moment has put images[0] in
    std::string problem;     // what went wrong with the mapping
    std::string directory;   // a drive that is a host directory; empty for images
    std::unique_ptr<Volume> volume;  // what is in the drive, from its first use to a reset
};

std::map<char, DriveSource> drives;
bool loaded = false;
const common::StateReset reset_drive_map{reset_drives};

// The listing a DriveListingScope keeps: the directory searched last, on the volume it was in.
struct KeptListing {
    int scopes = 0;
    const Volume* volume = nullptr;
    std::string directory;
    SharedListing listing;
};
KeptListing kept;

void forget_kept_listing() {
    kept.volume = nullptr;
    kept.directory.clear();
    kept.listing = SharedListing{};
}

std::string expand_home(std::string s) {
    // Expands "~" and "~/x" but leaves "~name/x" as written.
    if (!s.empty() && s[0] == '~' && (s.size() == 1 || s[1] == '/'))
        s = get_env("HOME").value_or("") + s.substr(1);
    return s;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool is_pattern(const std::string& source) {
    return !exists(source) && source.find_first_of("*?[") != std::string::npos;
}

// A queue's images as its sources give them now, less those it has moved past (each passed
// image stands for one place in the queue).
void expand_queue(DriveSource& src) {
    src.images.clear();
    src.problem.clear();
    for (const std::string& source : src.patterns) {
        if (!is_pattern(source)) {
            src.images.push_back(source);
            continue;
        }
        const std::vector<std::string> matches = glob_paths(source);
        if (matches.empty())
            src.problem += (src.problem.empty() ? "" : "; ") + std::string("DKLDRIVES: ") +
                           src.letter + "=" + source + " matches no file";
        src.images.insert(src.images.end(), matches.begin(), matches.end());
    }
    for (const std::string& gone : src.passed)
        if (auto it = std::find(src.images.begin(), src.images.end(), gone); it != src.images.end())
            src.images.erase(it);
}

void load_drives() {
    if (loaded) return;
    loaded = true;
    drives.clear();
    for (const DriveMapping& m : parse_drive_map(get_env("DKLDRIVES").value_or(""))) {
        DriveSource src;
        src.letter = m.letter;
        for (const std::string& source : m.sources) {
            std::string one = expand_home(source);
            if (one.empty()) continue;
            src.queue = src.queue || is_pattern(one);
            src.patterns.push_back(std::move(one));
        }
        src.queue = src.queue || m.listed;
        if (src.queue)
            expand_queue(src);
        else
            src.images = src.patterns;
        if (!src.queue && src.images.size() == 1 && is_directory(src.images[0])) {
            src.directory = src.images[0];
            src.images.clear();
        }
        drives[m.letter] = std::move(src);
    }
}

// The source behind a letter; nullptr for a drive that does not exist. The current drive
// falls back to the current directory.
DriveSource* source_of(char letter) {
    load_drives();
    letter = common::upper_ascii(letter);
    auto it = drives.find(letter);
    if (it != drives.end()) return &it->second;
    if (letter != CURRENT_DRIVE) return nullptr;
    // The unmapped current drive follows the current directory, wherever it has moved since.
    static DriveSource current;
    current.directory = current_directory().value_or(".");
    current.volume.reset();
    return &current;
}

}  // namespace

std::optional<std::string> drive_host_directory(char letter) {
    const DriveSource* src = source_of(letter);
    if (!src || src->directory.empty()) return std::nullopt;
    return src->directory;
}

namespace {

// The volume in a drive, opened afresh: the directory of a directory drive, else the image in
// it, by its contents (volume_kinds.h).
int open_volume(const DriveSource& src, bool want_write, std::unique_ptr<Volume>& volume) {
    if (!src.directory.empty()) {
        volume = std::make_unique<HostVolume>(src.directory);
        return DOS_OK;
    }
    if (src.images.empty()) return DOS_NOT_READY;
    return mount_image(src.images[0], want_write, volume);
}

int mount(DriveSource& src) {
    if (src.volume) return DOS_OK;
    return open_volume(src, false, src.volume);
}

// The mounted volume of a drive letter.
int drive_volume(char letter, Volume*& volume) {
    DriveSource* src = source_of(letter);
    if (!src) return DRIVE_ABSENT;
    const int status = mount(*src);
    volume = src->volume.get();
    return status;
}

// The volume a name's letter stands for (0 for none): names without one are host paths.
int volume_of_name(char letter, Volume*& volume) {
    static HostVolume host_paths{std::string()};
    if (letter != 0) return drive_volume(letter, volume);
    volume = &host_paths;
    return DOS_OK;
}

// Splits "X:\DIR\SUB\*.*" into the letter (0 for a host path), the directory and the last part.
struct SplitSpec {
    char letter = 0;
    std::string directory;
    std::string last;
};

// The directory part keeps its trailing separator: "a:\DIR\*.*" gives 'A', "\DIR\" and "*.*",
// while "A:FILE" gives an empty directory. Either slash separates.
SplitSpec split_spec(std::string_view spec) {
    SplitSpec s;
    if (spec.size() >= 2 && spec[1] == ':') {
        s.letter = common::upper_ascii(spec[0]);
        spec.remove_prefix(2);
    }
    size_t cut = spec.find_last_of("\\/");
    if (cut == std::string_view::npos) {
        s.last = std::string(spec);
    } else {
        s.directory = std::string(spec.substr(0, cut + 1));
        s.last = std::string(spec.substr(cut + 1));
    }
    return s;
}

// An entry is left out if it has a hidden, system or directory bit that the caller did not ask
// for: a hidden directory needs both bits in attributes. Other bits, such as read-only, do not
// matter. Volume labels are always left out here, as drive_find fetches them by a separate route.
bool qualifies(const DosDirEntry& e, uint8_t attributes) {
    constexpr uint8_t SPECIAL = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
    if (e.attributes & DOS_ATTR_LABEL) return false;
    return (e.attributes & SPECIAL & ~attributes) == 0;
}

}  // namespace

void reset_drives() {
    loaded = false;
    drives.clear();
    forget_kept_listing();
}

void map_drive(char letter, const std::string& path) {
    load_drives();
    DriveSource src;
    if (is_directory(path)) {
        src.directory = path;
    } else {
        src.images.push_back(path);
    }
    drives[common::upper_ascii(letter)] = std::move(src);
    forget_kept_listing();
}

char drive_of(std::string_view dos_path) {
    if (dos_path.size() >= 2 && dos_path[1] == ':') return common::upper_ascii(dos_path[0]);
    return CURRENT_DRIVE;
}

void drive_reset(char letter) {
    load_drives();
    auto it = drives.find(common::upper_ascii(letter));
    if (it == drives.end()) return;
    DriveSource& src = it->second;
    src.volume.reset();
    forget_kept_listing();
    // An empty queue drive looks again for images; one with a disk in keeps it.
    if (src.queue && src.images.empty()) expand_queue(src);
}

void drive_next_disk(char letter) {
    drive_reset(letter);
    auto it = drives.find(common::upper_ascii(letter));
    if (it == drives.end() || !it->second.queue) return;
    DriveSource& src = it->second;
    if (src.presented && !src.images.empty()) src.passed.push_back(src.images[0]);
    src.presented = true;
    expand_queue(src);
}

std::string drive_mapping_problem(char letter) {
    load_drives();
    auto it = drives.find(common::upper_ascii(letter));
    return it == drives.end() ? std::string() : it->second.problem;
}

int drive_space(char letter, DriveSpace& space) {
    Volume* volume = nullptr;
    const int status = drive_volume(letter, volume);
    if (status != DOS_OK) return status;
    return volume->space(space);
}

namespace {

// The entries a directory search looks through: the whole directory, kept for the next search
// there while a scope is open, or, for a plain name, what the volume's own look-up finds.
int search_listing(Volume& volume, const SplitSpec& s, std::string_view pattern,
                   SharedListing& listing) {
    const bool plain_name =
        pattern.find_first_of("*?") == std::string_view::npos && pattern != "." && pattern != "..";
    if (plain_name) {
        auto found = std::make_shared<std::vector<DosDirEntry>>();
        const int status = volume.find(s.directory, pattern, *found);
        listing.entries.clear();
        for (const DosDirEntry& e : *found) listing.entries.push_back(&e);
        listing.holder = std::move(found);
        return status;
    }
    // Names without a drive letter are host paths, which follow the current directory.
    const bool keep = kept.scopes > 0 && s.letter != 0;
    if (keep && kept.volume == &volume && kept.directory == s.directory) {
        listing = kept.listing;
        return DOS_OK;
    }
    const int status = volume.share_directory(s.directory, listing);
    if (status == DOS_OK && keep) {
        kept.volume = &volume;
        kept.directory = s.directory;
        kept.listing = listing;
    }
    return status;
}

}  // namespace

int drive_search(std::string_view spec, uint8_t attributes, SharedListing& found) {
    found = SharedListing{};
    SplitSpec s = split_spec(spec);
    if (attributes == DOS_ATTR_LABEL) {
        VolumeLabelInfo label;
        int status = drive_read_label(s.letter ? s.letter : CURRENT_DRIVE, label);
        if (status != DOS_OK) return status;
        if (!label.present) return DOS_NOT_FOUND;
        auto e = std::make_shared<DosDirEntry>();
        e->name = label.name;
        e->attributes = DOS_ATTR_LABEL;
        e->date = label.date;
        e->time = label.time;
        found.entries.push_back(e.get());
        found.holder = std::move(e);
        return DOS_OK;
    }
    Volume* volume = nullptr;
    int status = volume_of_name(s.letter, volume);
    if (status != DOS_OK) return status;
    const std::string_view pattern = s.last.empty() ? "*.*" : std::string_view(s.last);
    status = search_listing(*volume, s, pattern, found);
    if (status != DOS_OK) {
        found = SharedListing{};
        return status;
    }
    const bool every_name = pattern == "*.*";  // what every walk asks for
    std::erase_if(found.entries, [&](const DosDirEntry* e) {
        return !qualifies(*e, attributes) || (!every_name && !dos_wildcard_match(pattern, e->name));
    });
    return found.entries.empty() ? DOS_NOT_FOUND : DOS_OK;
}

int drive_find(std::string_view spec, uint8_t attributes, std::vector<DosDirEntry>& found) {
    found.clear();
    SharedListing listing;
    const int status = drive_search(spec, attributes, listing);
    if (status != DOS_OK) return status;
    found.reserve(listing.entries.size());
    for (const DosDirEntry* e : listing.entries) found.push_back(*e);
    return DOS_OK;
}

DriveListingScope::DriveListingScope() {
    ++kept.scopes;
}

DriveListingScope::~DriveListingScope() {
    if (--kept.scopes == 0) forget_kept_listing();
}

int drive_read_label(char letter, VolumeLabelInfo& label) {
    label = VolumeLabelInfo{};
    Volume* volume = nullptr;
    const int status = drive_volume(letter, volume);
    if (status != DOS_OK) return status;
    return volume->read_label(label);
}

bool drive_dos_names(char letter) {
    Volume* volume = nullptr;
    return drive_volume(letter, volume) == DOS_OK && volume->dos_names();
}

int drive_write_label(char letter, std::string_view name, uint16_t date, uint16_t time) {
    const DriveSource* src = source_of(letter);
    if (!src) return DRIVE_ABSENT;
    // The drive's own mount reads; the label is written through one opened for writing.
    drive_reset(letter);
    std::unique_ptr<Volume> writer;
    const int status = open_volume(*src, true, writer);
    if (status != DOS_OK) return status;
    return writer->write_label(name, date, time);
}

int drive_read_file(std::string_view dos_path, std::vector<uint8_t>& data, std::size_t max_bytes) {
    data.clear();
    DriveFile file;
    int status = drive_open_file(dos_path, file);
    if (status != DOS_OK) return status;
    // Reads at most max_bytes of the file: a 20-byte file with a limit of 16 gives its first 16
    // bytes and still DOS_OK. The final resize cuts the buffer to what arrived, also after a
    // failed read.
    data.resize(static_cast<std::size_t>(std::min<uint64_t>(file.size, max_bytes)));
    std::size_t got = 0;
    status = drive_read_at(file, 0, data.data(), data.size(), got);
    data.resize(got);
    return status;
}

DriveFile& DriveFile::operator=(DriveFile&& other) noexcept {
    if (this == &other) return *this;
    file_ = std::move(other.file_);
    size = std::exchange(other.size, 0);
    return *this;
}

void DriveFile::close() {
    file_.reset();
    size = 0;
}

int drive_open_file(std::string_view dos_path, DriveFile& file) {
    file.close();
    const char letter = split_spec(dos_path).letter;
    Volume* volume = nullptr;
    int status = volume_of_name(letter, volume);
    if (status != DOS_OK) return status;
    status = volume->open_file(letter ? dos_path.substr(2) : dos_path, file.file_);
    if (status != DOS_OK) return status;
    file.size = file.file_->size();
    return DOS_OK;
}

int drive_read_at(DriveFile& file, uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) {
    got = 0;
    if (!file.file_) return DOS_NOT_READY;
    return file.file_->read_at(offset, out, n, got);
}

}  // namespace platform
