// Our own reader of ISO 9660 volumes (CD and DVD images) on a sector source, read-only: the
// volume kind "ISO 9660" of volume_kinds.h.
//
// What a drive shows of it:
//   label     the first 11 characters of the primary volume descriptor's volume identifier,
//             upper-cased as DOS shows names, dated by the volume's creation date; the whole
//             identifier, when longer, as the label's comment
//   space     the volume space size times the logical block size, nothing free
//   entries   the directories of the Rock Ridge names when the volume has them, else of the
//             Joliet names, else of the plain ISO names (";1" versions and a trailing dot
//             dropped), each given its 8.3 name by the host directories' alias rule
//             (host_directory.h); a file recorded in several extents is one file of their
//             summed size (clamped to 32 bits in the entry, as host files are); the
//             existence bit and names starting with a dot are DOS hidden, files read-only
//             (the medium is); Rock Ridge modification times (TF) stand before the
//             record's date, entries that are no file or directory by their Rock Ridge
//             mode (PX: links, devices) are left out, relocated deep directories (CL, RE)
//             are found where their parents name them
// Images are hostile: every read is bounded by the image. A record that runs past the end
// of its sector or its directory, a directory longer than any real one, a directory that is
// one of those above it (a loop) or that cannot be read is a read fault of that directory
// (DOS_READ_FAULT), never a hang.
#pragma once

#include <memory>

#include "platform/sector_source.h"
#include "platform/volume.h"

namespace platform {

// The ISO 9660 kind of volume_kinds.h: DOS_UNKNOWN_MEDIA unless the source holds a primary
// volume descriptor at sector 16 (or no more than a few descriptors later).
int mount_iso9660_volume(std::unique_ptr<SectorSource>& source, std::unique_ptr<Volume>& volume);

}  // namespace platform
