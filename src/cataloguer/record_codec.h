// The catalog's records as the database file's records: the standard variant's fields are
// the in-memory fields, so each conversion copies them as they are.
#pragma once

#include "catalog/catalog.h"
#include "dbfile/database_codec.h"

namespace cataloguer {

dbfile::DiskEntry disk_entry(const catalog::DiskRecord& disk);
void from_disk_entry(const dbfile::DiskEntry& entry, catalog::DiskRecord& disk);

dbfile::FileFixed file_fixed(const catalog::FileRecord& file);
// The texts are left as they are.
void from_file_fixed(const dbfile::FileFixed& fixed, catalog::FileRecord& file);

}  // namespace cataloguer
