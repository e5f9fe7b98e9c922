// Raw CD images as a sector container of volume_kinds.h: the 2048-byte user data of the first
// data track, so that the ISO 9660 reader reads a .bin (or an .img of 2352-byte sectors) as
// the .iso of the same disc. Read-only.
//
// A raw sector, 2352 bytes:
//   0 sync (00, ten FF, 00)   12 address (minute, second, frame, BCD)   15 mode
//   mode 1: 16 user data (2048), then error detection and correction
//   mode 2: 16 subheader (8; byte 18 bit 5 set for form 2), form 1: 24 user data (2048)
// Without a cue sheet the track is found by the sync pattern: the first of the first 1024
// sectors that holds one with mode 1 or 2, to the end of the file.
//
// A cue sheet (.cue, text) names the image file and its tracks:
//   FILE "disc.bin" BINARY / TRACK 01 MODE1/2352 / INDEX 01 00:00:00 ...
// The first track of mode MODE1/2048, MODE1/2352, MODE2/2336 or MODE2/2352 is read, from its
// INDEX 01 to the next track's first index in the same file or the file's end. The image file
// is looked for beside the cue sheet by its last name component only (names match without
// regard to case), so that a cue sheet never reaches into other directories. One that names
// a file that is not there is a drive not ready; one that names no data track is no disk,
// as any short file.
#pragma once

#include <memory>

#include "platform/sector_source.h"

namespace platform {

int open_raw_cd(std::unique_ptr<SectorSource>& source);

}  // namespace platform
