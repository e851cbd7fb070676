// placeholder
#pragma once
#include <string>

#include "clipboard/clipboard.hpp"
#include "support/result.hpp"

namespace norvix {

Status copy_image_file_to_clipboard(const std::string& windows_path);
Result<ClipboardImageResult> save_clipboard_image_for_wsl();

}  // namespace norvix
