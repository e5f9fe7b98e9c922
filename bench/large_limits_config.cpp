// Writes a configuration file whose size limits are those of a full standard catalogue (16384
// files, subdirectories and disks) or the given limit (an extended catalogue), other settings
// at their defaults: the batch benchmark catalogues more disks than the default limits hold.
//   large_limits_config FILE [LIMIT]
#include <cstdio>
#include <cstdlib>

#include "config/program.h"
#include "config/settings.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "setup/config_file.h"

namespace {

// Enter at the name prompt, which shows the name already given.
class EnterTerminal final : public platform::Terminal {
public:
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int timeout_ms) override { return timeout_ms >= 0 ? platform::READ_TIMEOUT : '\r'; }
    platform::TermSize size() const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: large_limits_config FILE [LIMIT]\n", stderr);
        return 2;
    }
    const uint32_t limit =
        argc == 3 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 16384;
    EnterTerminal terminal;
    platform::set_terminal(&terminal);
    config::set_default_settings(platform::free_memory());
    config::settings.max_files_setting = limit;
    config::settings.max_subdirs_setting = limit;
    config::settings.max_disks_setting = limit;
    config::program.config_name = argv[1];
    return setup::save_config();
}
