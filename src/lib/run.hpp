#pragma once
#include "shell/backend.hpp"

namespace norvix {

// The program's start: state, logging, handlers, the description built on a start-up thread
// with an 8 MiB stack, then the shell's event loop. Never returns; exits with the loop's status
// (101 when the description or the shell cannot be built).
[[noreturn]] void run(const shell::Runner& runner);

}  // namespace norvix
