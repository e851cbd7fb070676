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
    Json payload = saved.events[0]["payload"];
    if (std::string(c.command) == "save_config") {
      EXPECT_EQ(payload, expected_config);
    } else {
      EXPECT_EQ(payload["clips"][0]["content"], "olá");
      // The library's event also says which save it was and which window made it.
      EXPECT_EQ(payload["saved_by"], "settings");
      EXPECT_TRUE(payload["revision"].is_number_unsigned());
      EXPECT_EQ(payload["merged"], false);
      payload.erase("saved_by");
      payload.erase("revision");
      payload.erase("merged");
    }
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

Json library_of(const std::vector<std::string>& ids, size_t picture_bytes = 0) {
  Json clips = Json::array();
  for (const auto& id : ids) {
    Json clip = {{"id", id}, {"content", id}, {"clip_type", "text"}, {"pinned", false}, {"timestamp", "10:00"}};
    if (picture_bytes > 0) clip["image_preview"] = "data:image/png;base64," + std::string(picture_bytes, 'A');
    clips.push_back(std::move(clip));
  }
  return {{"clips", clips}, {"collections", Json::array()}};
}

std::vector<std::string> ids_in(const Json& library) {
  std::vector<std::string> out;
  for (const auto& clip : library["clips"]) out.push_back(clip["id"].get<std::string>());
  return out;
}

// Each window saves its whole copy: a copy older than another window's save is merged into the
// newest library, so the edits of both windows reach the file without a reload or a retry.
TEST(CommandsStore, TwoWindowsEditingOneLibraryKeepBothEdits) {
  TempHome home;
  CommandRunner runner;
  const fs::path file = home.data_dir() / "clipboard_library.json";
  // Screenshots make the library big, and its saves slow enough for the copies to drift.
  constexpr size_t kPicture = size_t{2} << 20;
  ASSERT_EQ(runner.call("save_clipboard_library", {{"data", library_of({"a", "b"}, kPicture)}}).last,
            (Json{{"reply", nullptr}}));
  const Json dock = runner.call("load_clipboard_library", Json::object(), "main").last["reply"];
  const Json window = runner.call("load_clipboard_library", Json::object(), "clipboard-library").last["reply"];
  const auto loaded = dock["revision"].get<uint64_t>();
  EXPECT_EQ(window["revision"], loaded);

  // The library window removes "a"; then the dock, from its older copy, adds "c".
  const Answer first = runner.call("save_clipboard_library",
                                   {{"data", library_of({"b"}, kPicture)}, {"revision", loaded}}, "clipboard-library");
  EXPECT_EQ(first.last, (Json{{"reply", nullptr}}));
  EXPECT_EQ(first.event_names(), kToEveryWindow("clipboard-library-updated"));
  EXPECT_EQ(first.events[0]["payload"]["revision"], loaded + 1);
  EXPECT_EQ(first.events[0]["payload"]["saved_by"], "clipboard-library");
  EXPECT_EQ(first.events[0]["payload"]["merged"], false);
  // Its next save, before it heard of the first, holds the first edit: nothing comes back.
  EXPECT_EQ(runner
                .call("save_clipboard_library", {{"data", library_of({"b"}, kPicture)}, {"revision", loaded}},
                      "clipboard-library")
                .last,
            (Json{{"reply", nullptr}}));
  EXPECT_EQ(ids_in(Json::parse(read_file(file))), (std::vector<std::string>{"b"}));

  const Answer stale = runner.call("save_clipboard_library",
                                   {{"data", library_of({"c", "a", "b"}, kPicture)}, {"revision", loaded}}, "main");
  EXPECT_EQ(stale.last, (Json{{"reply", nullptr}}));
  ASSERT_EQ(stale.event_names(), kToEveryWindow("clipboard-library-updated"));
  const Json merged = stale.events[0]["payload"];
  EXPECT_EQ(merged["merged"], true);
  EXPECT_EQ(merged["saved_by"], "main");
  EXPECT_EQ(merged["revision"], loaded + 3);
  EXPECT_EQ(ids_in(merged), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(ids_in(Json::parse(read_file(file))), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

// With the limit lowered: a file the dock cannot read is set aside, never saved over; a library
// that would outgrow the limit is refused before anything is written or announced.
TEST(CommandsStore, TheLibraryNeverOutgrowsWhatTheDockReadsBack) {
  TempHome home;
  ScopedEnv lowered("NORVIX_MAX_DATA_FILE_BYTES", "4096");
  const fs::path file = home.data_dir() / "clipboard_library.json";
  fs::create_directories(home.data_dir());
  const std::string big = library_of({"a", "b"}, 3000).dump(2);
  ASSERT_GT(big.size(), 4096u);
  write_file(file, big);

  CommandRunner runner;
  const Json loaded = runner.call("load_clipboard_library").last["reply"];
  EXPECT_EQ(loaded["clips"][0]["id"], "clip-default-1");
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(home.data_dir())) {
    if (e.path().filename().string().rfind("clipboard_library.json.invalid-", 0) == 0) aside.push_back(e.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_file(aside[0]), big);
  EXPECT_EQ(ids_in(Json::parse(read_file(file))).at(0), "clip-default-1");

  // The page's first save (the clipboard read of the popover) writes a file of its own.
  const Json small = library_of({"copied"});
  EXPECT_EQ(runner.call("save_clipboard_library", {{"data", small}, {"revision", loaded["revision"]}}).last,
            (Json{{"reply", nullptr}}));
  EXPECT_EQ(ids_in(Json::parse(read_file(file))), (std::vector<std::string>{"copied"}));
  EXPECT_EQ(read_file(aside[0]), big);

  const std::string before = read_file(file);
  const Answer refused = runner.call("save_clipboard_library", {{"data", library_of({"a", "b"}, 3000)}});
  ASSERT_TRUE(refused.last.contains("error")) << refused.last.dump();
  EXPECT_EQ(refused.last["error"].get<std::string>().rfind(
                "Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com ", 0),
            0u);
  EXPECT_NE(refused.last["error"].get<std::string>().find("acima do limite de 4096 bytes"), std::string::npos);
  EXPECT_TRUE(refused.events.empty());
  EXPECT_EQ(read_file(file), before);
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
