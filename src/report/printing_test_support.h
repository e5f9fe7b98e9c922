// For the tests of labels, covers and column pages: a catalog of a few disks with files, and
// printer definitions set in place as if read from a file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "output/ghostscript_test_support.h"
#include "report/listing_test_support.h"
#include "output/output_test_support.h"
#include "report/printer_definition.h"

namespace report::test_support {

class PrintingTest : public ListingTest {
  protected:
    PrintingTest() { printer_definition = PrinterDefinition{}; }
    ~PrintingTest() override { printer_definition = PrinterDefinition{}; }

    // A disk with its capacity, free space and counts as indexing leaves them.
    uint16_t add_counted_disk(std::string_view name, uint32_t total, uint32_t free_bytes,
                              uint16_t files, uint16_t subdirs, uint16_t date_indexed) {
        const uint16_t d = add_disk(name, date_indexed);
        catalog::DiskRecord& r = catalog::catalog.disks[d];
        r.total_bytes = total;
        r.free_bytes = free_bytes;
        r.file_count = files;
        r.subdir_count = subdirs;
        return d;
    }

    // Definitions with plain frame strings; the label and cover geometry is the test's.
    static PrinterDefinition& plain_definition() {
        PrinterDefinition& def = printer_definition;
        def.loaded = true;
        def.printer_name = "Test printer";
        def.box_side = "|";
        def.box_top = "-";
        def.box_upper_left = def.box_upper_right = def.box_lower_left = def.box_lower_right = "+";
        return def;
    }

    // One of the example definitions shipped in printers/, read as the program reads it.
    static void load_shipped_definition(const char* name) {
        const std::filesystem::path path =
            std::filesystem::path(__FILE__).parent_path() / "../../printers" / name;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        const DefinitionRead r = parse_printer_definition(f, printer_definition, false);
        std::fclose(f);
        ASSERT_EQ(r.status, 0) << r.problem;
        printer_definition.loaded = true;
    }

    // The pages of a PostScript file written here, rendered by ghostscript as binary PPM at
    // `dpi`; `status` is gs's exit status.
    std::string render(const std::string& name, int dpi, int& status) const {
        const std::string ps = (scratch_.dir / name).string();
        return output::test::run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" +
                             std::to_string(dpi) + " -sOutputFile=- '" + ps + "' 2>/dev/null",
                         status);
    }

    std::string file(const std::string& name) const { return scratch_.file(name); }

    output::test::ScratchCurrentDirectory scratch_;
};

}  // namespace report::test_support
