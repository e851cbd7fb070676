#pragma once
// Child processes: a bare program name found through PATH, an explicit argument list,
// never a command interpreter.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace norvix::process {

// How long a child that is waited for may run; kNoTimeLimit only for what waits on the user (a
// file chooser).
inline constexpr std::chrono::milliseconds kNoTimeLimit{0};
// The default covers the clipboard's scripts and tools, a paste of megabytes and text recognition.
inline constexpr std::chrono::milliseconds kDefaultTimeLimit{std::chrono::seconds(60)};
// A desktop program that answers at once when all is well: the window list, the media track, a
// focus, a close, a media key, a paste (the script pauses a fraction of a second), `open`. Past it
// the program hangs on a stuck desktop tool, and ending it keeps the commands behind it moving.
inline constexpr std::chrono::milliseconds kScriptTimeLimit{std::chrono::seconds(10)};
// Added to the limit a program keeps itself (curl's --max-time), which should end it first.
inline constexpr std::chrono::milliseconds kOwnLimitGrace{std::chrono::seconds(15)};
// How long the programs of a child's group have, once asked to end (SIGTERM), before they are
// killed: time to close their windows and files.
inline constexpr std::chrono::milliseconds kEndGrace{500};

// The failure of a child asked for once the program is on its way out.
inline constexpr std::string_view kClosingMessage = "o Norvix Dock está sendo encerrado";

struct Command {
  std::string program;
  std::vector<std::string> args;
  // Set for this child only; replaces an inherited variable of the same name.
  std::vector<std::pair<std::string, std::string>> env;
  // output() and run() end a child still running after this (with everything it started) and
  // fail with timed_out_message(). Not used by the spawn functions, which do not wait.
  std::chrono::milliseconds time_limit = kDefaultTimeLimit;
};

// The failure of a child ended for running past its time limit.
std::string timed_out_message(const Command& cmd);

struct Output {
  bool success = false;      // a normal exit with status 0
  int code = -1;             // exit status, or -1 when ended by a signal
  std::string stdout_bytes;  // raw; decode with text::utf8_lossy
  std::string stderr_bytes;
};

// Each child that is waited for runs in a process group of its own, so that one ended for its
// time limit takes the programs it started with it: the group is asked to end (SIGTERM), given
// kEndGrace, then killed, and a Warn record names the program and its limit.

// Runs, collects both outputs and waits. `input` goes to its standard input (none: the null
// device). Reading stops when the child ends, so a program it started that kept its streams
// cannot hold the caller.
Result<Output> output(const Command& cmd, std::string_view input = {});

// Runs as output() does and answers whether it exited 0; otherwise the error is `failed`
// followed by why: the reason it could not run, or failure_message().
Status run_checked(const Command& cmd, std::string_view failed, std::string_view input = {});

// Runs sharing this program's standard streams and waits; answers whether it exited 0.
Result<bool> run(const Command& cmd);

// Starts and returns at once, in a session of its own: what the user opened lives on, whatever
// becomes of the dock's children. The child is still reaped when it ends.
Status spawn(const Command& cmd);

// For the ways out of the program: every child output() and run() still wait for is asked to end
// with the programs of its group, given kEndGrace (at most until `deadline`), then killed; from
// now on they start nothing more (kClosingMessage).
void end_waited_children(std::chrono::steady_clock::time_point deadline);
// Lets waited children start again after end_waited_children(): for tests that go on after a
// way out of the program.
void reopen();

// A search path with `ours` put just before the first system folder (/usr/bin and its kin): our
// stand-ins then win over the system's programs of the same name, while folders listed ahead of
// the system ones (the user's own, a test's fakes) keep their place in front. Any other place of
// one of `ours` in `inherited` is dropped. An empty `inherited` reads as the system's default.
std::string search_path_with(const std::vector<std::string>& ours, std::string_view inherited);

// Puts the platform programs shipped beside this executable (its ../platform-bin and
// ../platform-scripts) on this process's PATH, which every child inherits and which
// finds the programs it starts. Call once at start, before any thread.
void use_platform_programs();

// What a child that did not succeed had to say: the last line it wrote on standard error, else
// its exit status.
std::string failure_message(const Command& cmd, const Output& out);

}  // namespace norvix::process
