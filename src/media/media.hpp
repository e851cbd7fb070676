// placeholder
#pragma once
#include <cstdint>
#include <string>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

struct MediaTrackInfo {
  std::string title;
  std::string artist;
  bool is_playing = false;
  uint32_t progress_percent = 0;
};
NORVIX_RECORD(MediaTrackInfo, title, artist, is_playing, progress_percent)

struct MediaService {
  static MediaTrackInfo get_current_track();
  static Status send_media_key(const std::string& command);
};

}  // namespace norvix
