// The cataloguer from the command line, for scripts and cron jobs: index disks, find files,
// export the catalogue and list its volumes without the terminal. Each command runs the same
// indexing, selection, listing and saving code as the menus.
//
//   disklore --index SOURCE... [--config FILE] [--database FILE]
//   disklore --find PATTERN... [--database FILE] [--config FILE]
//   disklore --export [--separator C] [--quote] [--database FILE] [--config FILE]
//   disklore --volumes [--database FILE] [--config FILE]
//   disklore --help
#pragma once

namespace cataloguer {

// True when the command line asks for one of the commands above.
bool is_batch_command(int argc, char** argv);

// Runs it; the exit status: 0 done, 1 some part failed or showed a message (each goes to
// standard error after the name of its source or database; for --find, also when nothing
// matched), 2 bad usage.
int run_batch(int argc, char** argv);

}  // namespace cataloguer
