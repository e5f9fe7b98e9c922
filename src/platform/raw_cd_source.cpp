/*
 * Gives the 2048-byte user data of one raw CD track as a sector source without gaps. open_raw_cd
 * first tries a small source without NUL bytes as a cue sheet, then looks for the sync pattern.
 * Both ways work out a start, a sector count, a stride and a data offset and hand them to a
 * RawCdSource, which does the mapping on each read. The caller's pointer is replaced only on
 * success, so after a failure it still holds the source that was passed in.
 */
#include "platform/raw_cd_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "platform/host_path.h"
#include "platform/image_file_source.h"

namespace platform {
namespace {

constexpr std::size_t RAW_SECTOR = 2352;
constexpr std::size_t USER_DATA = 2048;
constexpr uint8_t SYNC[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::size_t RAW_MODE = 15;
constexpr std::size_t MODE1_DATA = 16;
constexpr std::size_t MODE2_SUBHEADER_SUBMODE = 18;
constexpr uint8_t SUBMODE_FORM2 = 0x20;
constexpr std::size_t MODE2_FORM1_DATA = 24;
constexpr uint64_t MOST_SYNC_SEARCH = 1024;  // sectors
constexpr uint64_t MOST_CUE_BYTES = 64 << 10;
// One frame is one sector, so cue sheet times turned into frames serve directly as sector numbers.
constexpr int FRAMES_PER_SECOND = 75;

// The user data of `sectors` sectors of `stride` bytes from `start`, each `data` bytes in.
class RawCdSource : public SectorSource {
  public:
    RawCdSource(std::unique_ptr<SectorSource> outer, uint64_t start, uint64_t sectors,
                std::size_t stride, std::size_t data)
        : outer_(std::move(outer)),
          start_(start),
          sectors_(sectors),
          stride_(stride),
          data_(data) {}
    uint64_t size() const override { return sectors_ * USER_DATA; }
    int read(uint64_t offset, uint8_t* out, std::size_t n) override {
        if (!within_source(size(), offset, n)) return DOS_SECTOR_NOT_FOUND;
        // Each round stays within one sector's user data, because the bytes between two sectors'
        // data must be skipped. With stride 2352, data 16 and start 0, a read of 100 bytes at 2000
        // takes 48 from 2016, then 52 from 2368.
        while (n > 0) {
            const uint64_t sector = offset / USER_DATA;
            const std::size_t within = static_cast<std::size_t>(offset % USER_DATA);
            const std::size_t take = std::min(n, USER_DATA - within);
            const int status = outer_->read(start_ + sector * stride_ + data_ + within, out, take);
            if (status != DOS_OK) return status;
            offset += take;
            out += take;
            n -= take;
        }
        return DOS_OK;
    }
    void forget() override { outer_->forget(); }

  private:
    std::unique_ptr<SectorSource> outer_;
    uint64_t start_;
    uint64_t sectors_;
    std::size_t stride_;
    std::size_t data_;
};

// Where the user data of a raw sector starts, by its sync pattern and mode; none for a
// sector that holds none (no sync, audio, mode 0, mode 2 form 2).
std::optional<std::size_t> raw_data_offset(SectorSource& source, uint64_t at) {
    uint8_t head[MODE2_FORM1_DATA];
    // A sector that cannot be read counts as one without data, so the search goes on past it.
    if (source.read(at, head, sizeof head) != DOS_OK || std::memcmp(head, SYNC, sizeof SYNC) != 0)
        return std::nullopt;
    if (head[RAW_MODE] == 1) return MODE1_DATA;
    if (head[RAW_MODE] == 2 && !(head[MODE2_SUBHEADER_SUBMODE] & SUBMODE_FORM2))
        return MODE2_FORM1_DATA;
    return std::nullopt;
}

int open_by_sync(std::unique_ptr<SectorSource>& source) {
    // Rounds down, so an incomplete last sector is left out: 5000 bytes give 2 sectors.
    const uint64_t sectors = source->size() / RAW_SECTOR;
    std::optional<std::size_t> data = raw_data_offset(*source, 0);
    uint64_t first = 0;
    // Sector 0 has no data, so the track may lie behind audio; this is tried only when the size is
    // a whole number of sectors. The break skips the increment, so `first` stays on the sector
    // found: a hit at 150 makes the track start at byte 352800.
    if (!data && source->size() % RAW_SECTOR == 0)
        for (first = 1; first < std::min(sectors, MOST_SYNC_SEARCH) && !data; ++first)
            if ((data = raw_data_offset(*source, first * RAW_SECTOR))) break;
    if (!data) return DOS_UNKNOWN_MEDIA;
    // The new source takes ownership of the old one and reads through it.
    source = std::make_unique<RawCdSource>(std::move(source), first * RAW_SECTOR, sectors - first,
                                           RAW_SECTOR, *data);
    return DOS_OK;
}

// The words of a cue sheet line, a quoted one as one word.
std::vector<std::string> cue_words(const std::string& line) {
    // `FILE "my disc.bin" BINARY` gives three words. A carriage return counts as a blank, so
    // sheets with CR LF line ends read the same.
    std::vector<std::string> words;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
        if (k >= line.size()) break;
        std::string word;
        if (line[k] == '"') {
            // Without a closing quote the word runs to the end of the line.
            const std::size_t end = line.find('"', k + 1);
            word = line.substr(k + 1, end == std::string::npos ? std::string::npos : end - k - 1);
            k = end == std::string::npos ? line.size() : end + 1;
        } else {
            while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r')
                word += line[k++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string upper(std::string s) {
    for (char& c : s) c = common::upper_ascii(c);
    return s;
}

// "mm:ss:ff" in frames.
std::optional<uint64_t> cue_frames(const std::string& time) {
    unsigned m = 0, s = 0, f = 0;
    char tail = 0;
    // The %c matches only when something follows the frames, which makes the count 4 and refuses
    // the time.
    if (std::sscanf(time.c_str(), "%u:%u:%u%c", &m, &s, &f, &tail) != 3 || s >= 60 ||
        f >= FRAMES_PER_SECOND || m > 9999)
        return std::nullopt;
    // 00:02:16 gives (0 * 60 + 2) * 75 + 16 = 166.
    return (uint64_t(m) * 60 + s) * FRAMES_PER_SECOND + f;
}

struct CueTrack {
    std::string file;
    std::string mode;
    std::optional<uint64_t> first_index;  // INDEX 00 or 01, whichever comes first, in sectors
    std::optional<uint64_t> start;        // INDEX 01
};

// How a track mode lies in the image file: bytes from one sector to the next, and where the user
// data starts in each. A 2336-byte sector is stored without its 16 bytes of sync and header, so
// its data starts at 24 - 16 = 8.
struct DataMode {
    const char* name;
    std::size_t stride;
    std::size_t data;
};
constexpr DataMode DATA_MODES[] = {
    {"MODE1/2048", USER_DATA, 0},
    {"MODE1/2352", RAW_SECTOR, MODE1_DATA},
    {"MODE2/2352", RAW_SECTOR, MODE2_FORM1_DATA},
    {"MODE2/2336", 2336, MODE2_FORM1_DATA - MODE1_DATA},
};

// Compares exactly, so the mode must be in upper case already, as cue_tracks leaves it. Null for a
// mode without user data, such as AUDIO.
const DataMode* data_mode(const std::string& mode) {
    for (const DataMode& m : DATA_MODES)
        if (mode == m.name) return &m;
    return nullptr;
}

// The tracks of a cue sheet; false when the text is no cue sheet (its first word no keyword
// of one, or an index that is no time).
bool cue_tracks(const std::string& text, std::vector<CueTrack>& tracks) {
    static const char* const KEYWORDS[] = {"REM",        "FILE",  "CATALOG",
                                           "PERFORMER",  "TITLE", "SONGWRITER",
                                           "CDTEXTFILE", "FLAGS", "TRACK"};
    std::istringstream lines(text);
    std::string line, file;
    bool first = true;
    while (std::getline(lines, line)) {
        const std::vector<std::string> w = cue_words(line);
        if (w.empty()) continue;
        const std::string keyword = upper(w[0]);
        // Only the first line that is not blank decides whether this is a cue sheet; unknown
        // keywords further down are passed over.
        if (first && std::none_of(std::begin(KEYWORDS), std::end(KEYWORDS),
                                  [&](const char* k) { return keyword == k; }))
            return false;
        first = false;
        if (keyword == "FILE" && w.size() >= 2) {
            file = w[1];
        } else if (keyword == "TRACK" && w.size() >= 3) {
            // The track belongs to the last FILE line before it; the name is empty when there was
            // none.
            tracks.push_back({file, upper(w[2]), std::nullopt, std::nullopt});
        } else if (keyword == "INDEX" && w.size() >= 3 && !tracks.empty()) {
            const std::optional<uint64_t> at = cue_frames(w[2]);
            if (!at) return false;
            // With INDEX 00 at 00:10:00 and INDEX 01 at 00:12:00, first_index is 750 and start is
            // 900. The track before ends at 750, so the pause is not read as its data.
            if (!tracks.back().first_index) tracks.back().first_index = at;
            if (w[1] == "01" && !tracks.back().start) tracks.back().start = at;
        }
    }
    // Still true when all lines were blank, which is no cue sheet either.
    return !first;
}

// The file a cue sheet names, beside it, by its last component.
std::string beside(const std::string& cue_path, const std::string& name) {
    // Both separators count, so `C:\images\disc.bin` named in /cds/a.cue is looked for as
    // /cds/disc.bin.
    const std::size_t cut = name.find_last_of("\\/");
    const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    const std::size_t dir = cue_path.rfind('/');
    return host_path((dir == std::string::npos ? std::string() : cue_path.substr(0, dir + 1)) +
                     last);
}

int open_by_cue(std::unique_ptr<SectorSource>& source, const std::string& text) {
    std::vector<CueTrack> tracks;
    if (!cue_tracks(text, tracks)) return DOS_UNKNOWN_MEDIA;
    const std::optional<std::string> cue_path = source->host_file();
    auto track = std::find_if(tracks.begin(), tracks.end(), [](const CueTrack& t) {
        return !t.file.empty() && t.start && data_mode(t.mode);
    });
    if (track == tracks.end() || !cue_path) return DOS_UNKNOWN_MEDIA;
    const DataMode& mode = *data_mode(track->mode);
    std::unique_ptr<SectorSource> image;
    const int status = open_image_file(beside(*cue_path, track->file), false, image);
    if (status != DOS_OK) return status;
    const uint64_t in_file = image->size() / mode.stride;
    uint64_t end = in_file;
    const auto next = track + 1;
    // Index times count from the start of their own file, so a next track in another file says
    // nothing about where this one ends.
    if (next != tracks.end() && next->file == track->file && next->first_index)
        end = std::min(end, *next->first_index);
    // Keeps end - start from wrapping below zero: a start past the end becomes the end, and the
    // empty track is reported.
    const uint64_t start = std::min(*track->start, end);
    if (end == start) return DOS_SECTOR_NOT_FOUND;
    source = std::make_unique<RawCdSource>(std::move(image), start * mode.stride, end - start,
                                           mode.stride, mode.data);
    return DOS_OK;
}

}  // namespace

int open_raw_cd(std::unique_ptr<SectorSource>& source) {
    if (source->size() == 0) return DOS_UNKNOWN_MEDIA;
    if (source->size() <= MOST_CUE_BYTES) {
        std::string text(static_cast<std::size_t>(source->size()), '\0');
        if (source->read(0, reinterpret_cast<uint8_t*>(text.data()), text.size()) != DOS_OK)
            return DOS_UNKNOWN_MEDIA;
        // A raw sector begins with a zero byte, so a small raw image is not taken for text.
        if (text.find('\0') == std::string::npos) {
            const int status = open_by_cue(source, text);
            // Unknown media means that the text led to no data track, so the sync search may still
            // try. Any other status, such as that of a missing image file, is final.
            if (status != DOS_UNKNOWN_MEDIA) return status;
        }
    }
    return open_by_sync(source);
}

}  // namespace platform
