// ImageDisk floppy images (.imd) as a sector container of volume_kinds.h: the sectors of
// every track, in cylinder and head order and each track's sectors by their numbers, so that
// the FAT reader reads an .imd as the raw image of the same disk. Read-only.
//
// The file, as ImageDisk writes it:
//   "IMD v.vv: dd/mm/yyyy hh:mm:ss" and a comment, ended by 0x1A; then per track:
//   0 mode (0-5: data rate and FM/MFM)   1 cylinder   2 head (bit 7: a cylinder map follows,
//   bit 6: a head map follows)   3 sectors   4 sector size (128 << n, n 0-6)
//   then the sector numbering map (a byte a sector), the cylinder map and the head map when
//   flagged, then a data record per sector: its type, then
//     0            no data (the sector could not be read): reading it is a sector not found
//     1, 3, 5, 7   the sector's bytes (normal, deleted, with a data error, both)
//     2, 4, 6, 8   one byte that fills the whole sector (compressed forms of the same)
// A file that ends within a track is a sector not found, a record of no known form or a
// disk larger than any floppy a read fault; the sectors of a track that gives one number
// twice are read as numbered, the second left out.
#pragma once

#include <memory>

#include "platform/sector_source.h"

namespace platform {

int open_imd_image(std::unique_ptr<SectorSource>& source);

}  // namespace platform
