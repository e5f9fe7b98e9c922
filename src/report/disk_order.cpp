#include "report/disk_order.h"

#include "catalog/catalog.h"
#include "common/program_state.h"
#include "select/file_match.h"
#include "catalog/selection_list.h"

namespace report {

DiskOrder disk_order = ORDER_VOLUME_NAME;
const common::StateReset reset_disk_order{[] { disk_order = ORDER_VOLUME_NAME; }};

namespace {

template <typename T>
int sign_of(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Unsigned bytes, as string_view compares them.
int compare_names(const catalog::DiskRecord& a, const catalog::DiskRecord& b) {
    const int r = catalog::volume_of(a).compare(catalog::volume_of(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

int compare_disks(selection::Entry entry_a, selection::Entry entry_b) {
    const catalog::FileNumber a = entry_a & selection::FILE_NUMBER_MASK;
    const catalog::FileNumber b = entry_b & selection::FILE_NUMBER_MASK;
    const catalog::Catalog& c = catalog::catalog;
    if (a >= c.disks.size() || b >= c.disks.size()) return sign_of(a, b);
    const catalog::DiskRecord& da = c.disks[a];
    const catalog::DiskRecord& db = c.disks[b];
    int r = 0;
    // Sizes and dates are compared as the unsigned values they are: a difference taken in
    // 32 or 16 signed bits turns round for disks more than 2 GB apart.
    switch (disk_order) {
        case ORDER_FREE_SPACE:
            r = sign_of(db.free_bytes, da.free_bytes);
            return r != 0 ? r : compare_names(da, db);
        case ORDER_DATE_INDEXED:
            r = sign_of(db.date_indexed, da.date_indexed);
            return r != 0 ? r : compare_names(da, db);
        case ORDER_LABEL_NUMBER:
            r = sign_of(selection::disk_number_of(catalog::volume_of(da)),
                        selection::disk_number_of(catalog::volume_of(db)));
            return r != 0 ? r : compare_names(da, db);
        case ORDER_PURGE:
            r = compare_names(da, db);
            if (r == 0) r = sign_of(db.date_indexed, da.date_indexed);
            if (r != 0) return r;
            // Only "after" or "not after" from here, each step deciding when it differs, so
            // the insertion pass of the sort still sees one consistent order.
            if (da.file_count != db.file_count) return da.file_count < db.file_count ? 1 : 0;
            return a > b ? 1 : 0;
        default:
            return compare_names(da, db);
    }
}

}  // namespace report
