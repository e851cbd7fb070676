// The native pointer watch: what main's page is told as the pointer moves, on the headless shell
// whose pointer checks the test runs by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/events.hpp"
#include "lib/setup.hpp"
#include "lib/windows.hpp"
#include "shell/headless/headless.hpp"
#include "support/harness.hpp"

namespace norvix {
namespace {

using shell::headless::HeadlessApp;
using Json = json::Value;

shell::WindowConfig window_config(const std::string& label, bool visible) {
  shell::WindowConfig c;
  c.label = label;
  c.visible = visible;
  return c;
}

// One step: a change to the simulated desktop (or to main), then one tick.
struct Step {
  const char* name;
  Json desktop;            // patch of the simulated desktop; null for none
  const char* action;      // "hide", "show" or ""
  std::vector<Json> sent;  // payloads of the cursor-moved events that tick sends
};

class PointerWatchTest : public ::testing::Test {
 protected:
  PointerWatchTest() {
    for (const char* label : {"main", "settings", "clipboard-library"}) {
      app.create_initial_window(window_config(label, std::string(label) == "main"));
    }
    EXPECT_TRUE(app.patch_desktop({{"main", {{"x", 100}, {"y", 200}}}}));
  }

  void run(const std::vector<Step>& steps) {
    for (const auto& s : steps) {
      if (!s.desktop.is_null()) {
        const Status patched = app.patch_desktop(s.desktop);
        ASSERT_TRUE(patched) << s.name << ": " << patched.error();
      }
      if (std::string(s.action) == "hide") {
        ASSERT_TRUE(app.get_window("main")->hide());
      }
      if (std::string(s.action) == "show") {
        ASSERT_TRUE(app.get_window("main")->show());
      }
      watch.tick(app);
      std::vector<Json> sent;
      for (const auto& e : app.take_events()) {
        EXPECT_EQ(e.event, kCursorMoved.name) << s.name;
        EXPECT_EQ(e.window, "main") << s.name << ": only the dock's page is told";
        sent.push_back(e.payload);
      }
      EXPECT_EQ(sent, s.sent) << s.name;
    }
  }

  testing::TempHome home;
  HeadlessApp app;
  PointerWatch watch;
};

TEST_F(PointerWatchTest, OnlyChangesAreSentAndLeavingOnce) {
  run({
      {"outside at the start: nothing", {{"pointer", {50, 50}}}, "", {}},
      {"enters at the corner", {{"pointer", {100, 200}}}, "", {Json::array({0, 0})}},
      {"still: nothing", nullptr, "", {}},
      {"moves inside", {{"pointer", {150.5, 260}}}, "", {Json::array({50.5, 60})}},
      {"same place again", {{"pointer", {150.5, 260}}}, "", {}},
      {"right and bottom edges are inside", {{"pointer", {1460, 680}}}, "", {Json::array({1360, 480})}},
      {"one pixel right: left", {{"pointer", {1461, 680}}}, "", {nullptr}},
      {"still outside: nothing", nullptr, "", {}},
      {"moves outside: nothing", {{"pointer", {5, 5}}}, "", {}},
      {"comes back", {{"pointer", {110, 210}}}, "", {Json::array({10, 10})}},
  });
}

TEST_F(PointerWatchTest, PositionsAreLogicalAndRelativeToTheContentArea) {
  const Json hidpi =
      Json::array({{{"name", "A"}, {"x", 0}, {"y", 0}, {"width", 3840u}, {"height", 2160u}, {"scale", 2.0}}});
  run({
      {"scale 2", {{"monitors", hidpi}, {"pointer", {300, 300}}}, "", {Json::array({100, 50})}},
      {"a physical pixel is half a logical one", {{"pointer", {301, 300}}}, "", {Json::array({100.5, 50})}},
      {"content area moved inside the frame",
       {{"main", {{"x", 100}, {"y", 200}, {"inner_offset", {10, 20}}}}},
       "",
       {Json::array({95.5, 40})}},
      {"unreadable scale counts as 1", {{"fail", {"scale_factor"}}}, "", {Json::array({191, 80})}},
  });
}

TEST_F(PointerWatchTest, AHiddenDockIsNotWatched) {
  run({
      {"inside", {{"pointer", {200, 300}}}, "", {Json::array({100, 100})}},
      {"hidden, pointer moved: nothing", {{"pointer", {210, 300}}}, "hide", {}},
      {"hidden, pointer gone: nothing", {{"pointer", {5, 5}}}, "", {}},
      {"shown again: it has left", nullptr, "show", {nullptr}},
  });
}

TEST_F(PointerWatchTest, AFailedReadingCountsAsOutside) {
  run({
      {"inside", {{"pointer", {200, 300}}}, "", {Json::array({100, 100})}},
      {"pointer unreadable", {{"fail", {"pointer"}}}, "", {nullptr}},
      {"still unreadable: nothing", nullptr, "", {}},
      {"readable again", {{"fail", Json::array()}}, "", {Json::array({100, 100})}},
      {"the visibility unreadable: not watched", {{"fail", {"is_visible"}}, {"pointer", {5, 5}}}, "", {}},
  });
}

// The dock as placed at either edge of a 1920 × 1080 display (a 1360 × 480 window, 4 px above the
// work area's bottom or 6 px below its top): a pointer pushed against the display's edge beyond
// the window, within its span, is told with the edge and its x; anything else outside is null.
TEST_F(PointerWatchTest, APointerAtTheScreenEdgeBeyondTheDockIsToldWithItsEdge) {
  const auto edge = [](const char* e, double x) { return Json{{"edge", e}, {"x", x}}; };
  const Json panel = Json::array({{{"name", "A"}, {"work_area", {0, 0, 1920u, 1040u}}}});
  const Json plain = Json::array({{{"name", "A"}}});
  const Json stacked = Json::array({{{"name", "A"}}, {{"name", "B"}, {"y", 1080}}});
  run({
      {"placed at the bottom, pointer on the last row",
       {{"main", {{"x", 280}, {"y", 596}}}, {"pointer", {700, 1079}}},
       "",
       {edge("bottom", 420)}},
      {"in the margin below the window", {{"pointer", {281, 1077}}}, "", {edge("bottom", 1)}},
      {"left of the window's span", {{"pointer", {279, 1079}}}, "", {nullptr}},
      {"right edge of the span", {{"pointer", {1640, 1079}}}, "", {edge("bottom", 1360)}},
      {"inside again", {{"pointer", {700, 1076}}}, "", {Json::array({420, 480})}},
      {"a panel below: pushed into it",
       {{"monitors", panel}, {"main", {{"x", 280}, {"y", 556}}}, {"pointer", {700, 1079}}},
       "",
       {edge("bottom", 420)}},
      {"the dock dragged up from the edge", {{"main", {{"x", 280}, {"y", 300}}}}, "", {nullptr}},
      {"placed at the top, pointer on the first row",
       {{"monitors", plain}, {"main", {{"x", 280}, {"y", 6}}}, {"pointer", {900, 0}}},
       "",
       {edge("top", 620)}},
      {"a bottom dock over a second display: its rows are not the edge",
       {{"monitors", stacked}, {"main", {{"x", 280}, {"y", 596}}}, {"pointer", {700, 1100}}},
       "",
       {nullptr}},
  });
}

TEST_F(PointerWatchTest, WithoutTheDockWindowNothingIsSent) {
  ASSERT_TRUE(app.request_close("main"));
  app.take_events();
  run({{"pointer where main was", {{"pointer", {200, 300}}}, "", {}}});
}

TEST_F(PointerWatchTest, SetupStartsTheWatchOnTheShellsPointerChecks) {
  ASSERT_TRUE(setup_app(app, tray_config(shell::AppDescription{})));
  app.wait_idle();
  app.take_events();
  // Setup has placed the dock; the pointer goes 100 pixels into it.
  const auto inner = app.get_window("main")->inner_position();
  ASSERT_TRUE(inner);
  ASSERT_TRUE(app.patch_desktop({{"pointer", {inner->x + 100, inner->y + 100}}}));
  app.pointer_may_have_moved();
  app.pointer_may_have_moved();
  const auto events = app.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "cursor-moved");
  EXPECT_EQ(events[0].window, "main");
  EXPECT_EQ(events[0].payload, Json::array({100, 100}));
  // The same reading the page gets from the command.
  EXPECT_EQ(cursor_json(get_cursor_in_window(app)), events[0].payload);
}

}  // namespace
}  // namespace norvix
