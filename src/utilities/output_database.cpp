#include "utilities/output_database.h"

#include <filesystem>
#include <system_error>

#include "config/program.h"
#include "platform/host_path.h"
#include "utilities/utility_run.h"

namespace utilities {

bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    const fs::path pa = platform::host_path(a);
    const fs::path pb = platform::host_path(b);
    std::error_code ea, eb;
    if (fs::equivalent(pa, pb, ea)) return true;
    // Neither name need exist yet: compare where they would be.
    const fs::path ca = fs::weakly_canonical(pa, ea);
    const fs::path cb = fs::weakly_canonical(pb, eb);
    return !ea && !eb && ca == cb;
}

int create_output(OutputDatabase& output, const std::string& name) {
    output.name = name;
    if (platform::begin_replacement(output.file, platform::host_path(name)) != 0) return 1;
    std::setvbuf(output.file.stream, nullptr, _IOFBF, STREAM_BUFFER_BYTES);
    return 0;
}

int patch_counts(OutputDatabase& output, dbfile::Variant variant, uint32_t disks, uint32_t subdirs,
                 uint32_t files) {
    std::FILE* out = output.stream();
    if (!out) return 1;
    const long at = static_cast<long>(dbfile::counts_offset(variant, config::VERSION_TEXT));
    if (std::fseek(out, at, SEEK_SET) != 0) return 1;
    if (dbfile::write_counts(out, variant, disks, subdirs, files)) return 1;
    return std::fseek(out, 0, SEEK_END) != 0 ? 1 : 0;
}

int commit_output(OutputDatabase& output) {
    if (platform::finish_replacement(output.file) != 0) return 1;
    return platform::commit_replacement(output.file);
}

}  // namespace utilities
