// For scenario tests over small catalogs built record by record at the end of the arrays.
#pragma once

#include <cstdint>
#include <cstdio>

#include "catalog/catalog.h"

namespace catalog::test_support {

// A file record's disk as tests write it: a plain disk number, or member_on(disk) for an
// archive member on that disk.
struct DiskOf {
    DiskOf(DiskNumber number) : disk(number) {}  // a plain number: not a member
    DiskNumber disk;
    bool member = false;
};
inline DiskOf member_on(DiskNumber disk) {
    DiskOf d(disk);
    d.member = true;
    return d;
}
inline void set_disk(FileRecord& f, DiskOf d) {
    f.disk = d.disk;
    f.member = d.member;
}

// Appends a file record (growing the array) and counts it; returns the record.
inline catalog::FileRecord& append_file(const char* name, const char* ext, DiskOf disk,
                                        uint32_t parent) {
    catalog::Catalog& c = catalog::catalog;
    catalog::FileRecord f;
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.ext, sizeof f.ext, "%s", ext);
    set_disk(f, disk);
    f.parent = parent;
    c.files.resize(c.nf);
    c.files.push_back(f);
    c.nf = static_cast<FileNumber>(c.files.size());
    return c.files[c.files.size() - 1];
}

}  // namespace catalog::test_support
