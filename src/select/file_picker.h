// The file picker behind Tab in the file-name prompts: the subdirectories and then the
// matching files of the directory the prompt names, in columns 15 cells wide. The cursor keys
// move a highlight over them; Space or Enter steps into a directory or picks a file, whose
// full name then replaces the prompt's text.
#pragma once

#include <string>
#include <string_view>

namespace selection {

// What the picker lists for a name being edited: `pattern` is its drive, directory and
// extension with "*" as the name ("C:\UTIL\DKLPRINT.DEF" gives "C:\UTIL\*.DEF"); `search` is
// the same drive and directory with "*.*". Missing parts stay missing, so a name without a
// directory lists the current directory.
struct PickerSpec {
    std::string pattern;
    std::string search;
};
PickerSpec picker_spec(std::string_view name);

// The pattern after Space or Enter on the directory `dir_name` of the listing of `pattern`:
// the same "*" name and extension in that subdirectory, or for ".." in the directory above.
// A relative directory with nothing left to go up through becomes the current directory as an
// absolute path (the root for a drive letter, whose sources have no current directory).
std::string enter_directory(std::string_view pattern, std::string_view dir_name);

// Takes over the screen with the listing for the name in `buffer` (at most `capacity`
// characters). Returns 0 with the chosen file's full name in `buffer`; 1 with the buffer
// unchanged after Esc (console::edit_escaped set) or when the lists did not fit in memory
// ("Out of memory in selwin"). The last page stays on the screen for the caller to replace.
int selwin(std::string& buffer, int capacity);

}  // namespace selection
