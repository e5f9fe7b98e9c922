/*
 * Picks a shell family from the program's base name and changes the one environment variable that
 * family reads, so that the return hint appears above the prompt. The change is made in this
 * process's own environment, so it has to come before the shell is started, and a second call
 * would add the hint again.
 */
#include "cataloguer/shell_prompt.h"

#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/process.h"

namespace cataloguer {

ShellKind shell_kind(std::string_view program) {
    const size_t slash = program.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
    if (name == "bash") return ShellKind::BASH;
    if (name == "zsh") return ShellKind::ZSH;
    for (std::string_view posix : {"sh", "dash", "ash", "ksh", "ksh93", "mksh", "pdksh", "oksh",
                                   "posh", "yash", "busybox"})
        if (name == posix) return ShellKind::POSIX;
    return ShellKind::OTHER;
}

void set_shell_prompt(std::string_view program) {
    const std::string hint(RETURN_HINT);
    switch (shell_kind(program)) {
        case ShellKind::POSIX:
            // A real line break: these shells expand no backslash escapes in PS1.
            platform::set_env("PS1", hint + "\n" + platform::get_env("PS1").value_or("$ "));
            break;
        case ShellKind::ZSH:
            platform::set_env("PS1", hint + "\n" + platform::get_env("PS1").value_or("%m%# "));
            break;
        case ShellKind::BASH: {
            const std::optional<std::string> old = platform::get_env("PROMPT_COMMAND");
            // The hint stands in single quotes, so it must not contain an apostrophe. An earlier
            // command such as "history -a" follows after "; " and still runs.
            platform::set_env("PROMPT_COMMAND",
                              "printf '%s\\n' '" + hint + "'" + (old ? "; " + *old : ""));
            break;
        }
        case ShellKind::OTHER:
            break;
    }
}

}  // namespace cataloguer
