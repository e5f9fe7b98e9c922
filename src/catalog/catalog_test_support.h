// For scenario tests over small catalogs built record by record at the end of the arrays.
#pragma once

#include <cstdint>
#include <cstdio>

#include "catalog/catalog.h"

namespace catalog::test_support {

// Appends a file record (growing the array) and counts it; returns the record.
inline catalog::FileRecord& append_file(const char* name, const char* ext, uint16_t disk,
                                        uint16_t parent) {
    catalog::Catalog& c = catalog::catalog;
    catalog::FileRecord f;
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.ext, sizeof f.ext, "%s", ext);
    f.disk = disk;
    f.parent = parent;
    c.files.resize(c.nf);
    c.files.push_back(f);
    c.nf = static_cast<uint16_t>(c.files.size());
    return c.files[c.files.size() - 1];
}

}  // namespace catalog::test_support
