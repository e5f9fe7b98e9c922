// The seam for new kinds of drive: a container format and a file system, each written here
// as a new kind would be (a mount or open function over a sector source) and added with one
// registration line, then used through the drive layer as any drive is.
#include "platform/volume_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "common/le_bytes.h"
#include "common/text.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"

using namespace platform;

namespace {

using testing_support::file_bytes;
using testing_support::put_file;

// A container: "DKLWRAP" and a NUL, the length of the sectors (32 bits), four reserved
// bytes, then the sectors.
constexpr std::size_t WRAP_HEADER_BYTES = 16;
constexpr char WRAP_MAGIC[8] = {'D', 'K', 'L', 'W', 'R', 'A', 'P', '\0'};

// A failed read counts as "not this format", so a source shorter than the sixteen header bytes
// passes on to the volume kinds instead of ending the mount.
int open_wrapped(std::unique_ptr<SectorSource>& source) {
    uint8_t header[WRAP_HEADER_BYTES];
    if (source->read(0, header, sizeof header) != DOS_OK ||
        std::memcmp(header, WRAP_MAGIC, sizeof WRAP_MAGIC) != 0)
        return DOS_UNKNOWN_MEDIA;
    // The length follows the eight magic bytes; bytes 12 to 15 are not looked at.
    const uint64_t length = common::le32(header + 8);
    // The new source owns the old one and starts behind the header, so sector 0 of the disk inside
    // is byte 16 of the file.
    source = std::make_unique<PartitionSource>(std::move(source), WRAP_HEADER_BYTES, length);
    return DOS_OK;
}

// A file system: "DKLFLAT" and a line end, then one line per file of its only directory,
// the name, a blank and the contents. No label, nothing free, read-only.
class FlatVolume : public Volume {
  public:
    explicit FlatVolume(std::map<std::string, std::string> files, uint64_t bytes)
        : files_(std::move(files)), bytes_(bytes) {}
    int list_directory(std::string_view dos_dir, std::vector<DosDirEntry>& entries) override {
        entries.clear();
        // There is one directory, so a path of separators alone, or an empty one, is the root and
        // everything else is not found.
        if (dos_dir.find_first_not_of("\\/") != std::string_view::npos) return DOS_NOT_FOUND;
        // The map hands the files out sorted by name, not in the order of their lines; the
        // expected listings below rely on it.
        for (const auto& [name, contents] : files_) {
            DosDirEntry e;
            e.name = name;
            e.attributes = DOS_ATTR_ARCHIVE;
            e.size = static_cast<uint32_t>(contents.size());
            entries.push_back(e);
        }
        return DOS_OK;
    }
    int read_label(VolumeLabelInfo& label) override {
        // A fresh record has present false, which is how a volume without a label answers with
        // success.
        label = VolumeLabelInfo{};
        return DOS_OK;
    }
    int space(DriveSpace& space) override {
        space.total_bytes = bytes_;
        space.free_bytes = 0;
        return DOS_OK;
    }
    int open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) override {
        std::string name(dos_path.substr(dos_path.find_first_not_of("\\/") == 0 ? 0 : 1));
        // The keys stay as the image spells them, so it is the asked name that is raised:
        // "\readme.txt" finds README.TXT.
        for (char& c : name) c = common::upper_ascii(c);
        const auto it = files_.find(name);
        if (it == files_.end()) return DOS_NOT_FOUND;
        // The file gets its own copy of the contents and so does not depend on the volume staying
        // mounted.
        file = std::make_unique<FlatFile>(it->second);
        return DOS_OK;
    }

  private:
    class FlatFile : public VolumeFile {
      public:
        explicit FlatFile(std::string contents) : contents_(std::move(contents)) {}
        uint64_t size() const override { return contents_.size(); }
        int read_at(uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) override {
            // The test for an offset at or past the end comes first, since the unsigned
            // subtraction would wrap there. For the ten bytes "more notes", offset 5 and n 8, got
            // is min(8, 5) = 5.
            got = offset >= contents_.size() ? 0 : std::min(n, contents_.size() - offset);
            std::memcpy(out, contents_.data() + (got ? offset : 0), got);
            return DOS_OK;
        }

      private:
        std::string contents_;
    };
    std::map<std::string, std::string> files_;
    uint64_t bytes_;
};

// The source stays with the caller on each path that fails, so that the next kind can try it; it
// is released only once the volume has been built.
int mount_flat(std::unique_ptr<SectorSource>& source, std::unique_ptr<Volume>& volume) {
    constexpr std::string_view MAGIC = "DKLFLAT\n";
    constexpr uint64_t MOST_BYTES = 1 << 16;
    // The size is tested before reading, so at most 65536 bytes are ever held in memory and a
    // larger disk image is turned down unread.
    if (source->size() < MAGIC.size() || source->size() > MOST_BYTES) return DOS_UNKNOWN_MEDIA;
    std::string text(source->size(), '\0');
    const int status = source->read(0, reinterpret_cast<uint8_t*>(text.data()), text.size());
    if (status != DOS_OK) return status;
    if (text.compare(0, MAGIC.size(), MAGIC) != 0) return DOS_UNKNOWN_MEDIA;
    std::map<std::string, std::string> files;
    std::istringstream lines(text.substr(MAGIC.size()));
    std::string line;
    while (std::getline(lines, line)) {
        // The first blank splits the line: "README.TXT hello there" gives the name README.TXT and
        // eleven bytes of contents. A line without a blank turns the whole source down, and a
        // repeated name keeps its last contents.
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) return DOS_UNKNOWN_MEDIA;
        files[line.substr(0, blank)] = line.substr(blank + 1);
    }
    // The files now live in the map, so the source is no longer needed, but its size has to be
    // taken before the reset.
    volume = std::make_unique<FlatVolume>(std::move(files), source->size());
    source.reset();
    return DOS_OK;
}

// What a search of every entry shows, one line an entry.
std::string listing(const std::string& spec) {
    std::vector<DosDirEntry> found;
    const int status =
        drive_find(spec, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY, found);
    // The status goes first, so that two listings compare equal only if their searches also ended
    // alike.
    std::string out = "status " + std::to_string(status) + "\n";
    for (const DosDirEntry& e : found)
        out += e.name + " " + std::to_string(e.attributes) + " " + std::to_string(e.date) + " " +
               std::to_string(e.time) + " " + std::to_string(e.size) + "\n";
    return out;
}

std::string read_all(const std::string& name) {
    std::vector<uint8_t> data;
    const int status = drive_read_file(name, data, 1 << 20);
    return std::to_string(status) + ":" + std::string(data.begin(), data.end());
}

}  // namespace

TEST(VolumeKinds, AContainerIsOneFunctionAndOneRegistration) {
    testing_support::ScratchDir dir;
    testing_support::FatImage bare(dir.path, "bare.img", 1440, "WRAPPED");
    bare.mkdir("DOCS");
    bare.put("DOCS/NOTE.TXT", "a note", 763401617);
    bare.put("README", std::string(5000, 'r'));
    // Taken after the last put, so that the wrapped copy holds the same files as the bare image.
    const std::vector<uint8_t> sectors = file_bytes(bare.path());
    std::vector<uint8_t> wrapped(WRAP_HEADER_BYTES, 0);
    std::memcpy(wrapped.data(), WRAP_MAGIC, sizeof WRAP_MAGIC);
    common::put_le32(wrapped.data() + 8, static_cast<uint32_t>(sectors.size()));
    wrapped.insert(wrapped.end(), sectors.begin(), sectors.end());
    const std::string wrapped_path = dir.path + "/disk.wrp";
    put_file(wrapped_path, wrapped);

    testing_support::DriveMap env("A=" + bare.path() + ",B=" + wrapped_path);
    DriveSpace space;
    EXPECT_EQ(drive_space('B', space), DOS_UNKNOWN_MEDIA);  // not known without its container

    const KindRegistration registered(SectorContainer{"test wrapper", open_wrapped});
    // B has already been tried without the container, so it is reset to have the image looked at
    // afresh now that the container is registered.
    drive_reset('B');
    for (const char* spec : {":\\*.*", ":\\DOCS\\*.*", ":\\DOCS\\NOTE.TXT"}) {
        SCOPED_TRACE(spec);
        const std::string a = listing("A" + std::string(spec));
        EXPECT_EQ(listing("B" + std::string(spec)), a);
        // Two failed searches would compare equal too, so this makes sure that A found something.
        EXPECT_NE(a, "status " + std::to_string(DOS_NOT_FOUND) + "\n");
    }
    EXPECT_EQ(read_all("B:\\DOCS\\NOTE.TXT"), read_all("A:\\DOCS\\NOTE.TXT"));
    // 5000 bytes fill nine sectors of 512 and part of a tenth, so this read has to cross sector
    // bounds behind the header.
    EXPECT_EQ(read_all("B:\\README"), std::to_string(DOS_OK) + ":" + std::string(5000, 'r'));
    DriveSpace bare_space;
    ASSERT_EQ(drive_space('A', bare_space), DOS_OK);
    ASSERT_EQ(drive_space('B', space), DOS_OK);
    EXPECT_EQ(space.free_bytes, bare_space.free_bytes);
    EXPECT_EQ(space.total_bytes, bare_space.total_bytes);

    // A label written through the container lands in the sectors, where mtools finds it.
    ASSERT_EQ(drive_write_label('B', "RELABEL", 0x1C21, 0x6000), DOS_OK);
    VolumeLabelInfo label;
    ASSERT_EQ(drive_read_label('B', label), DOS_OK);
    // Seven letters and four blanks make up the eleven stored bytes.
    EXPECT_EQ(label.name, "RELABEL    ");
    const std::vector<uint8_t> after = file_bytes(wrapped_path);
    ASSERT_EQ(after.size(), wrapped.size());
    // The header must come through the label write byte for byte; a write that missed the shift of
    // 16 bytes would land in it.
    EXPECT_TRUE(std::equal(wrapped.begin(), wrapped.begin() + WRAP_HEADER_BYTES, after.begin()));
    // mtools does not know the wrapper, so the header is cut off to give it a plain FAT image.
    put_file(dir.path + "/unwrapped.img",
             std::vector<uint8_t>(after.begin() + WRAP_HEADER_BYTES, after.end()));
    EXPECT_NE(testing_support::run_command("mlabel -s -i '" + dir.path + "/unwrapped.img' ::")
                  .find("RELABEL"),
              std::string::npos);
}

TEST(VolumeKinds, AFileSystemIsOneMountFunctionAndOneRegistration) {
    testing_support::ScratchDir dir;
    const std::string flat = dir.path + "/flat.dsk";
    // 52 bytes in all: 8 for the magic line, 23 and 21 for the two files.
    std::ofstream(flat) << "DKLFLAT\nREADME.TXT hello there\nNOTES.DOC more notes\n";
    testing_support::FatImage fat(dir.path, "fat.img", 720, "STILLFAT");
    testing_support::DriveMap env("A=" + flat + ",B=" + fat.path());

    DriveSpace space;
    // Shorter than a boot sector: what a FAT image that short has always said.
    EXPECT_EQ(drive_space('A', space), DOS_SECTOR_NOT_FOUND);
    {
        // The inner scope ends the registration before the last checks, which need the tables as
        // they were.
        const KindRegistration registered(VolumeKind{"test flat", mount_flat});
        drive_reset('A');
        // Sorted by name, with 32 for the archive bit, date and time left at zero, and the lengths
        // of "more notes" and "hello there".
        EXPECT_EQ(listing("A:\\*.*"), "status -1\nNOTES.DOC 32 0 0 10\nREADME.TXT 32 0 0 11\n");
        // Wildcards, attributes and labels are the drive layer's, the same for every kind.
        EXPECT_EQ(listing("A:\\*.TXT"), "status -1\nREADME.TXT 32 0 0 11\n");
        EXPECT_EQ(listing("A:\\SUB\\*.*"), "status " + std::to_string(DOS_NOT_FOUND) + "\n");
        std::vector<DosDirEntry> found;
        EXPECT_EQ(drive_find("A:\\*.*", DOS_ATTR_LABEL, found), DOS_NOT_FOUND);
        EXPECT_EQ(read_all("A:\\readme.txt"), std::to_string(DOS_OK) + ":hello there");
        DriveFile file;
        ASSERT_EQ(drive_open_file("A:\\NOTES.DOC", file), DOS_OK);
        uint8_t out[8] = {};
        std::size_t got = 0;
        // Starts behind "more " and asks for more than is left, so the read is cut to five bytes.
        ASSERT_EQ(drive_read_at(file, 5, out, sizeof out, got), DOS_OK);
        EXPECT_EQ(std::string(out, out + got), "notes");
        ASSERT_EQ(drive_space('A', space), DOS_OK);
        EXPECT_EQ(space.free_bytes, 0u);
        EXPECT_GT(space.total_bytes, 0u);
        // A kind that writes no labels is a write-protected disk.
        EXPECT_EQ(drive_write_label('A', "NEW", 0, 0), DOS_WRITE_PROTECT);
        // FAT comes first and stays what it was.
        VolumeLabelInfo label;
        ASSERT_EQ(drive_read_label('B', label), DOS_OK);
        EXPECT_EQ(label.name, "STILLFAT   ");
    }
    // With the kind gone, the reset makes A mount again, and the first failure, the short boot
    // sector, is reported as before.
    drive_reset('A');
    EXPECT_EQ(drive_space('A', space), DOS_SECTOR_NOT_FOUND);
}
