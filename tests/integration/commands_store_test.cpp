// The two save commands and their events, and the paste that hides the library window.
#include <gtest/gtest.h>

#include "commands_runner_client.hpp"

namespace norvix::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kToEveryWindow(const std::string& event) {
  return {event + "@main", event + "@settings", event + "@clipboard-library"};
}

TEST(CommandsStore, SavesAnnounceTheRecordToEveryWindowBeforeTheReply) {
  TempHome home;
  FakeBin bin;
  bin.add("osascript");
  CommandRunner runner;
  Json config = runner.quiet_call("load_config")["reply"];
  // What the interface sends: ten keys, two of them left out.
  config["theme"] = "neon";
  Json expected_config = config;
  expected_config["pause_in_fullscreen"] = nullptr;
  expected_config["auto_update_on_restart"] = nullptr;
  config.erase("pause_in_fullscreen");
  config.erase("auto_update_on_restart");

  const Json clip = {
      {"id", "clip-1"}, {"content", "olá"}, {"clip_type", "text"}, {"pinned", true}, {"timestamp", "10:00"}};
  const Json library = {{"clips", Json::array({clip})},
                        {"collections", Json::array({{{"id", "col-1"}, {"name", "A"}, {"color", "#fff"}}})}};

  struct Case {
    const char* command;
    const char* key;
    Json record;
    const char* event;
    const char* file;
    const char* failure;
  };
  const std::vector<Case> cases = {
      {"save_config", "config", config, "config-updated", "config.json", "Falha ao salvar arquivo de configuração: "},
      {"save_clipboard_library", "data", library, "clipboard-library-updated", "clipboard_library.json",
       "Falha ao salvar biblioteca de clipboard: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // From the settings window: the sender hears the event too.
    const Answer saved = runner.call(c.command, {{c.key, c.record}}, "settings");
    EXPECT_EQ(saved.event_names(), kToEveryWindow(c.event));
    EXPECT_EQ(saved.last, (Json{{"reply", nullptr}}));
    ASSERT_EQ(saved.events.size(), 3u);
    // The payload is the whole record as received, absent values written as null.
    const Json payload = saved.events[0]["payload"];
    if (std::string(c.command) == "save_config")
      EXPECT_EQ(payload, expected_config);
    else
      EXPECT_EQ(payload["clips"][0]["content"], "olá");
    EXPECT_EQ(Json::parse(read_file(home.data_dir() / c.file)), payload);

    // A failed write still sends the event, then replies the save's message.
    const fs::path file = home.data_dir() / c.file;
    fs::remove(file);
    fs::create_directory(file);
    const Answer failed = runner.call(c.command, {{c.key, c.record}});
    EXPECT_EQ(failed.event_names(), kToEveryWindow(c.event));
    ASSERT_TRUE(failed.last.contains("error")) << failed.last.dump();
    EXPECT_EQ(failed.last["error"].get<std::string>().rfind(c.failure, 0), 0u) << failed.last.dump();
    fs::remove(file);

    // A record that does not read is refused before anything is saved or announced.
    Json broken = c.record;
    broken.erase(broken.begin());
    const Answer refused = runner.call(c.command, {{c.key, broken}});
    EXPECT_TRUE(refused.events.empty());
    EXPECT_TRUE(refused.last.contains("error"));
    EXPECT_FALSE(fs::exists(file));
    const Answer missing = runner.call(c.command);
    EXPECT_TRUE(missing.events.empty());
    EXPECT_TRUE(missing.last.contains("error"));
  }
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsStore, WorkspacesComeFromTheSavedSettings) {
  TempHome home;
  CommandRunner runner;
  Json config = runner.quiet_call("load_config")["reply"];
  EXPECT_EQ(runner.quiet_call("get_workspaces")["reply"], config["workspaces"]);
  config["workspaces"] = Json::array(
      {{{"id", "w"}, {"name", "Só"}, {"color", "#000"}, {"pinned_apps", Json::array()}, {"widgets", Json::array()}}});
  EXPECT_EQ(runner.call("save_config", {{"config", config}}).last, (Json{{"reply", nullptr}}));
  EXPECT_EQ(runner.quiet_call("get_workspaces")["reply"], config["workspaces"]);
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsStore, PasteHidesTheLibraryWindowFirst) {
  TempHome home;
  FakeBin bin;
  bin.add("osascript");
  CommandRunner runner;
  ASSERT_EQ(runner.call("open_clipboard_library_window").last, (Json{{"reply", nullptr}}));
  ASSERT_TRUE(runner.window("clipboard-library")["visible"].get<bool>());
  // From the dock window, with an empty text: hidden, nothing pasted.
  EXPECT_EQ(runner.quiet_call("paste_into_active_app", {{"text", ""}}), (Json{{"reply", nullptr}}));
  EXPECT_FALSE(runner.window("clipboard-library")["visible"].get<bool>());
  EXPECT_TRUE(bin.calls("osascript").empty());
  // A failed hide is not the paste's business.
  runner.desktop({{"fail", {"hide"}}});
  EXPECT_EQ(runner.quiet_call("paste_into_active_app", {{"text", ""}}), (Json{{"reply", nullptr}}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsStore, AFailedPasteBringsTheLibraryWindowBackWithTheReason) {
  TempHome home;
  FakeBin bin;
  bin.add("osascript");
  CommandRunner runner;
  ASSERT_EQ(runner.call("open_clipboard_library_window").last, (Json{{"reply", nullptr}}));
  const Json failed = runner.quiet_call("paste_into_active_app", {{"text", std::string("a\0b", 3)}});
  ASSERT_TRUE(failed.contains("error")) << failed.dump();
  EXPECT_EQ(failed["error"].get<std::string>().rfind("Falha ao colar no aplicativo ativo no macOS: ", 0), 0u);
  EXPECT_TRUE(runner.window("clipboard-library")["visible"].get<bool>());
  // A hidden window stays hidden.
  ASSERT_EQ(runner.call("close_clipboard_library_window").last, (Json{{"reply", nullptr}}));
  EXPECT_TRUE(runner.quiet_call("paste_into_active_app", {{"text", std::string("a\0b", 3)}}).contains("error"));
  EXPECT_FALSE(runner.window("clipboard-library")["visible"].get<bool>());
  EXPECT_TRUE(bin.calls("osascript").empty());
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsStore, APasteWhoseScriptFailsRepliesItsMessageAndBringsTheLibraryBack) {
  TempHome home;
  FakeBin bin;
  bin.add_script("osascript", "echo 'osascript: xdotool could not send the paste keystroke' >&2\nexit 1");
  CommandRunner runner;
  ASSERT_EQ(runner.call("open_clipboard_library_window").last, (Json{{"reply", nullptr}}));
  EXPECT_EQ(runner.quiet_call("paste_into_active_app", {{"text", "olá"}}),
            (Json{{"error",
                   "Falha ao colar no aplicativo ativo no macOS: osascript: xdotool could not send the paste "
                   "keystroke"}}));
  EXPECT_TRUE(runner.window("clipboard-library")["visible"].get<bool>());
  EXPECT_EQ(bin.calls("osascript").size(), 1u);
  EXPECT_EQ(runner.wait_exit(), 0);
}

}  // namespace
}  // namespace norvix::testing
