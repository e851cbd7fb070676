#pragma once
// The current track of Spotify or Music, and the three media keys, through osascript.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

struct MediaTrackInfo {
  std::string title;
  std::string artist;
  bool is_playing = false;
  uint32_t progress_percent = 0;
  bool operator==(const MediaTrackInfo&) const = default;
};
NORVIX_RECORD(MediaTrackInfo, title, artist, is_playing, progress_percent)

struct MediaService {
  // Never fails: without a playing or paused player it answers the placeholder.
  static MediaTrackInfo get_current_track();
  // "play_pause", "next" or "prev"; any other word fails before anything starts.
  static Status send_media_key(const std::string& command);

  static MediaTrackInfo placeholder();
  // Reads the track script's output ("title|artist|true"); the placeholder when it holds no track.
  static MediaTrackInfo parse_track(std::string_view output);
  // The player command for a media word, when the word is one of the three.
  static std::optional<std::string_view> player_command(std::string_view word);
};

}  // namespace norvix
