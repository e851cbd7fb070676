// placeholder
#pragma once
#include <optional>
#include <string>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

struct UpdateInfo {
  std::string current_version;
  std::string latest_version;
  bool has_update = false;
  std::string release_notes;
  std::optional<std::string> download_url;
  std::optional<std::string> asset_name;
  std::optional<std::string> published_at;
  std::string page_url;
  bool auto_update_enabled = false;
};
NORVIX_RECORD(UpdateInfo, current_version, latest_version, has_update, release_notes, download_url, asset_name,
              published_at, page_url, auto_update_enabled)

struct UpdaterService {
  static Result<UpdateInfo> check_for_update();
  static Result<std::string> download_update_silent(const std::string& url);
  static Result<std::string> download_and_launch_installer(const std::string& url);
  static bool apply_pending_update();
};

}  // namespace norvix
