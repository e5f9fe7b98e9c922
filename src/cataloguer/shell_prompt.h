// The line "Push to DOS" puts above the started shell's prompt, given to the shell in the
// variable and syntax it reads: PROMPT for a DOS-like command processor, PS1 for POSIX shells
// and zsh, and for bash a PROMPT_COMMAND (its rc files set PS1 afresh, but seldom that).
#pragma once

#include <string_view>

namespace cataloguer {

// What the prompt says; Linux shells want the command in lower case.
inline constexpr std::string_view RETURN_HINT = "type exit to return to Disklore";

enum class ShellKind { POSIX, BASH, ZSH, OTHER };

// By the base name of the program.
ShellKind shell_kind(std::string_view program);

// Sets the hint in the environment the shell `program` will inherit, keeping what the
// variable held before after it.
void set_shell_prompt(std::string_view program);

}  // namespace cataloguer
