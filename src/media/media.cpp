#include "media/media.hpp"

#include <vector>

#include "support/process.hpp"
#include "support/text.hpp"

namespace norvix {

namespace {

// System Events is asked first so that a player that is not running is never launched.
// A stopped player is passed over, so Music answers when Spotify runs but is stopped.
constexpr const char* kTrackScript = R"(tell application "System Events"
	set spotifyRunning to (exists process "Spotify")
	set musicRunning to (exists process "Music")
end tell
if spotifyRunning then
	tell application "Spotify"
		if player state is playing or player state is paused then
			set isPlay to (player state is playing)
			return (name of current track) & "|" & (artist of current track) & "|" & isPlay
		end if
	end tell
end if
if musicRunning then
	tell application "Music"
		if player state is playing or player state is paused then
			set isPlay to (player state is playing)
			return (name of current track) & "|" & (artist of current track) & "|" & isPlay
		end if
	end tell
end if
return "")";

struct KeyEntry {
  std::string_view word;
  std::string_view player_command;
};
constexpr KeyEntry kKeys[] = {
    {"play_pause", "playpause"},
    {"next", "next track"},
    {"prev", "previous track"},
};

// The player command is the only variable text, and it comes from the table above.
std::string key_script(std::string_view command) {
  const std::string cmd(command);
  return "tell application \"System Events\"\n"
         "\tset spotifyRunning to (exists process \"Spotify\")\n"
         "\tset musicRunning to (exists process \"Music\")\n"
         "end tell\n"
         "if spotifyRunning then\n"
         "\ttell application \"Spotify\" to " +
         cmd +
         "\n"
         "else if musicRunning then\n"
         "\ttell application \"Music\" to " +
         cmd +
         "\n"
         "end if";
}

}  // namespace

MediaTrackInfo MediaService::placeholder() {
  return {"Nenhuma mídia ativa", "Spotify / YouTube", false, 0};
}

std::optional<std::string_view> MediaService::player_command(std::string_view word) {
  for (const auto& k : kKeys) {
    if (k.word == word) return k.player_command;
  }
  return std::nullopt;
}

MediaTrackInfo MediaService::parse_track(std::string_view output) {
  const std::string_view trimmed = text::trim(output);
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t bar = trimmed.find('|', start);
    if (bar == std::string_view::npos) {
      fields.push_back(trimmed.substr(start));
      break;
    }
    fields.push_back(trimmed.substr(start, bar - start));
    start = bar + 1;
  }
  if (fields.size() < 3 || fields[0].empty()) return placeholder();
  return {std::string(fields[0]), std::string(fields[1]), fields[2] == "true", 50};
}

MediaTrackInfo MediaService::get_current_track() {
  const auto result = process::output({"osascript", {"-e", kTrackScript}, {}, process::kScriptTimeLimit});
  if (!result || !result->success) return placeholder();
  return parse_track(text::utf8_lossy(result->stdout_bytes));
}

Status MediaService::send_media_key(const std::string& command) {
  const auto player = player_command(command);
  if (!player) return err("Comando de mídia desconhecido");
  // The key is best effort: a missing osascript or a failing script changes nothing for the caller.
  (void)process::run({"osascript", {"-e", key_script(*player)}, {}, process::kScriptTimeLimit});
  return {};
}

}  // namespace norvix
