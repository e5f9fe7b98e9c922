// The colour selection screen ("Set Colors"): the five entries of the colour table (normal
// text, highlights, status info, selector bar, border) with their style, foreground and
// background, cycled with + and - and shown in their own colours as they change.
#pragma once

namespace setup {

// Runs the screen until Enter or Esc; the changed colours stay in `settings` (they are saved
// with the configuration file). Leaves the screen cleared for the menu to redraw.
void colour_selection();

}  // namespace setup
