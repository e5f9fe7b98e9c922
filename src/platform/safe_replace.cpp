#include "platform/safe_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ReplacementFile::~ReplacementFile() {
    abandon_replacement(*this);
}

int begin_replacement(ReplacementFile& file, const std::string& target) {
    abandon_replacement(file);
    file.target = target;
    for (int n = 0; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".$%02d", n);
        file.temp_name = target + suffix;
        errno = 0;
        file.stream = std::fopen(file.temp_name.c_str(), "wbx");
        if (file.stream) {
            std::setvbuf(file.stream, nullptr, _IOFBF, REPLACEMENT_BUFFER_BYTES);
            return 0;
        }
        if (errno != EEXIST) break;
    }
    file.temp_name.clear();
    return 1;
}

int finish_replacement(ReplacementFile& file) {
    if (!file.stream) return 1;
    bool failed = std::fflush(file.stream) != 0;
    failed = fsync(fileno(file.stream)) != 0 || failed;
    // The new file takes the old one's permissions, as rewriting it in place would have.
    struct stat old_file;
    if (!failed && stat(file.target.c_str(), &old_file) == 0)
        fchmod(fileno(file.stream), old_file.st_mode & 07777);
    failed = std::fclose(file.stream) != 0 || failed;
    file.stream = nullptr;
    if (failed) abandon_replacement(file);
    return failed ? 1 : 0;
}

int commit_replacement(ReplacementFile& file) {
    if (file.stream || file.temp_name.empty()) return 1;
    if (std::rename(file.temp_name.c_str(), file.target.c_str()) != 0) {
        abandon_replacement(file);
        return 1;
    }
    file.temp_name.clear();
    return 0;
}

void abandon_replacement(ReplacementFile& file) {
    if (file.stream) {
        std::fclose(file.stream);
        file.stream = nullptr;
    }
    if (!file.temp_name.empty()) {
        std::remove(file.temp_name.c_str());
        file.temp_name.clear();
    }
}

}  // namespace platform
