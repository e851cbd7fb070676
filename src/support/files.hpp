#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace norvix::files {

// Replaces the file in one step: a temporary file beside it (mode), flushed to disk, then renamed.
// A crash or a full disk leaves either the old file or the new one, never half of one.
// A file the user made read-only is refused, as a write in place would be.
Status write_atomic(const std::filesystem::path& path, std::string_view content, unsigned mode = 0600);

// The whole file, or the OS error text.
Result<std::string> read_all(const std::filesystem::path& path);

// Moves an unreadable file out of the way ("<name>.invalid-<ms>") so that defaults written
// later never destroy it; answers the new path.
Result<std::filesystem::path> move_aside(const std::filesystem::path& path);

// Milliseconds since the Unix epoch (0 before it).
long long now_millis();

}  // namespace norvix::files
