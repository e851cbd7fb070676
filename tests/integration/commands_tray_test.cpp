// Start-up, the status-bar menu and close requests, through the runner.
#include <gtest/gtest.h>

#include "commands_runner_client.hpp"

namespace norvix::testing {
namespace {

namespace fs = std::filesystem;

// Two runners share one home: the first saves a new bar position, and the second has to place the
// dock from the file the first left behind. The inner blocks end the first runner before the
// second starts.
TEST(CommandsStartup, SetupPlacesTheDockAndMakesItClickThrough) {
  TempHome home;
  {
    CommandRunner runner;
    const Json s = runner.state();
    EXPECT_TRUE(s["ignore_cursor_state"].get<bool>());
    const Json main = s["windows"]["main"];
    // The whole record is compared, so an added or missing key fails too. The dock is centred,
    // (1920 - 1360) / 2 = 280, and ends 4 above the bottom of a 1080-high display: 1080 - 480 - 4
    // = 596.
    EXPECT_EQ(main, (Json{{"exists", true},
                          {"visible", true},
                          {"minimized", false},
                          {"focused", false},
                          {"x", 280},
                          {"y", 596},
                          {"width", 1360},
                          {"height", 480},
                          {"ignore_cursor", true},
                          {"all_workspaces", true}}));
    EXPECT_FALSE(s["windows"]["settings"]["visible"].get<bool>());
    EXPECT_FALSE(s["windows"]["clipboard-library"]["visible"].get<bool>());
    // Both data files exist after the first start.
    EXPECT_TRUE(fs::exists(home.data_dir() / "config.json"));
    EXPECT_TRUE(fs::exists(home.data_dir() / "clipboard_library.json"));
    // The loaded record is edited and sent back whole, because save_config refuses a record that
    // lacks a required key.
    Json config = runner.quiet_call("load_config")["reply"];
    config["bar_position"] = "top";
    runner.call("save_config", {{"config", config}});
    EXPECT_EQ(runner.wait_exit(), 0);
  }
  {
    CommandRunner runner;
    // A dock at the top sits 6 below the edge, so 6 instead of 596 shows that start-up read
    // bar_position from disk.
    EXPECT_EQ(runner.window("main")["y"], 6);
    EXPECT_EQ(runner.wait_exit(), 0);
  }
}

// Placement, click-through and the library file are start-up work: without it the dock stays at x
// 0 and takes the mouse.
TEST(CommandsStartup, WithoutSetupNothingIsTouched) {
  TempHome home;
  CommandRunner runner({"--no-setup"});
  const Json s = runner.state();
  EXPECT_FALSE(s["ignore_cursor_state"].get<bool>());
  EXPECT_EQ(s["windows"]["main"]["x"], 0);
  EXPECT_FALSE(s["windows"]["main"]["ignore_cursor"].get<bool>());
  EXPECT_FALSE(fs::exists(home.data_dir() / "clipboard_library.json"));
  // rfind(text, 0) can match at position 0 alone, so this is a prefix test; the rest of the error
  // text is left free.
  EXPECT_EQ(runner.send(Json{{"tray", "show"}}).last["error"].get<std::string>().rfind("runner: ", 0), 0u);
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsStartup, AFailedStatusBarIconEndsTheProgram) {
  TempHome home;
  // The failure is set in a file given at launch because the icon is made during start-up; a
  // runner.desktop call would come after it.
  write_file(home.tmp() / "desktop.json", R"({"fail":["tray"]})");
  CommandRunner runner({"--desktop", (home.tmp() / "desktop.json").string()});
  EXPECT_EQ(runner.wait_exit(), 101);
}

TEST(CommandsTray, ShowTogglesTheDock) {
  TempHome home;
  CommandRunner runner;
  struct Step {
    Json fail;
    bool visible_after;
    bool focused_after;
  };
  // The rows run in order on one runner, so each starts from the visibility the row before left:
  // visible at first, hidden after row 0, visible again from row 1 on.
  const std::vector<Step> steps = {
      {Json::array(), false, false},  // visible: hidden
      {Json::array(), true, true},    // hidden: shown and focused
      {{"is_visible"}, true, true},   // visibility unreadable: nothing happens
      {{"hide"}, true, true},         // a failed hide is ignored
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    runner.desktop({{"fail", steps[i].fail}});
    const Answer a = runner.send(Json{{"tray", "show"}});
    EXPECT_TRUE(a.events.empty());
    EXPECT_EQ(a.last, (Json{{"done", true}}));
    const Json main = runner.window("main");
    EXPECT_EQ(main["visible"].get<bool>(), steps[i].visible_after) << i;
    EXPECT_EQ(main["focused"].get<bool>(), steps[i].focused_after) << i;
  }
  // An unknown item id is answered like a known one, not with an error.
  EXPECT_EQ(runner.send(Json{{"tray", "no-such-item"}}).last, (Json{{"done", true}}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsTray, QuickPasteOpensTheDockAndTellsEveryWindow) {
  TempHome home;
  CommandRunner runner;
  // Minimised first, so that the check below covers restoring the dock and not just focusing it.
  runner.send(Json{{"minimize", "main"}});
  Answer a = runner.send(Json{{"tray", "quick-paste"}});
  EXPECT_EQ(a.event_names(), (std::vector<std::string>{"global-hotkey@main", "global-hotkey@settings",
                                                       "global-hotkey@clipboard-library"}));
  EXPECT_EQ(a.events[0]["payload"], "quick-paste");
  EXPECT_EQ(a.last, (Json{{"done", true}}));
  const Json main = runner.window("main");
  EXPECT_TRUE(main["visible"].get<bool>() && !main["minimized"].get<bool>() && main["focused"].get<bool>());

  // A dock window the window manager closed is made again, as at start, and its page is told once
  // it listens (here, where no page loads, at once).
  runner.send(Json{{"close", "main"}});
  a = runner.send(Json{{"tray", "quick-paste"}});
  // Order and count are both pinned: with the dock made anew, the other two windows come first and
  // the dock gets the event twice.
  EXPECT_EQ(a.event_names(), (std::vector<std::string>{"global-hotkey@settings", "global-hotkey@clipboard-library",
                                                       "global-hotkey@main", "global-hotkey@main"}));
  const Json made = runner.window("main");
  EXPECT_TRUE(made["exists"].get<bool>() && made["visible"].get<bool>() && made["ignore_cursor"].get<bool>() &&
              made["all_workspaces"].get<bool>());
  // "Exibir / Ocultar Dock" makes it again the same way.
  runner.send(Json{{"close", "main"}});
  // The dock was closed again because this item would hide a visible dock; starting from a missing
  // one, it has to end up visible.
  runner.send(Json{{"tray", "show"}});
  EXPECT_TRUE(runner.window("main")["visible"].get<bool>());
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsTray, OpeningItemsRunTheirTasks) {
  TempHome home;
  CommandRunner runner;
  // The item id is also the label of the window it opens, so one string serves both the request
  // and the lookup.
  const std::vector<std::pair<std::string, std::string>> cases = {{"settings", "settings-opened"},
                                                                  {"clipboard-library", "clipboard-library-opened"}};
  for (const auto& [id, event] : cases) {
    const Answer a = runner.send(Json{{"tray", id}});
    EXPECT_EQ(a.event_names(),
              (std::vector<std::string>{event + "@main", event + "@settings", event + "@clipboard-library"}));
    EXPECT_EQ(a.last, (Json{{"done", true}}));
    EXPECT_TRUE(runner.window(id)["visible"].get<bool>()) << id;
  }
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsTray, CloseRequestsHideTheAuxiliaryWindowsOnly) {
  TempHome home;
  CommandRunner runner;
  // Settings is opened so that its close request has something to hide. The library window has
  // been hidden since start-up, so for it the check that it still exists is the one that counts.
  runner.call("open_settings_window");
  for (const char* label : {"settings", "clipboard-library"}) {
    EXPECT_EQ(runner.send(Json{{"close", label}}).last, (Json{{"done", true}}));
    const Json w = runner.window(label);
    EXPECT_TRUE(w["exists"].get<bool>()) << label;
    EXPECT_FALSE(w["visible"].get<bool>()) << label;
  }
  // The dock is not kept like the other two: the request destroys it, yet the runner goes on
  // answering and ends with 0.
  runner.send(Json{{"close", "main"}});
  EXPECT_FALSE(runner.window("main")["exists"].get<bool>());
  EXPECT_EQ(runner.wait_exit(), 0);
}

}  // namespace
}  // namespace norvix::testing
