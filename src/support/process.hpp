#pragma once
// Child processes: a bare program name found through PATH, an explicit argument list,
// never a command interpreter.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace norvix::process {

struct Command {
  std::string program;
  std::vector<std::string> args;
  // Set for this child only; replaces an inherited variable of the same name.
  std::vector<std::pair<std::string, std::string>> env;
};

struct Output {
  bool success = false;      // a normal exit with status 0
  int code = -1;             // exit status, or -1 when ended by a signal
  std::string stdout_bytes;  // raw; decode with text::utf8_lossy
  std::string stderr_bytes;
};

// Runs with standard input on the null device, collects both outputs and waits.
Result<Output> output(const Command& cmd);

// Runs sharing this program's standard streams and waits; answers whether it exited 0.
Result<bool> run(const Command& cmd);

// Starts and returns at once. The child is still reaped when it ends.
Status spawn(const Command& cmd);

// A search path with `ours` put just before the first system folder (/usr/bin and its kin): our
// stand-ins then win over the system's programs of the same name, while folders listed ahead of
// the system ones (the user's own, a test's fakes) keep their place in front. Any other place of
// one of `ours` in `inherited` is dropped. An empty `inherited` reads as the system's default.
std::string search_path_with(const std::vector<std::string>& ours, std::string_view inherited);

// Puts the platform programs shipped beside this executable (its ../platform-bin and
// ../platform-scripts) on this process's PATH, which every child inherits and which
// finds the programs it starts. Call once at start, before any thread.
void use_platform_programs();

// The same, with `input` fed to the child's standard input (then closed) from another thread:
// for data too big to travel in the environment or the arguments.
Status spawn_with_input(const Command& cmd, std::string input);

}  // namespace norvix::process
