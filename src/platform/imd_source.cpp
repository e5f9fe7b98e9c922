/*
 * Unpacks a whole ImageDisk file into a flat in-memory sector image. open_imd_image checks the
 * magic, loads the file and finds the end of its comment; read_tracks then parses the tracks into
 * records that hold only positions in the loaded bytes, sorted into disk order. From those the
 * sectors are copied or filled end to end, and the missing ones are noted as holes. The resulting
 * ImdSource replaces the caller's source, which is left in place on failure.
 */
#include "platform/imd_source.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr char IMD_MAGIC[] = "IMD ";
constexpr uint8_t COMMENT_END = 0x1A;
// Larger than any floppy ImageDisk reads (an 8-inch or 2.88 MB disk), with room for comments.
constexpr uint64_t MOST_FILE_BYTES = 16u << 20;
// Needed besides the file limit because compressed sectors expand: two bytes in the file can stand
// for 8192 on the disk.
constexpr uint64_t MOST_DISK_BYTES = 16u << 20;

constexpr std::size_t TRACK_MODE = 0;
constexpr std::size_t TRACK_CYLINDER = 1;
constexpr std::size_t TRACK_HEAD = 2;
constexpr std::size_t TRACK_SECTORS = 3;
constexpr std::size_t TRACK_SIZE = 4;
constexpr std::size_t TRACK_HEADER_BYTES = 5;
constexpr uint8_t HEAD_CYLINDER_MAP = 0x80;
constexpr uint8_t HEAD_HEAD_MAP = 0x40;
constexpr uint8_t MOST_MODE = 5;
constexpr uint8_t MOST_SIZE_CODE = 6;
constexpr uint8_t MOST_RECORD_TYPE = 8;

struct Sector {
    uint8_t number = 0;
    bool present = false;
    bool filled = false;  // one byte fills it
    uint8_t fill = 0;
    // Meaningful only when the sector is present and not filled; the loaded file must outlive the
    // tracks until the bytes are copied.
    std::size_t data = 0;  // where its bytes are in the file
};

struct Track {
    uint8_t cylinder = 0;
    uint8_t head = 0;
    std::size_t sector_bytes = 0;
    std::vector<Sector> sectors;
};

// The disk's sectors laid end to end; a sector the file holds no data for is a hole.
class ImdSource : public SectorSource {
  public:
    ImdSource(std::vector<uint8_t> bytes, std::vector<std::pair<uint64_t, uint64_t>> holes)
        : bytes_(std::move(bytes)), holes_(std::move(holes)) {}
    uint64_t size() const override { return bytes_.size(); }
    int read(uint64_t offset, uint8_t* out, std::size_t n) override {
        if (!within_source(bytes_.size(), offset, n)) return DOS_SECTOR_NOT_FOUND;
        // The first hole that ends after the read starts.
        const auto hole = std::upper_bound(holes_.begin(), holes_.end(), offset,
                                           [](uint64_t at, const std::pair<uint64_t, uint64_t>& h) {
                                               return at < h.first + h.second;
                                           });
        // Holes are in order and do not overlap, so checking this one is enough. With a hole at
        // 512 of 512 bytes, a read of 1024 bytes at 0 fails, while one at 1024 passes the hole by.
        if (n > 0 && hole != holes_.end() && hole->first < offset + n) return DOS_SECTOR_NOT_FOUND;
        std::memcpy(out, bytes_.data() + offset, n);
        return DOS_OK;
    }

  private:
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<uint64_t, uint64_t>> holes_;  // offset and length, in order
};

// The tracks of the file after its comment.
int read_tracks(const std::vector<uint8_t>& file, std::size_t at, std::vector<Track>& tracks) {
    uint64_t disk_bytes = 0;
    // A file that ends exactly between tracks ends the loop normally. `at` never passes the file's
    // size, so the subtractions below cannot wrap.
    while (at < file.size()) {
        if (file.size() - at < TRACK_HEADER_BYTES) return DOS_SECTOR_NOT_FOUND;
        const uint8_t* h = file.data() + at;
        if (h[TRACK_MODE] > MOST_MODE || h[TRACK_SIZE] > MOST_SIZE_CODE) return DOS_READ_FAULT;
        Track t;
        t.cylinder = h[TRACK_CYLINDER];
        // The two top bits flag maps and are not part of the head number.
        t.head = h[TRACK_HEAD] & 0x3F;
        t.sector_bytes = std::size_t(128) << h[TRACK_SIZE];
        const std::size_t count = h[TRACK_SECTORS];
        const std::size_t maps = 1 + (h[TRACK_HEAD] & HEAD_CYLINDER_MAP ? 1 : 0) +
                                 (h[TRACK_HEAD] & HEAD_HEAD_MAP ? 1 : 0);
        at += TRACK_HEADER_BYTES;
        // With both flags set and 18 sectors this asks for 54 bytes. Only the numbering map is
        // used; the others are stepped over.
        if (file.size() - at < maps * count) return DOS_SECTOR_NOT_FOUND;
        t.sectors.resize(count);
        for (std::size_t k = 0; k < count; ++k) t.sectors[k].number = file[at + k];
        at += maps * count;
        for (Sector& s : t.sectors) {
            if (at >= file.size()) return DOS_SECTOR_NOT_FOUND;
            const uint8_t type = file[at++];
            if (type > MOST_RECORD_TYPE) return DOS_READ_FAULT;
            if (type == 0) continue;
            s.present = true;
            // Even types carry one fill byte, odd ones the whole sector.
            if (type % 2 == 0) {
                if (at >= file.size()) return DOS_SECTOR_NOT_FOUND;
                s.filled = true;
                s.fill = file[at++];
            } else {
                if (file.size() - at < t.sector_bytes) return DOS_SECTOR_NOT_FOUND;
                s.data = at;
                at += t.sector_bytes;
            }
        }
        // Checked per track, before anything is expanded. Repeated sectors are counted too, as
        // they are dropped only below.
        disk_bytes += count * t.sector_bytes;
        if (disk_bytes > MOST_DISK_BYTES) return DOS_READ_FAULT;
        // The sort must be stable and come first: std::unique drops only neighbours and keeps the
        // first, so numbers 1, 3, 1, 2 become 1, 2, 3 with the 1 that the file gives first.
        std::stable_sort(t.sectors.begin(), t.sectors.end(),
                         [](const Sector& a, const Sector& b) { return a.number < b.number; });
        t.sectors.erase(
            std::unique(t.sectors.begin(), t.sectors.end(),
                        [](const Sector& a, const Sector& b) { return a.number == b.number; }),
            t.sectors.end());
        tracks.push_back(std::move(t));
    }
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track& a, const Track& b) {
        return a.cylinder != b.cylinder ? a.cylinder < b.cylinder : a.head < b.head;
    });
    return DOS_OK;
}

}  // namespace

// DOS_UNKNOWN_MEDIA means the source is not in this format; the other errors mean that it is, but
// is damaged, too large or unreadable.
int open_imd_image(std::unique_ptr<SectorSource>& source) {
    uint8_t magic[sizeof IMD_MAGIC - 1];
    if (source->size() < sizeof magic || source->read(0, magic, sizeof magic) != DOS_OK ||
        std::memcmp(magic, IMD_MAGIC, sizeof magic) != 0)
        return DOS_UNKNOWN_MEDIA;
    if (source->size() > MOST_FILE_BYTES) return DOS_READ_FAULT;
    std::vector<uint8_t> file(static_cast<std::size_t>(source->size()));
    int status = source->read(0, file.data(), file.size());
    if (status != DOS_OK) return status;
    const auto comment_end = std::find(file.begin(), file.end(), COMMENT_END);
    if (comment_end == file.end()) return DOS_SECTOR_NOT_FOUND;
    std::vector<Track> tracks;
    // The first 0x1A ends the comment, and the tracks start one byte after it.
    status = read_tracks(file, static_cast<std::size_t>(comment_end - file.begin()) + 1, tracks);
    if (status != DOS_OK) return status;

    std::vector<uint8_t> disk;
    std::vector<std::pair<uint64_t, uint64_t>> holes;
    for (const Track& t : tracks)
        for (const Sector& s : t.sectors) {
            // Recorded before the sector is appended, while the disk's size is still the sector's
            // offset. A hole still takes up its full length below, so later sectors keep their
            // places.
            if (!s.present) holes.emplace_back(disk.size(), t.sector_bytes);
            if (s.present && !s.filled)
                disk.insert(disk.end(), file.begin() + static_cast<std::ptrdiff_t>(s.data),
                            file.begin() + static_cast<std::ptrdiff_t>(s.data + t.sector_bytes));
            else
                disk.insert(disk.end(), t.sector_bytes, s.fill);
        }
    source = std::make_unique<ImdSource>(std::move(disk), std::move(holes));
    return DOS_OK;
}

}  // namespace platform
