// Window management through the runner: placement, displays, the pointer, click-through, drag,
// the auxiliary windows, and what each does when a reading or an operation fails.
#include <gtest/gtest.h>

#include "commands_runner_client.hpp"

namespace norvix::testing {
namespace {

// Builds one display for runner.desktop. The name is Json so that it can be null, and extra is
// applied last, so it can add keys such as primary, scale or work_area and would win over the
// basic ones.
Json monitor(Json name, int x, int y, int w, int h, Json extra = Json::object()) {
  Json m = {{"name", std::move(name)}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
  for (auto& [k, v] : extra.items()) m[k] = v;
  return m;
}

// Asks the runner for the window's state at each call, so the result is where the dock stands now,
// not where a command was meant to put it.
std::pair<int, int> main_xy(CommandRunner& runner) {
  const Json w = runner.window("main");
  return {w["x"].get<int>(), w["y"].get<int>()};
}

TEST(CommandsWindows, DockPlacementAndItsFallbacks) {
  TempHome home;
  const Json one = Json::array({monitor("A", 0, 0, 1920, 1080, {{"primary", true}})});
  // B is primary but second in the list, and its work area is 40 shorter than the display.
  // Choosing by index, by holding display or by primary therefore gives positions that can be told
  // apart.
  const Json two =
      Json::array({monitor("A", 0, 0, 1920, 1080),
                   monitor("B", 1920, 0, 2560, 1440, {{"work_area", {1920, 0, 2560, 1400}}, {"primary", true}})});
  // A starting place that no placement here computes: finding the dock still at 11, 22 means that
  // it was not moved.
  const Json at_11_22 = {{"x", 11}, {"y", 22}};
  struct Case {
    const char* name;
    Json desktop;
    // Without monitorIndex the display holding the dock is used, then the primary one, and with
    // neither the dock stays put. An index that names no display, such as 2 of 2, does not fall
    // back to the primary.
    Json args;
    std::pair<int, int> expected;
  };
  // The dock is centred across the work area, 6 below its top or 4 above its bottom. On B that is
  // 1920 + (2560 - 1360) / 2 = 2520 and 1400 - 480 - 4 = 916; with a work area from 25, 1030 high,
  // 25 + 6 = 31 and 25 + 1030 - 480 - 4 = 571. A dock wider than the display gives (1395 - 1400) /
  // 2 = -2.5, cut to -2 where rounding down would give -3. The 1000x300 window would land at 460,
  // 776 if its size could be read; the assumed 1360x480 gives 280, 596.
  const std::vector<Case> cases = {
      {"top", Json::object(), {{"position", "top"}}, {280, 6}},
      {"bottom", Json::object(), {{"position", "bottom"}}, {280, 596}},
      {"other texts mean bottom", Json::object(), {{"position", "Top"}}, {280, 596}},
      {"left", Json::object(), {{"position", "left"}}, {280, 596}},
      {"null", Json::object(), {{"position", nullptr}}, {280, 596}},
      {"work area top",
       {{"monitors",
         Json::array({monitor("A", 0, 0, 1920, 1080, {{"work_area", {0, 25, 1920, 1030}}, {"primary", true}})})}},
       {{"position", "top"}},
       {280, 31}},
      {"work area bottom",
       {{"monitors",
         Json::array({monitor("A", 0, 0, 1920, 1080, {{"work_area", {0, 25, 1920, 1030}}, {"primary", true}})})}},
       Json::object(),
       {280, 571}},
      {"truncation toward zero",
       {{"monitors", Json::array({monitor("A", 0, 0, 1395, 1000, {{"primary", true}})})},
        {"main", {{"width", 1400}, {"height", 480}}}},
       Json::object(),
       {-2, 516}},
      {"odd free width",
       {{"monitors", Json::array({monitor("A", 0, 0, 1395, 1000, {{"primary", true}})})}},
       Json::object(),
       {17, 516}},
      {"unreadable outer size counts as 1360x480",
       {{"main", {{"x", 11}, {"y", 22}, {"width", 1000}, {"height", 300}}}, {"fail", {"outer_size"}}},
       Json::object(),
       {280, 596}},
      {"display by index", {{"monitors", two}}, {{"position", "top"}, {"monitorIndex", 1}}, {2520, 6}},
      {"index equal to the count", {{"monitors", two}, {"main", at_11_22}}, {{"monitorIndex", 2}}, {11, 22}},
      {"display list unreadable",
       {{"monitors", two}, {"main", at_11_22}, {"fail", {"monitors"}}},
       {{"monitorIndex", 0}},
       {11, 22}},
      {"holding display", {{"monitors", two}, {"holding_monitor", 0}}, Json::object(), {280, 596}},
      {"holding unreadable: primary", {{"monitors", two}, {"fail", {"current_monitor"}}}, Json::object(), {2520, 916}},
      {"no holding display: primary", {{"monitors", two}, {"holding_monitor", nullptr}}, Json::object(), {2520, 916}},
      {"neither readable",
       {{"monitors", two}, {"main", at_11_22}, {"holding_monitor", nullptr}, {"fail", {"primary_monitor"}}},
       Json::object(),
       {11, 22}},
      {"no primary",
       {{"monitors", Json::array({monitor("A", 0, 0, 1920, 1080)})}, {"main", at_11_22}, {"holding_monitor", nullptr}},
       Json::object(),
       {11, 22}},
      {"failed move is ignored", {{"monitors", one}, {"main", at_11_22}, {"fail", {"move"}}}, Json::object(), {11, 22}},
  };
  for (const auto& c : cases) {
    // A new runner for each row keeps displays and failures from leaking into the next. Start-up
    // is skipped so that the command under test is what moves the dock.
    CommandRunner runner({"--no-setup"});
    runner.desktop(c.desktop);
    // The reply is null whether the dock moved or not, so a failed or impossible placement shows
    // in the position alone.
    EXPECT_EQ(runner.quiet_call("position_dock_window", c.args), (Json{{"reply", nullptr}})) << c.name;
    EXPECT_EQ(main_xy(runner), c.expected) << c.name;
  }
}

TEST(CommandsWindows, DisplayNamesAndTheCurrentOne) {
  TempHome home;
  CommandRunner runner;
  // One name per rule: a device prefix to strip, no name at all, the prefix twice over, and an
  // empty name.
  const Json named = Json::array({monitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080, {{"primary", true}}),
                                  monitor(nullptr, 1920, 0, 2560, 1440),
                                  monitor("\\\\.\\\\\\.\\X", -1280, 0, 1280, 1024), monitor("", 0, 1080, 1920, 1080)});
  runner.desktop({{"monitors", named}, {"holding_monitor", 1}});
  const Json list = runner.quiet_call("list_monitors")["reply"];
  ASSERT_EQ(list.size(), 4u);
  // Index counts from 0 but the label from 1. The prefix before DISPLAY1 is dropped from the shown
  // name.
  EXPECT_EQ(
      list[0],
      (Json{{"index", 0}, {"name", "Tela 1 (DISPLAY1)"}, {"width", 1920}, {"height", 1080}, {"is_current", false}}));
  // A null name is replaced by the numbered label, which then appears twice. An empty name is kept
  // as it is, hence the empty brackets of the fourth display.
  EXPECT_EQ(list[1],
            (Json{{"index", 1}, {"name", "Tela 2 (Tela 2)"}, {"width", 2560}, {"height", 1440}, {"is_current", true}}));
  // Both copies of the prefix are gone, so stripping does not stop after the first.
  EXPECT_EQ(list[2]["name"], "Tela 3 (X)");
  EXPECT_EQ(list[3]["name"], "Tela 4 ()");

  // Each call changes just the keys it is given, and the rest stays from the call before. The
  // order of the checks below therefore matters.
  auto current = [&](const Json& desktop) {
    runner.desktop(desktop);
    std::vector<bool> out;
    const Json list = runner.quiet_call("list_monitors")["reply"];
    for (const auto& m : list) out.push_back(m["is_current"]);
    return out;
  };
  const Json two = Json::array({monitor("A", 0, 0, 1920, 1080), monitor("B", 1920, 0, 1280, 1024)});
  // Width and position decide; heights are not compared.
  const Json twins = Json::array({monitor("A", 0, 0, 1920, 1080), monitor("B", 0, 0, 1920, 1200)});
  // The empty failure list clears any failure set earlier.
  EXPECT_EQ(current({{"monitors", two}, {"holding_monitor", 1}, {"fail", Json::array()}}),
            (std::vector<bool>{false, true}));
  // The two displays carry over from the call above. With no display holding the dock, the first
  // in the list is marked, and a failed reading of the holding display below ends the same way.
  EXPECT_EQ(current({{"holding_monitor", nullptr}}), (std::vector<bool>{true, false}));
  EXPECT_EQ(current({{"holding_monitor", 1}, {"fail", {"current_monitor"}}}), (std::vector<bool>{true, false}));
  // Both twins start at 0, 0 and are 1920 wide, so both are marked although the dock is held by
  // the second.
  EXPECT_EQ(current({{"monitors", twins}, {"holding_monitor", 1}, {"fail", Json::array()}}),
            (std::vector<bool>{true, true}));
  // An unreadable list gives an empty array, not an error.
  runner.desktop({{"fail", {"monitors"}}});
  EXPECT_EQ(runner.quiet_call("list_monitors"), (Json{{"reply", Json::array()}}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsWindows, PointerInsideTheDock) {
  TempHome home;
  CommandRunner runner({"--no-setup"});
  // Applied again before each row to undo the last one. The scale rows depend on it: the content
  // offset of 10, 20 set by earlier rows must be gone for the pointer at 300, 300 to be 200, 100
  // into the dock. The pointer is not reset here, so each row sets its own.
  const Json base = {{"monitors", Json::array({monitor("A", 0, 0, 1920, 1080, {{"primary", true}})})},
                     {"main", {{"x", 100}, {"y", 200}}},
                     {"fail", Json::array()}};
  const Json hidpi = Json::array({monitor("A", 0, 0, 3840, 2160, {{"primary", true}, {"scale", 2.0}})});
  struct Case {
    const char* name;
    Json desktop;  // over `base`
    // Null stands both for a pointer outside the dock and for a reading that failed; the caller
    // cannot tell them apart.
    Json expected;
  };
  // The result is the pointer minus the content area's corner, divided by the display scale. The
  // far edges count as inside: 100 + 1360 = 1460 and 200 + 480 = 680 still match, one more does
  // not. At scale 2 the pointer at 300, 300 gives (300 - 100) / 2 = 100 and (300 - 200) / 2 = 50;
  // with the scale unreadable it stays 200, 100.
  const std::vector<Case> cases = {
      {"corner", {{"pointer", {100, 200}}}, {0, 0}},
      {"right and bottom edges are inside", {{"pointer", {1460, 680}}}, {1360, 480}},
      {"one pixel right", {{"pointer", {1461, 680}}}, nullptr},
      {"one pixel below", {{"pointer", {1460, 681}}}, nullptr},
      {"left of it", {{"pointer", {99, 200}}}, nullptr},
      {"fractions", {{"pointer", {100.5, 200.25}}}, {0.5, 0.25}},
      {"content area offset",
       {{"main", {{"x", 100}, {"y", 200}, {"inner_offset", {10, 20}}}}, {"pointer", {110, 220}}},
       {0, 0}},
      {"above the content area",
       {{"main", {{"x", 100}, {"y", 200}, {"inner_offset", {10, 20}}}}, {"pointer", {110, 219}}},
       nullptr},
      {"scale 2", {{"monitors", hidpi}, {"pointer", {300, 300}}}, {100, 50}},
      {"unreadable scale counts as 1",
       {{"monitors", hidpi}, {"pointer", {300, 300}}, {"fail", {"scale_factor"}}},
       {200, 100}},
      {"pointer unreadable", {{"pointer", {300, 300}}, {"fail", {"pointer"}}}, nullptr},
      {"inner position unreadable", {{"pointer", {300, 300}}, {"fail", {"inner_position"}}}, nullptr},
      {"inner size unreadable", {{"pointer", {300, 300}}, {"fail", {"inner_size"}}}, nullptr},
  };
  for (const auto& c : cases) {
    runner.desktop(base);
    runner.desktop(c.desktop);
    EXPECT_EQ(runner.quiet_call("get_cursor_in_window"), (Json{{"reply", c.expected}})) << c.name;
  }
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsWindows, ClickThroughIsExchangedAndDragLeavesTheState) {
  TempHome home;
  CommandRunner runner;
  // Reads the process-wide value and the dock window's own one from a single state reply, so that
  // the pair belongs to the same moment.
  auto snapshot = [&] {
    const Json s = runner.state();
    return std::pair<bool, bool>{s["ignore_cursor_state"], s["windows"]["main"]["ignore_cursor"]};
  };
  const std::string click_failure = "Falha ao atualizar click-through: falha simulada: set_ignore_cursor_events";
  struct Step {
    const char* name;
    Json fail;
    bool ignore;
    Json answer;
    std::pair<bool, bool> after;  // IGNORE_CURSOR_STATE, the window's own state
  };
  // The rows build on each other. In the third the window operation is set to fail, yet the reply
  // is a success, which shows that an unchanged value is not sent to the window. In the fourth the
  // stored value must return to false after the failure; if it stayed true, the fifth row would be
  // skipped as a repeat and the window would keep taking the mouse.
  const std::vector<Step> steps = {
      {"same as at start-up: skipped", Json::array(), true, {{"reply", nullptr}}, {true, true}},
      {"change", Json::array(), false, {{"reply", nullptr}}, {false, false}},
      {"repeat never reaches the window", {"set_ignore_cursor_events"}, false, {{"reply", nullptr}}, {false, false}},
      {"failure keeps the old value", {"set_ignore_cursor_events"}, true, {{"error", click_failure}}, {false, false}},
      {"the same request afterwards is tried again", Json::array(), true, {{"reply", nullptr}}, {true, true}},
  };
  // Start-up has switched click-through on in both places, and the first row needs that to count
  // as a repeat.
  EXPECT_EQ(snapshot(), (std::pair<bool, bool>{true, true}));
  for (const auto& s : steps) {
    runner.desktop({{"fail", s.fail}});
    EXPECT_EQ(runner.quiet_call("set_ignore_cursor_events", {{"ignore", s.ignore}}), s.answer) << s.name;
    EXPECT_EQ(snapshot(), s.after) << s.name;
  }
  // A drag takes mouse events again but leaves the process-wide state alone.
  runner.desktop({{"fail", Json::array()}});
  EXPECT_EQ(runner.quiet_call("start_drag_window"), (Json{{"reply", nullptr}}));
  EXPECT_EQ(snapshot(), (std::pair<bool, bool>{true, false}));
  // Both operations fail, but the reply names the drag alone: a failure to take mouse events again
  // neither stops the drag from being tried nor changes the message.
  runner.desktop({{"fail", {"start_dragging", "set_ignore_cursor_events"}}});
  EXPECT_EQ(runner.quiet_call("start_drag_window"),
            (Json{{"error", "Falha ao arrastar janela: falha simulada: start_dragging"}}));
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsWindows, WithoutTheDockWindowEverythingIsASilentSuccess) {
  TempHome home;
  CommandRunner runner;
  // Closing the dock destroys its window, while the runner keeps answering commands.
  ASSERT_EQ(runner.send(Json{{"close", "main"}}).last, (Json{{"done", true}}));
  EXPECT_FALSE(runner.window("main")["exists"].get<bool>());
  // The replies are those of an ordinary success without a result: an empty array for the display
  // list and null for the others.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"get_cursor_in_window", nullptr}, {"list_monitors", Json::array()},   {"position_dock_window", nullptr},
      {"start_drag_window", nullptr},    {"close_settings_window", nullptr},
  };
  for (const auto& [command, reply] : cases) EXPECT_EQ(runner.quiet_call(command), (Json{{"reply", reply}})) << command;
  EXPECT_EQ(runner.quiet_call("set_ignore_cursor_events", {{"ignore", false}}), (Json{{"reply", nullptr}}));
  // The value was true after start-up, so false shows that the request is stored even with no
  // window to apply it to.
  EXPECT_FALSE(runner.state()["ignore_cursor_state"].get<bool>());
  EXPECT_EQ(runner.wait_exit(), 0);
}

TEST(CommandsWindows, AuxiliaryWindowsOpenCloseAndHide) {
  TempHome home;
  struct Case {
    const char* label;
    const char* open;
    const char* close;
    const char* event;
  };
  const std::vector<Case> cases = {
      {"settings", "open_settings_window", "close_settings_window", "settings-opened"},
      {"clipboard-library", "open_clipboard_library_window", "close_clipboard_library_window",
       "clipboard-library-opened"},
  };
  // The order matters: to_all is built from it and compared with the events in the order they were
  // sent.
  const std::vector<std::string> windows = {"main", "settings", "clipboard-library"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each window gets its own runner, because the failures set at the end of a round are never
    // cleared.
    CommandRunner runner;
    std::vector<std::string> to_all;
    for (const auto& w : windows) to_all.push_back(std::string(c.event) + "@" + w);
    EXPECT_FALSE(runner.window(c.label)["visible"].get<bool>());

    Answer opened = runner.call(c.open);
    EXPECT_EQ(opened.event_names(), to_all);
    EXPECT_EQ(opened.events[0]["payload"], nullptr);
    EXPECT_EQ(opened.last, (Json{{"reply", nullptr}}));
    Json w = runner.window(c.label);
    EXPECT_TRUE(w["visible"].get<bool>() && w["focused"].get<bool>());

    EXPECT_EQ(runner.quiet_call(c.close), (Json{{"reply", nullptr}}));
    EXPECT_FALSE(runner.window(c.label)["visible"].get<bool>());

    // Minimised and hidden by the user: shown, restored and focused again, from any window.
    runner.send(Json{{"minimize", c.label}});
    // The last argument makes the window itself the sender; it still gets its own event.
    opened = runner.call(c.open, Json::object(), c.label);
    EXPECT_EQ(opened.event_names(), to_all);
    w = runner.window(c.label);
    EXPECT_TRUE(w["visible"].get<bool>() && !w["minimized"].get<bool>() && w["focused"].get<bool>());

    // A close request only hides it; the next opening finds it.
    EXPECT_EQ(runner.send(Json{{"close", c.label}}).last, (Json{{"done", true}}));
    w = runner.window(c.label);
    EXPECT_TRUE(w["exists"].get<bool>());
    EXPECT_FALSE(w["visible"].get<bool>());

    // Failures of show, restore, focus and hide are ignored.
    runner.desktop({{"fail", {"show", "unminimize", "focus", "hide"}}});
    // With the operations failing, just the replies are checked: both commands still report
    // success.
    EXPECT_EQ(runner.call(c.open).last, (Json{{"reply", nullptr}}));
    EXPECT_EQ(runner.quiet_call(c.close), (Json{{"reply", nullptr}}));
    EXPECT_EQ(runner.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace norvix::testing
