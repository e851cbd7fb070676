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

// The system temporary folder: TMPDIR when set, else /tmp; asked anew on every call.
std::filesystem::path temp_dir();

}  // namespace norvix::paths
