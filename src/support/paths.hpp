#pragma once
// Where the program keeps its files.
#include <filesystem>
#include <optional>
#include <string>

#include "support/result.hpp"

namespace norvix::paths {

// HOME when it is set and valid UTF-8.
std::optional<std::string> home();

// The data folder: ~/Library/Application Support/norvix-dock, or ./norvix-dock without a usable HOME.
std::filesystem::path data_dir();

// Creates the data folder (0700) with every missing parent; the error is the OS text.
Result<std::filesystem::path> ensure_data_dir();

// One dock per data folder: an exclusive lock on "norvix-dock.lock" in it, held until the process
// ends (the kernel drops it then, also after a kill, so no stale lock outlives its holder; child
// processes do not inherit it). True when this process now holds it, false when another does;
// the error is the OS text when the lock cannot be tried.
Result<bool> hold_data_dir();

// The system temporary folder: TMPDIR when set, else /tmp; asked anew on every call.
std::filesystem::path temp_dir();

}  // namespace norvix::paths
