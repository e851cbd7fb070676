#pragma once
#include "shell/backend.hpp"

namespace norvix {

// The program's start: the data folder's lock, state, logging, handlers, the description built on
// a start-up thread with an 8 MiB stack, then the shell's event loop. Never returns; exits with the
// loop's status (101 when the description or the shell cannot be built; 0 at once, after one line
// on standard error, when another process holds the data folder).
[[noreturn]] void run(const shell::Runner& runner);

}  // namespace norvix
