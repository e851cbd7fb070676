// placeholder
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

struct ClipItem {
  std::string id;
  std::string content;
  std::string clip_type;
  bool pinned = false;
  std::string timestamp;
  std::optional<bool> is_sensitive;
  std::optional<std::string> image_preview;
  std::optional<std::string> windows_path;
  std::optional<std::string> wsl_path;
  std::optional<std::string> dimensions;
  std::optional<std::string> ocr_text;
  std::optional<std::string> shortcut;
  std::optional<std::string> collection_id;
  bool operator==(const ClipItem&) const = default;
};
NORVIX_RECORD(ClipItem, id, content, clip_type, pinned, timestamp, is_sensitive, image_preview, windows_path, wsl_path,
              dimensions, ocr_text, shortcut, collection_id)

struct ClipCollection {
  std::string id;
  std::string name;
  std::string color;
  bool operator==(const ClipCollection&) const = default;
};
NORVIX_RECORD(ClipCollection, id, name, color)

struct ClipboardLibraryData {
  std::vector<ClipItem> clips;
  std::vector<ClipCollection> collections;
  bool operator==(const ClipboardLibraryData&) const = default;
  static ClipboardLibraryData default_library();
};
NORVIX_RECORD(ClipboardLibraryData, clips, collections)

struct ClipboardImageResult {
  std::string windows_path;
  std::string wsl_path;
  std::string data_url;
  std::string dimensions;
};
NORVIX_RECORD(ClipboardImageResult, windows_path, wsl_path, data_url, dimensions)

struct ClipboardService {
  static ClipboardLibraryData load();
  static Status save(const ClipboardLibraryData& data);
  static Status paste_text_into_active_app(const std::string& text);
  static std::string normalize_windows_path(std::string_view path);
  static Result<std::string> extract_image_ocr(const std::string& path);
};

}  // namespace norvix
