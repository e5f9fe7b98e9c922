// disklore: the interactive cataloguer.
#include <cstdio>

#include "cataloguer/startup.h"
#include "platform/terminal.h"
#include "platform/tty_terminal.h"

int main(int argc, char** argv) {
    platform::TtyTerminal tty;
    if (!tty.ok()) {
        std::fprintf(stderr, "disklore: standard input and output must be a terminal\n");
        return 1;
    }
    platform::set_terminal(&tty);
    return cataloguer::run_disklore(argc, argv);
}
