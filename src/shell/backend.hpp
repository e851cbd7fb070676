#pragma once
// A backend builds the shell from the description and the core's handlers, creates the
// description's windows, runs `setup`, and runs the event loop until App::exit.
#include <functional>
#include <memory>

#include "shell/description.hpp"
#include "shell/shell.hpp"

namespace norvix::shell {

// Answers the exit status. A failure to build the shell is returned as an error text.
using Runner = std::function<Result<int>(const AppDescription&, Handlers)>;

}  // namespace norvix::shell
