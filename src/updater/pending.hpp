#pragma once
// Shared by the download and apply roads: the one lock over the pending slot and the setup
// installer, and reading a file without following a link planted at its name.
#include <filesystem>
#include <mutex>
#include <string>

#include "support/result.hpp"

namespace norvix::updater_files {

// Held by every download-and-verify (both roads) and by applying a pending update, so no
// operation renames, opens or removes bytes that another is still writing or testing.
std::mutex& slot_mutex();

// Opens a regular file for reading, refusing a symbolic link (and FIFOs, devices, folders).
// Answers the descriptor or the OS error text.
Result<int> open_regular_nofollow(const std::filesystem::path& path);

// The whole content of a regular file, never through a link.
Result<std::string> read_regular_nofollow(const std::filesystem::path& path);

// unlink(2), errors ignored: removes a link itself, never what it points to, and never a folder.
void remove_quietly(const std::filesystem::path& path);

}  // namespace norvix::updater_files
