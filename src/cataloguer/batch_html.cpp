/*
 * Fills a replacement file with the catalogue page and commits it under the target name only if
 * the writer succeeded; otherwise it is abandoned, with one message and status 1.
 */
#include "cataloguer/batch_html.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/program.h"
#include "platform/host_path.h"
#include "platform/safe_replace.h"
#include "platform/unattended_terminal.h"
#include "report/html_catalogue.h"

namespace cataloguer {

namespace {

// Redraws a single line without ending it, so the caller must erase it before anything else is
// printed.
void show_progress(uint64_t done, uint64_t total) {
    std::fprintf(stderr, "\r\033[Kwriting the page: %llu of %llu files",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
}

}  // namespace

int write_html_page(const std::string& name) {
    platform::ReplacementFile page;
    const int begun = platform::begin_replacement(page, platform::host_path(name));
    if (begun != platform::REPLACED) {
        const char* why = begun == platform::REPLACE_WRITE_PROTECTED
                              ? "the drive holds no host files"
                          : begun == platform::REPLACE_NOT_A_FILE ? "not a file"
                                                                  : std::strerror(page.error);
        std::fprintf(stderr, "disklore: %s: cannot be written (%s)\n", name.c_str(), why);
        return 1;
    }
    const bool progress = platform::error_output_is_terminal();
    const std::string& database = config::program.database_name;
    // Without a separator, npos + 1 wraps to 0 and the whole name stays; "B:\T.DIR" gives
    // "Catalogue T.DIR".
    const std::string title = "Catalogue " + database.substr(database.find_last_of("/\\:") + 1);
    const int written =
        report::write_html_catalogue(page.stream, title, progress ? show_progress : nullptr);
    if (progress) std::fputs("\r\033[K", stderr);
    // The commit is tried only after a complete write; failure of either leads to the abandon.
    if (written != 0 || platform::commit_replacement(page) != platform::REPLACED) {
        platform::abandon_replacement(page);
        // EIO stands in when no error was recorded, as strerror(0) would describe no failure.
        std::fprintf(stderr, "disklore: %s: not written (%s)\n", name.c_str(),
                     std::strerror(page.error != 0 ? page.error : EIO));
        return 1;
    }
    return 0;
}

}  // namespace cataloguer
