// The dispatcher from outside: exact names, argument extraction, one answer per call.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands_runner_client.hpp"
#include "support/command_names.hpp"

namespace norvix::testing {
namespace {

// Every external program the services may start, answering nothing.
struct Fakes {
  // Declared before the runner in each test, so the home and the programs exist when the child
  // starts and outlast it.
  TempHome home;
  FakeBin bin;
  Fakes() {
    for (const char* p : {"osascript", "curl", "open", "sips", "base64"}) bin.add(p);
  }
};

TEST(CommandsDispatch, NamesMatchExactly) {
  Fakes fakes;
  CommandRunner runner;
  // Variants in case, surrounding spaces, ending, prefix and separator, plus the empty name; each
  // must come back unchanged as unhandled.
  for (const char* name : {"Load_config", "LOAD_CONFIG", " load_config", "load_config ", "load_configs", "load", "",
                           "plugin:event|listen", "get-workspaces"}) {
    EXPECT_EQ(runner.call(name).last, (Json{{"unhandled", name}})) << name;
  }
  // Every command of the list is recognised and answers exactly once, with or without its arguments.
  for (const auto view : kAllCommands) {
    const std::string name(view);
    // Called without arguments, a command that requires one answers with an error, which still
    // proves that its name was recognised.
    const Json last = runner.call(name).last;
    EXPECT_TRUE(last.contains("reply") || last.contains("error")) << name << " -> " << last.dump();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // error begins with "runner:". Such lines come from the runner itself, not from the command.
    EXPECT_FALSE(last.contains("error") && last["error"].get<std::string>().rfind("runner:", 0) == 0)
        << name << " -> " << last.dump();
  }
  EXPECT_EQ(runner.wait_exit(), 0);
}

// Each row sends one call. A row with a key must fail with a message that holds the command and
// the key in backquotes as well as the detail; a row without one must get a reply.
TEST(CommandsDispatch, ArgumentErrorsNameTheCommandAndTheKey) {
  Fakes fakes;
  CommandRunner runner;
  struct Case {
    const char* command;
    Json args;
    const char* key;  // the argument the error names; nullptr: the call succeeds
    // Rows that succeed leave this out, since the loop moves on before reading it.
    const char* detail = "";
  };
  // Types are strict: 1.5 and "12" are no i64, 3000000000 is above the i32 limit of 2147483647,
  // and -1 is no u64. Null passes for the optional position and monitorIndex but not for a
  // required hwnd. When several arguments are missing, the error names the first one: hwnd for an
  // empty register_app_bar, position once hwnd is there.
  const std::vector<Case> cases = {
      {"launch_app", Json::object(), "path", "missing"},
      {"launch_app", {{"path", 5}}, "path", "invalid type: integer `5`, expected a string"},
      {"focus_window", {{"hwnd", 1.5}}, "hwnd", "invalid type: floating point `1.5`, expected i64"},
      {"focus_window", {{"hwnd", "12"}}, "hwnd", "expected i64"},
      {"focus_window", {{"hwnd", nullptr}}, "hwnd", "expected i64"},
      {"focus_window", {{"hwnd", 12}}, nullptr},
      {"close_window", {{"hwnd", -3}}, nullptr},
      {"set_autostart", {{"enable", "yes"}}, "enable", "expected a boolean"},
      {"register_app_bar", Json::object(), "hwnd", "missing"},
      {"register_app_bar", {{"hwnd", 1}, {"height", 30}}, "position", "missing"},
      {"register_app_bar", {{"hwnd", 1}, {"position", "top"}, {"height", 3000000000LL}}, "height", "expected i32"},
      {"register_app_bar", {{"hwnd", 1}, {"position", "top"}, {"height", 30}}, nullptr},
      {"unregister_app_bar", Json::object(), "hwnd", "missing"},
      {"unregister_app_bar", {{"hwnd", 0}}, nullptr},
      {"position_dock_window", {{"position", nullptr}, {"monitorIndex", nullptr}}, nullptr},
      {"position_dock_window", Json::object(), nullptr},
      {"position_dock_window", {{"monitorIndex", -1}}, "monitorIndex", "expected u64"},
      {"position_dock_window", {{"position", 3}}, "position", "expected a string"},
      {"set_ignore_cursor_events", {{"ignore", 1}}, "ignore", "expected a boolean"},
      {"send_media_command", Json::object(), "command", "missing"},
      {"extract_icon", {{"path", "/Applications/Safari.app"}}, nullptr},
      {"extract_icon", Json::object(), "path", "missing"},
      {"paste_into_active_app", {{"text", false}}, "text", "expected a string"},
      {"copy_image_file_to_clipboard", Json::object(), "windowsPath", "missing"},
      // Asynchronous commands read their arguments on the worker, with the same messages.
      {"extract_image_ocr", Json::object(), "windowsPath", "missing"},
      {"extract_image_ocr", {{"windowsPath", 5}}, "windowsPath", "expected a string"},
      {"download_update_silent", Json::object(), "downloadUrl", "missing"},
      {"install_update", {{"downloadUrl", nullptr}}, "downloadUrl", "expected a string"},
      {"get_github_contributions", {{"username", 7}}, "username", "expected a string"},
  };
  for (const auto& c : cases) {
    const Answer a = runner.call(c.command, c.args);
    const std::string label = std::string(c.command) + " " + c.args.dump();
    EXPECT_TRUE(a.events.empty()) << label;
    if (c.key == nullptr) {
      EXPECT_TRUE(a.last.contains("reply")) << label << " -> " << a.last.dump();
      continue;
    }
    // Stops the test here, because the next line reads the error as a string and needs it to be
    // present.
    ASSERT_TRUE(a.last.contains("error")) << label << " -> " << a.last.dump();
    const std::string message = a.last["error"];
    EXPECT_NE(message.find(std::string("`") + c.command + "`"), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("`") + c.key + "`"), std::string::npos) << message;
    // A substring check, so the short details such as "expected i64" match whatever the message
    // says about the value received.
    EXPECT_NE(message.find(c.detail), std::string::npos) << message;
  }
  // No body ran: nothing was asked of the desktop.
  EXPECT_TRUE(fakes.bin.calls("open").empty());
  EXPECT_TRUE(fakes.bin.calls("osascript").size() <= 2u);  // focus_window and close_window with valid ids
}

TEST(CommandsDispatch, ConstantAnswersAndRunnerErrors) {
  Fakes fakes;
  CommandRunner runner;
  EXPECT_EQ(runner.quiet_call("check_fullscreen_app"), (Json{{"reply", false}}));
  // The path names nothing real, yet the answer is a null reply and not an error.
  EXPECT_EQ(runner.quiet_call("extract_icon", {{"path", "anything"}}), (Json{{"reply", nullptr}}));
  EXPECT_EQ(runner.send_line("not json").last["error"].get<std::string>().rfind("runner: ", 0), 0u);
  // Valid JSON but an array rather than an object, so it is refused after parsing, where the line
  // above fails in parsing itself.
  EXPECT_EQ(runner.send_line("[1,2]").last["error"].get<std::string>().rfind("runner: ", 0), 0u);
  // A mistyped fault is an error line, not a desktop on which nothing fails.
  EXPECT_EQ(runner.send(Json{{"desktop", {{"fail", {"move", "mvoe"}}}}}).last,
            (Json{{"error", "runner: desktop: `fail` names an unknown operation `mvoe`"}}));
  // The runner goes on after a bad line, and a missing pending update keeps the program running.
  EXPECT_EQ(runner.quiet_call("restart_and_update"),
            (Json{{"error", "Nenhuma atualização pendente encontrada para instalar."}}));
  // A normal reply after the errors shows that the same process still serves requests.
  EXPECT_TRUE(runner.quiet_call("load_config").contains("reply"));
  EXPECT_EQ(runner.wait_exit(), 0);
}

// Values of the right type but without sense (-1, "x", -5) are accepted, and the log is the only
// effect checked.
TEST(CommandsDispatch, AppBarCommandsOnlyLog) {
  Fakes fakes;
  {
    // The inner scope ends the runner before the log is read, so its records are complete; the
    // home outlives it and keeps the file.
    CommandRunner runner;
    EXPECT_EQ(runner.quiet_call("register_app_bar", {{"hwnd", -1}, {"position", "x"}, {"height", -5}}),
              (Json{{"reply", nullptr}}));
    EXPECT_EQ(runner.quiet_call("unregister_app_bar", {{"hwnd", -1}}), (Json{{"reply", nullptr}}));
    EXPECT_EQ(runner.wait_exit(), 0);
  }
  const std::string log = read_file(fakes.home.home() / "Library" / "Logs" / "com.norvix.dock" / "norvix-dock.log");
  // Exactly one record each, at Info, under the desktop integration's target.
  for (const std::string record : {"[app_lib::os::windows][INFO] Simulando registro de AppBar do Windows\n",
                                   "[app_lib::os::windows][INFO] Simulando desregistro de AppBar\n"}) {
    const size_t at = log.find(record);
    EXPECT_NE(at, std::string::npos) << log;
    // Starting one past the first match finds a repeat. The record begins with its bracketed
    // target, so the "registro" inside "desregistro" cannot match by accident.
    EXPECT_EQ(log.find(record, at + 1), std::string::npos) << log;
  }
  // Two line ends in total mean that starting and stopping the runner logged nothing else.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

}  // namespace
}  // namespace norvix::testing
