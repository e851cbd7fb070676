// The media service through a fake osascript: the track reply and the three media keys.
#include <gtest/gtest.h>

#include "media/media.hpp"
#include "support/harness.hpp"

namespace norvix {
namespace {

using testing::FakeBin;
using testing::ScopedEnv;
using testing::TempDir;

// What the fake osascript prints, its exit status, and the track that should come out.
struct TrackCase {
  const char* label;
  std::string output;
  int exit_code;
  MediaTrackInfo expected;
};

// The output is trimmed as a whole and split at the bars: title, artist, then a state that must be
// exactly "true" to mean playing. In "Hello|World|Band|true" the third field is "Band", so the
// track counts as paused. Fewer than three fields, an empty title or a non-zero exit gives the
// placeholder. Progress is 50 for any parsed track.
TEST(DesktopMedia, TrackReplyParsing) {
  const MediaTrackInfo none = MediaService::placeholder();
  const std::vector<TrackCase> cases = {
      {"playing", "Song|Artist|true\n", 0, {"Song", "Artist", true, 50}},
      {"paused", "Song|Artist|false", 0, {"Song", "Artist", false, 50}},
      {"case matters", "Song|Artist|True", 0, {"Song", "Artist", false, 50}},
      {"name with a bar shifts the fields", "Hello|World|Band|true", 0, {"Hello", "World", false, 50}},
      {"extra fields ignored", "A|B|true|x|y", 0, {"A", "B", true, 50}},
      {"only the ends are trimmed", "  Song | Art |true \n", 0, {"Song ", " Art ", true, 50}},
      {"empty artist", "Song||true", 0, {"Song", "", true, 50}},
      {"empty title", "|Artist|true", 0, none},
      {"two fields", "Song|Artist", 0, none},
      {"no player", "", 0, none},
      {"blank", " \n", 0, none},
      {"script failed", "Song|Artist|true", 1, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeBin bin;
    bin.add("osascript", c.output, c.exit_code);
    EXPECT_EQ(MediaService::get_current_track(), c.expected);
    const auto calls = bin.calls("osascript");
    // A single osascript run has to cover both players.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0], "-e");
  }
}

TEST(DesktopMedia, TrackScriptAsksSpotifyThenMusicThroughSystemEvents) {
  FakeBin bin;
  bin.add("osascript", "");
  (void)MediaService::get_current_track();
  // The script text is the argument after -e; at() throws, and so fails the test, if no call was
  // recorded.
  const std::string script = bin.calls("osascript").at(0).args.at(1);
  const auto events = script.find("tell application \"System Events\"");
  const auto spotify = script.find("tell application \"Spotify\"");
  const auto music = script.find("tell application \"Music\"");
  // The npos checks come before the order checks because npos is the largest value, so a missing
  // part would otherwise pass as coming later.
  ASSERT_NE(events, std::string::npos);
  ASSERT_NE(spotify, std::string::npos);
  ASSERT_NE(music, std::string::npos);
  EXPECT_LT(events, spotify);
  EXPECT_LT(spotify, music);
  // Telling an application something can launch it, so the script first asks whether its process
  // exists.
  EXPECT_NE(script.find("exists process \"Spotify\""), std::string::npos);
  EXPECT_NE(script.find("exists process \"Music\""), std::string::npos);
  EXPECT_NE(script.find("if player state is playing or player state is paused then"), std::string::npos);
}

// A missing osascript gives no error, just the placeholder. Its progress is 0, while a parsed
// track has 50.
TEST(DesktopMedia, TrackWithoutOsascriptIsThePlaceholder) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  const auto t = MediaService::get_current_track();
  EXPECT_EQ(t, (MediaTrackInfo{"Nenhuma mídia ativa", "Spotify / YouTube", false, 0}));
  EXPECT_EQ(json::to_compact(t),
            R"({"title":"Nenhuma mídia ativa","artist":"Spotify / YouTube","is_playing":false,"progress_percent":0})");
}

// Maps each accepted word to the player command expected in the script. Both exit statuses must
// give success, so a script that fails is not reported to the caller.
TEST(DesktopMedia, KeyTable) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"play_pause", "playpause"}, {"next", "next track"}, {"prev", "previous track"}};
  for (const auto& [word, player] : table) {
    SCOPED_TRACE(word);
    for (int exit_code : {0, 1}) {
      FakeBin bin;
      bin.add("osascript", "", exit_code);
      ASSERT_TRUE(MediaService::send_media_key(word).ok());
      const auto calls = bin.calls("osascript");
      ASSERT_EQ(calls.size(), 1u);
      ASSERT_EQ(calls[0].args.size(), 2u);
      EXPECT_EQ(calls[0].args[0], "-e");
      const std::string& script = calls[0].args[1];
      // The newline in the search text ends the command, so a longer command that merely begins
      // the same way does not match.
      const auto spotify = script.find("tell application \"Spotify\" to " + player + "\n");
      const auto music = script.find("tell application \"Music\" to " + player + "\n");
      ASSERT_NE(spotify, std::string::npos) << script;
      ASSERT_NE(music, std::string::npos) << script;
      EXPECT_LT(spotify, music);
      EXPECT_NE(script.find("tell application \"System Events\""), std::string::npos);
    }
  }
}

// Words are matched exactly, with no trimming, case folding or prefixes, and the player's own
// "next track" is refused as well. The error must come before any process is started.
TEST(DesktopMedia, UnknownKeysStartNothing) {
  for (const char* word : {"PLAY_PAUSE", "next ", "pre", "", "previous", "next track", "play_pause\n"}) {
    SCOPED_TRACE(word);
    FakeBin bin;
    bin.add("osascript");
    const auto s = MediaService::send_media_key(word);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "Comando de mídia desconhecido");
    EXPECT_TRUE(bin.calls("osascript").empty());
  }
}

// Only an unknown word is an error; a known one succeeds even when the program to run cannot be
// found.
TEST(DesktopMedia, KeyWithoutOsascriptStillSucceeds) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  EXPECT_TRUE(MediaService::send_media_key("next").ok());
}

}  // namespace
}  // namespace norvix
