#pragma once
// Bodies of the two image commands of the clipboard library.
#include <string>

#include "clipboard/clipboard.hpp"
#include "support/result.hpp"

namespace norvix {

// Puts the PNG file at `windows_path` (a /mnt/<drive>/ path is normalised first) on the clipboard.
Status copy_image_file_to_clipboard(const std::string& windows_path);

// Writes the clipboard's image to a new PNG in the capture folder and describes it.
Result<ClipboardImageResult> save_clipboard_image_for_wsl();

}  // namespace norvix
