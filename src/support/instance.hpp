#pragma once
// The one running program per data folder and a later start on the same folder: the later start
// asks the running one, over a socket in the folder, to show its dock window, then leaves.
#include <filesystem>
#include <functional>

#include "support/result.hpp"

namespace norvix::instance {

// Asks the program that holds `data_dir` to show its dock window and waits for its answer; fails
// when no program answers there (an older build, or one still starting).
Status ask_to_show(const std::filesystem::path& data_dir);

// Called once the folder is held: from now on each request of a program of this user runs
// `on_show` on a thread of its own. Anything else on the socket is answered with nothing.
Status serve(const std::filesystem::path& data_dir, std::function<void()> on_show);

}  // namespace norvix::instance
