// The comment editor: steps through the current subset of files and gives each a comment and
// a category with a few keys, keeping a copy buffer of the last ones added.
#pragma once

namespace comments {

enum AddcomMode : int {
    ADDCOM_MENU = 0,    // from the menu: the selection and sort prompts come first
    ADDCOM_INDEXED = 1  // after indexing: the selection list holds the new disk's records
};

// Runs the editor until F10 or the end of the list. Changes go into the catalog at once.
void addcom(int mode);

}  // namespace comments
