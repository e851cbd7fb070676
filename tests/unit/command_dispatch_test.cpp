// The dispatcher, the start-up step and the asynchronous reply tasks, in-process on the headless
// shell: no display, no runner.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "clipboard/clipboard.hpp"
#include "lib/commands.hpp"
#include "lib/run.hpp"
#include "lib/setup.hpp"
#include "lib/windows.hpp"
#include "shell/headless/headless.hpp"
#include "shell/worker_pool.hpp"
#include "support/command_names.hpp"
#include "support/harness.hpp"
#include "support/log.hpp"
#include "support/process.hpp"
#include "support/waiting.hpp"

namespace norvix {
namespace {

// A load's reply without what it adds (the revision it names, a file set aside): the library itself.
json::Value library_of(json::Value loaded) {
  // The parameter is a copy, so dropping these two keys leaves the recorder's stored answer as it
  // was. What remains can be compared directly with json::to_value of the library that was saved.
  loaded.erase("revision");
  loaded.erase("set_aside");
  return loaded;
}

using shell::headless::Desktop;
using shell::headless::HeadlessApp;
using testing::FakeBin;
using testing::TempHome;

// Keeps every answer it is given instead of just the last, so a command that replies twice shows
// up as a count of 2. The mutex is needed because replies arrive on worker threads while the test
// thread polls the same object.
class Recorder final : public shell::Responder {
 public:
  void resolve(const json::Value& v) override { add(json::Value{{"reply", v}}); }
  void reject(const std::string& m) override { add(json::Value{{"error", m}}); }
  // Hands out a copy made under the lock, so a test can go on reading it while another answer is
  // being added.
  std::vector<json::Value> answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  // The thread of the latest answer. Before any answer this is a default id, which differs from
  // every running thread, so a check that it is not the test's thread proves something only
  // together with a check that an answer came.
  std::thread::id thread() {
    std::lock_guard lock(mutex_);
    return thread_;
  }

 private:
  // The single way in for both replies and errors. The answer and its thread are stored under one
  // lock, so a reader never finds the answer without the thread that gave it.
  void add(json::Value v) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(v));
    thread_ = std::this_thread::get_id();
  }
  std::mutex mutex_;
  std::vector<json::Value> answers_;
  std::thread::id thread_;
};

shell::WindowConfig window_config(const std::string& label, bool visible) {
  shell::WindowConfig c;
  c.label = label;
  c.visible = visible;
  return c;
}

class CommandDispatch : public ::testing::Test {
 protected:
  CommandDispatch() {
    for (const char* p : {"osascript", "curl", "open", "sips", "base64"}) bin.add(p);
    // A process-wide flag, so a value left by an earlier test would otherwise carry over into this
    // one.
    IGNORE_CURSOR_STATE.store(false);
    process::reopen();  // after a test that quit
    state.metrics_service = MetricsService::create();
  }

  void with_windows(std::initializer_list<const char*> labels) {
    // Only "main" starts visible. A test that needs another window on screen has to show it first.
    for (const char* label : labels) app.create_initial_window(window_config(label, std::string(label) == "main"));
  }

  // Dispatches, waits for every task, and answers (recognised, replies).
  std::pair<bool, std::vector<json::Value>> call(const std::string& name, json::Value args = json::Value::object(),
                                                 std::shared_ptr<Recorder> recorder = nullptr) {
    if (!recorder) recorder = std::make_shared<Recorder>();
    // The invocation always claims to come from "main". Tests where the asking window matters,
    // such as those on merging saves, build their own Invocation.
    const bool handled = dispatch_command(app, state, shell::Invocation{name, std::move(args), "main", recorder});
    // Waits for everything that is pending, not just this command. A test that holds a child
    // behind a gate file must therefore dispatch directly and open the gate first, or this wait
    // would not end.
    app.wait_idle();
    return {handled, recorder->answers()};
  }

  TempHome home;
  FakeBin bin;
  HeadlessApp app;
  AppState state;
};

TEST_F(CommandDispatch, EveryCommandRepliesExactlyOnce) {
  with_windows({"main", "settings", "clipboard-library"});
  // No arguments are passed, so a command with a required one answers with an error, launch_app
  // for example. That counts as its one reply, since the test looks at how many answers came and
  // not at what they say.
  for (const auto view : testing::kAllCommands) {
    const std::string name(view);
    const auto [handled, answers] = call(name);
    EXPECT_TRUE(handled) << name;
    EXPECT_EQ(answers.size(), 1u) << name;
  }
  // Names match by exact case. An unrecognised name gives false and leaves the responder
  // unanswered, so the caller has to deal with it.
  const auto [handled, answers] = call("Load_config");
  EXPECT_FALSE(handled);
  EXPECT_TRUE(answers.empty());
}

TEST_F(CommandDispatch, ArgumentMessagesNameCommandAndKey) {
  with_windows({"main"});
  EXPECT_EQ(call("launch_app").second[0]["error"], missing_argument_message("launch_app", "path"));
  // A fraction is refused with the reader's own type message and is not rounded to an integer.
  EXPECT_EQ(call("focus_window", {{"hwnd", 2.5}}).second[0]["error"],
            invalid_argument_message("focus_window", "hwnd", "invalid type: floating point `2.5`, expected i64"));
  // Arguments that are not an object hold no keys.
  EXPECT_EQ(call("launch_app", json::Value::array({"wt.exe"})).second[0]["error"],
            missing_argument_message("launch_app", "path"));
}

TEST_F(CommandDispatch, AsynchronousCommandsReplyFromAWorkerAndTouchWindowsOnTheUiThread) {
  with_windows({"main", "settings", "clipboard-library"});
  auto recorder = std::make_shared<Recorder>();
  // Dispatched by hand and not through call, because the recorder is needed afterwards to tell
  // which thread replied.
  ASSERT_TRUE(
      dispatch_command(app, state, shell::Invocation{"open_settings_window", json::Value::object(), "main", recorder}));
  app.wait_idle();
  // Must be asserted before the thread is compared: with no answer at all, the comparison below
  // would hold too.
  ASSERT_EQ(recorder->answers(), (std::vector<json::Value>{json::Value{{"reply", nullptr}}}));
  EXPECT_NE(recorder->thread(), std::this_thread::get_id());
  // The headless windows refuse operations off the UI thread, so this shows where they ran.
  EXPECT_TRUE(*app.get_window("settings")->is_visible());
  const auto events = app.take_events();
  // An event is recorded once for each window it reaches, so one opening with three windows
  // present leaves three entries.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].event, "settings-opened");
}

TEST_F(CommandDispatch, ASaveBesideTheStartUpLoadIsKept) {
  with_windows({"main"});
  const shell::TrayConfig tray = tray_config(shell::AppDescription{});
  ClipboardLibraryData library;
  library.clips.push_back(ClipItem{.id = "kept", .content = "da página", .clip_type = "text"});
  // The start-up load creates the missing file on a worker while the page's save runs on the UI
  // thread: whichever comes first, the page's library is what the file holds.
  for (int round = 0; round < 20; ++round) {
    // Each round starts without the file, so the start-up load has to create it again and races
    // with the save anew. Twenty rounds give both orders a chance to occur.
    std::filesystem::remove(home.data_dir() / "clipboard_library.json");
    ASSERT_TRUE(setup_app(app, tray));
    EXPECT_EQ(call("save_clipboard_library", {{"data", json::to_value(library)}}).second[0],
              (json::Value{{"reply", nullptr}}));
    app.wait_idle();
    // Compares the whole library: had the start-up load written its fresh library over the save,
    // the clip would be missing here.
    ASSERT_EQ(ClipboardService::load(), library) << "round " << round;
  }
}

TEST_F(CommandDispatch, LibraryLoadsAndSavesRunOffTheUiThreadInTheOrderAsked) {
  with_windows({"main"});
  std::vector<ClipboardLibraryData> saved;
  std::vector<std::shared_ptr<Recorder>> loads;
  // Saves and loads asked in a row, none waited for: each load reads the save just before it.
  for (int i = 0; i < 12; ++i) {
    ClipboardLibraryData library;
    // The libraries differ only in the clip's id, clip-0 to clip-11, so a load that read a
    // neighbouring save is caught by the comparison below.
    library.clips.push_back(
        ClipItem{.id = "clip-" + std::to_string(i), .content = std::string(20000, 'x'), .clip_type = "text"});
    saved.push_back(library);
    ASSERT_TRUE(dispatch_command(
        app, state,
        shell::Invocation{
            "save_clipboard_library", {{"data", json::to_value(library)}}, "main", std::make_shared<Recorder>()}));
    // The recorder is kept, unlike the save's, since each load's content and thread are checked
    // later.
    loads.push_back(std::make_shared<Recorder>());
    ASSERT_TRUE(dispatch_command(
        app, state, shell::Invocation{"load_clipboard_library", json::Value::object(), "main", loads.back()}));
  }
  app.wait_idle();
  for (size_t i = 0; i < loads.size(); ++i) {
    const auto answers = loads[i]->answers();
    ASSERT_EQ(answers.size(), 1u);
    const auto read = json::from_value<ClipboardLibraryData>(answers[0]["reply"]);
    ASSERT_TRUE(read) << "load " << i;
    // Load i must match save i exactly. A load that overtook its save would give clip i-1, and one
    // that ran late would give a newer clip.
    EXPECT_EQ(*read, saved[i]) << "load " << i;
    EXPECT_NE(loads[i]->thread(), std::this_thread::get_id());
  }
  // Each save told the pages, in the same order.
  const auto events = app.take_events();
  // One window is open, so each written save leaves one event. None of the twelve is merged away,
  // because a load stands between any two saves and has to read the earlier one.
  ASSERT_EQ(events.size(), saved.size());
  const auto last = json::from_value<ClipboardLibraryData>(events.back().payload);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, saved.back());
}

TEST_F(CommandDispatch, NothingWaitsBehindAnOpenFileChooser) {
  with_windows({"main"});
  const auto gate = home.tmp() / "gate";
  // The chooser stays open until the test closes it; every other script ends at once.
  bin.add_script("osascript", "case \"$2\" in *'choose file'*) while [ ! -e '" + gate.string() +
                                  "' ]; do sleep 0.01; done; echo /opt/App.app;; esac");
  auto chooser = std::make_shared<Recorder>();
  ASSERT_TRUE(dispatch_command(app, state, shell::Invocation{"select_file", json::Value::object(), "main", chooser}));
  ClipboardLibraryData library;
  library.clips.push_back(ClipItem{.id = "novo", .content = "salvo com o seletor aberto", .clip_type = "text"});
  // The order counts: the load at index 4 comes right after the save at index 3, and the check
  // after the loop reads recorders[4] as that save's library.
  const std::vector<std::pair<std::string, json::Value>> asked = {
      {"paste_into_active_app", {{"text", "olá"}}},
      {"copy_image_file_to_clipboard", {{"windowsPath", "/tmp/a.png"}}},
      {"save_clipboard_image_for_wsl", json::Value::object()},
      {"save_clipboard_library", {{"data", json::to_value(library)}}},
      {"load_clipboard_library", json::Value::object()},
      {"list_open_windows", json::Value::object()},
      {"get_media_track", json::Value::object()},
      {"send_media_command", {{"command", "playpause"}}},
      {"focus_window", {{"hwnd", 41}}},
      {"close_window", {{"hwnd", 42}}},
      {"launch_app", {{"path", "wt.exe"}}},
  };
  std::vector<std::shared_ptr<Recorder>> recorders;
  for (const auto& [name, args] : asked) {
    recorders.push_back(std::make_shared<Recorder>());
    // All eleven are asked before any answer is awaited, so they compete for workers with the
    // chooser and with each other.
    ASSERT_TRUE(dispatch_command(app, state, shell::Invocation{name, args, "main", recorders.back()}));
  }
  for (size_t i = 0; i < asked.size(); ++i) {
    // Polls for one answer and runs only the queued UI work. wait_idle cannot be used here, as it
    // would also wait for the chooser, which stays open until the gate file exists.
    EXPECT_TRUE(testing::until([&] {
      app.run_ui_tasks();  // a paste gives the focus back on the UI thread
      return recorders[i]->answers().size() == 1;
    })) << asked[i].first;
    EXPECT_NE(recorders[i]->thread(), std::this_thread::get_id()) << asked[i].first;
  }
  EXPECT_EQ(library_of(recorders[4]->answers()[0]["reply"]), json::to_value(library));
  EXPECT_TRUE(chooser->answers().empty()) << "the chooser is still open";
  // Lets the chooser's script print its path and end. This has to come before wait_idle, which
  // otherwise would never return.
  testing::write_file(gate, "");
  app.wait_idle();
  EXPECT_EQ(chooser->answers(), (std::vector<json::Value>{json::Value{{"reply", "/opt/App.app"}}}));
}

TEST_F(CommandDispatch, EachLaneRunsItsCommandsOneAtATimeInTheOrderAsked) {
  with_windows({"main"});
  const auto gate = home.tmp() / "gate";
  const auto log = home.tmp() / "runs.log";
  // Each child waits until the test opens the gate, then notes its start and end.
  bin.add_script("osascript", "while [ ! -e '" + gate.string() + "' ]; do sleep 0.01; done\n" + "echo start >> '" +
                                  log.string() + "'; sleep 0.02; echo end >> '" + log.string() + "'");
  // One lane's worth of commands, with a piece of text that identifies each command's script in
  // the recorded calls.
  struct Case {
    std::vector<std::pair<std::string, json::Value>> asked;
    std::vector<std::string> markers;  // a text of each script, in the order they must run
  };
  // Each case mixes different commands that share a lane, so it shows that the order holds across
  // the lane and not just among calls of one command.
  const std::vector<Case> cases = {
      {{{"copy_image_file_to_clipboard", {{"windowsPath", "/tmp/a.png"}}},
        {"save_clipboard_image_for_wsl", json::Value::object()},
        {"copy_image_file_to_clipboard", {{"windowsPath", "/tmp/b.png"}}}},
       {"NORVIX_IMG_PATH", "NORVIX_CLIP_DEST", "NORVIX_IMG_PATH"}},
      {{{"focus_window", {{"hwnd", 41}}},
        {"send_media_command", {{"command", "next"}}},
        {"close_window", {{"hwnd", 42}}}},
       {"unix id is 41", "next track", "unix id is 42"}},
  };
  for (const auto& c : cases) {
    // Without the gate the new case's first child blocks again, which lets the others queue up
    // behind it. The log is removed so that it holds this case's runs alone.
    std::filesystem::remove(gate);
    std::filesystem::remove(log);
    // The recorded calls pile up over both cases, so this case's calls begin at this index.
    const size_t before = bin.calls("osascript").size();
    std::vector<std::shared_ptr<Recorder>> recorders;
    for (const auto& [name, args] : c.asked) {
      recorders.push_back(std::make_shared<Recorder>());
      ASSERT_TRUE(dispatch_command(app, state, shell::Invocation{name, args, "main", recorders.back()}));
    }
    testing::write_file(gate, "");
    app.wait_idle();
    for (size_t i = 0; i < recorders.size(); ++i) EXPECT_EQ(recorders[i]->answers().size(), 1u) << c.asked[i].first;
    const auto calls = bin.calls("osascript");
    ASSERT_EQ(calls.size() - before, c.markers.size());
    for (size_t i = 0; i < c.markers.size(); ++i) {
      EXPECT_NE(calls[before + i].args.at(1).find(c.markers[i]), std::string::npos) << c.markers[i];
    }
    std::string expected;
    // Three runs one after another give start, end three times over. Two at once would put two
    // starts in a row, and the short sleep between the two notes gives such an overlap time to
    // show.
    for (size_t i = 0; i < c.markers.size(); ++i) expected += "start\nend\n";
    EXPECT_EQ(testing::read_file(log), expected) << "never two at once";
  }
}

TEST_F(CommandDispatch, AWindowsWaitingSaveGivesWayToItsNextUnlessALoadWaitsForIt) {
  with_windows({"main", "clipboard-library"});
  auto library = [](const std::string& id) {
    ClipboardLibraryData l;
    // The library named "first" carries 16 MiB of text and the others 5 bytes, so that writing the
    // first takes long enough for the rest to be asked meanwhile.
    l.clips.push_back(
        ClipItem{.id = id, .content = std::string(id == "first" ? 16 << 20 : 5, 'x'), .clip_type = "text"});
    return l;
  };
  // One request in the sequence. The window matters because a waiting save gives way only to a
  // later save from the same window.
  struct Asked {
    const char* window;
    std::optional<std::string> saves;  // nullopt: a load
  };
  // The first save is big: the ones after it are asked while it still waits or is being written.
  const std::vector<Asked> asked = {
      {"settings", "first"},
      {"main", "a"},
      {"clipboard-library", "b"},
      {"main", "c"},
      {"clipboard-library", std::nullopt},
      {"main", "d"},
      {"main", "e"},
  };
  std::vector<std::shared_ptr<Recorder>> recorders;
  for (const auto& a : asked) {
    recorders.push_back(std::make_shared<Recorder>());
    json::Value args = json::Value::object();
    // A load is sent with an empty object, and only a save gets the data key.
    if (a.saves) args["data"] = json::to_value(library(*a.saves));
    ASSERT_TRUE(dispatch_command(app, state,
                                 shell::Invocation{a.saves ? "save_clipboard_library" : "load_clipboard_library",
                                                   std::move(args), a.window, recorders.back()}));
  }
  app.wait_idle();
  // "a" gave way to "c" (asked by the same window after another window's save), "d" to "e"; "d"
  // did not merge with "c", which the load asked between them must read.
  for (const auto& r : recorders) EXPECT_EQ(r->answers().size(), 1u);
  EXPECT_EQ(library_of(recorders[4]->answers()[0]["reply"]), json::to_value(library("c")));
  std::vector<std::string> written;
  for (const auto& e : app.take_events()) {
    // Every written save is announced to both windows, so counting one window's events lists each
    // write once. Saves that gave way were answered but never written, so they leave no event.
    if (e.window == "main") written.push_back(e.payload["clips"][0]["id"].get<std::string>());
  }
  // The seven requests end in four writes. "b" keeps its place although "a" before it was dropped,
  // and "c" is written after it, where it was asked, not in the slot "a" had.
  EXPECT_EQ(written, (std::vector<std::string>{"first", "b", "c", "e"}));
  EXPECT_EQ(ClipboardService::load(), library("e"));
}

// A window's save too big to read back, asked while its earlier save still waited: the earlier
// one is written and answered as saved, and only the big one is refused.
TEST_F(CommandDispatch, ASaveRefusedForItsSizeNeverTakesTheWindowsEarlierSaveWithIt) {
  with_windows({"main", "clipboard-library"});
  // The limit is 48 MiB, so the 40 MiB first library fits and the 50 MiB one does not. It is
  // lowered before the first dispatch, so that it holds for all three saves.
  testing::ScopedEnv lowered("NORVIX_MAX_DATA_FILE_BYTES", std::to_string(48 << 20));
  const auto library = [](const std::string& id, size_t bytes) {
    ClipboardLibraryData l;
    l.clips.push_back(ClipItem{.id = id, .content = std::string(bytes, 'x'), .clip_type = "text"});
    return l;
  };
  struct Asked {
    const char* window;
    ClipboardLibraryData data;
  };
  // The first save is big: the ones after it are asked while it is being written.
  const std::vector<Asked> asked = {
      {"clipboard-library", library("first", 40 << 20)},
      {"main", library("fits", 5)},
      {"main", library("too-big", 50 << 20)},
  };
  std::vector<std::shared_ptr<Recorder>> recorders;
  for (const auto& a : asked) {
    recorders.push_back(std::make_shared<Recorder>());
    ASSERT_TRUE(dispatch_command(
        app, state,
        shell::Invocation{"save_clipboard_library", {{"data", json::to_value(a.data)}}, a.window, recorders.back()}));
  }
  app.wait_idle();
  // A fatal check, since the lines below index the first answer of each recorder.
  for (const auto& r : recorders) ASSERT_EQ(r->answers().size(), 1u);
  EXPECT_EQ(recorders[0]->answers()[0], (json::Value{{"reply", nullptr}}));
  EXPECT_EQ(recorders[1]->answers()[0], (json::Value{{"reply", nullptr}}));
  // Only the start of the message is compared. Its 50 MB and 48 MB are the 50 << 20 bytes of
  // content and the limit of 48 << 20 set above, both counted in units of 2^20 bytes.
  EXPECT_TRUE(recorders[2]->answers()[0]["error"].get<std::string>().starts_with(
      "Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com 50 MB, acima do limite de 48 MB"));
  std::vector<std::string> written;
  for (const auto& e : app.take_events()) {
    if (e.window == "main") written.push_back(e.payload["clips"][0]["id"].get<std::string>());
  }
  // The refused save leaves no event, and "fits" is present although a later save from the same
  // window was asked while it waited. Had it given way first, its content would have been lost
  // along with the refused one.
  EXPECT_EQ(written, (std::vector<std::string>{"first", "fits"}));
  EXPECT_EQ(ClipboardService::load(), library("fits", 5));
}

// A window's later save based on another revision than its waiting one (the page took up another
// window's library in between, setting its own unsaved change aside) does not take its place:
// both are written, the later merged with what the earlier one added.
TEST_F(CommandDispatch, AWindowsSaveFromAnotherRevisionNeverReplacesItsWaitingSave) {
  with_windows({"main", "clipboard-library"});
  ClipboardService::prepare_load_reply({});
  // The revision before any of the three saves. The first save brings it to base + 1, which is why
  // the third request names that number.
  const std::uint64_t base = ClipboardService::load_with_revision().revision.value();
  const auto library = [](std::initializer_list<std::pair<const char*, size_t>> clips) {
    ClipboardLibraryData l;
    for (const auto& [id, bytes] : clips)
      l.clips.push_back(ClipItem{.id = id, .content = std::string(bytes, 'x'), .clip_type = "text"});
    return l;
  };
  // One save together with the revision its page had last seen. That revision decides whether a
  // waiting save from the same window may be replaced.
  struct Asked {
    const char* window;
    ClipboardLibraryData data;
    std::uint64_t based_on;
  };
  const std::vector<Asked> asked = {
      // Big: the saves after it are asked while it is being written.
      {"main", library({{"texto", 40 << 20}}), base},
      {"clipboard-library", library({{"captura-1", 5}}), base},
      // Based on the dock's save, which this page took up: its first capture is not in it.
      {"clipboard-library", library({{"captura-2", 5}, {"texto", 40 << 20}}), base + 1},
  };
  // The recorders are thrown away here: what counts is the library left in the file, not the
  // replies.
  for (const auto& a : asked) {
    ASSERT_TRUE(dispatch_command(app, state,
                                 shell::Invocation{"save_clipboard_library",
                                                   {{"data", json::to_value(a.data)}, {"revision", a.based_on}},
                                                   a.window,
                                                   std::make_shared<Recorder>()}));
  }
  app.wait_idle();
  std::vector<std::string> ids;
  for (const auto& c : ClipboardService::load().clips) ids.push_back(c.id);
  // The second save adds captura-1 to texto. The third was made from a library that had only
  // texto, so the missing captura-1 is taken as unknown to it, not as deleted, and stays.
  // Replacing the waiting save would have left just captura-2 and texto.
  EXPECT_EQ(ids, (std::vector<std::string>{"captura-2", "captura-1", "texto"}));
}

TEST_F(CommandDispatch, APollAskedWhileTheSameOneWaitsIsAnsweredByIt) {
  with_windows({"main"});
  const auto gate = home.tmp() / "gate";
  bin.add_script("osascript", "while [ ! -e '" + gate.string() + "' ]; do sleep 0.01; done");
  std::vector<std::shared_ptr<Recorder>> recorders;
  for (int i = 0; i < 4; ++i) {
    recorders.push_back(std::make_shared<Recorder>());
    ASSERT_TRUE(dispatch_command(
        app, state, shell::Invocation{"list_open_windows", json::Value::object(), "main", recorders.back()}));
    // Only the first poll is waited for, until its child is seen running. Without this it might
    // still be queued when the second is asked, and all four could share one run, giving a count
    // of 1 instead of 2.
    if (i == 0) ASSERT_TRUE(testing::until([&] { return bin.calls("osascript").size() == 1; }));
  }
  testing::write_file(gate, "");
  app.wait_idle();
  // The first ran at once; the three asked meanwhile shared one run.
  EXPECT_EQ(bin.calls("osascript").size(), 2u);
  for (const auto& r : recorders) {
    ASSERT_EQ(r->answers().size(), 1u);
    // Sharing a run still answers each recorder separately, with equal content.
    EXPECT_EQ(r->answers()[0], recorders[0]->answers()[0]);
  }
}

TEST_F(CommandDispatch, AHungMediaReadingDoesNotHoldTheWindowList) {
  with_windows({"main"});
  const auto gate = home.tmp() / "gate";
  // The media player's script hangs until the test lets it go; the window list's ends at once.
  bin.add_script("osascript",
                 "case \"$2\" in *spotifyRunning*) while [ ! -e '" + gate.string() + "' ]; do sleep 0.01; done;; esac");
  auto media = std::make_shared<Recorder>();
  ASSERT_TRUE(dispatch_command(app, state, shell::Invocation{"get_media_track", json::Value::object(), "main", media}));
  // Makes sure the media script is really hanging before the window list is asked. Otherwise the
  // list might simply have finished first and the test would prove nothing.
  ASSERT_TRUE(testing::until([&] { return bin.calls("osascript").size() == 1; }));
  auto windows = std::make_shared<Recorder>();
  ASSERT_TRUE(
      dispatch_command(app, state, shell::Invocation{"list_open_windows", json::Value::object(), "main", windows}));
  // Waits for this answer alone. wait_idle would block on the media reading, whose gate is still
  // closed.
  EXPECT_TRUE(testing::until([&] { return windows->answers().size() == 1; }));
  EXPECT_TRUE(media->answers().empty()) << "the media reading is still running";
  testing::write_file(gate, "");
  app.wait_idle();
  EXPECT_EQ(media->answers().size(), 1u);
}

TEST_F(CommandDispatch, QuitWritesTheLibrarySavesAskedBeforeIt) {
  with_windows({"main"});
  ASSERT_TRUE(setup_app(app, tray_config(shell::AppDescription{})));
  // Lets the start-up load finish, so the only library work pending at quit is the save below.
  app.wait_idle();
  ClipboardLibraryData big;
  // 16 MiB, so the write takes long enough that it may well be unfinished when quit is chosen.
  big.clips.push_back(ClipItem{.id = "grande", .content = std::string(16 << 20, 'x'), .clip_type = "text"});
  ASSERT_TRUE(dispatch_command(
      app, state,
      shell::Invocation{
          "save_clipboard_library", {{"data", json::to_value(big)}}, "main", std::make_shared<Recorder>()}));
  // Quit itself has to finish the pending save before it returns. Nothing is pumped between this
  // and the read below, so a write left for later would show as an older library.
  ASSERT_TRUE(app.choose_tray_item("quit"));
  // The file is read the moment quit has returned, before anything else gets to run.
  EXPECT_EQ(app.exit_code(), 0);
  EXPECT_EQ(ClipboardService::load(), big);
  // Runs what is still queued, such as the save's reply, before the fixture is taken down.
  app.wait_idle();
}

TEST_F(CommandDispatch, ALaunchNeverHoldsAFocusACloseOrAMediaKey) {
  with_windows({"main"});
  const auto gate = home.tmp() / "gate";
  // An `open` that has not handed its document over yet, until the test lets it go.
  bin.add_script("open", "while [ ! -e '" + gate.string() + "' ]; do sleep 0.01; done");
  auto launch = std::make_shared<Recorder>();
  ASSERT_TRUE(
      dispatch_command(app, state, shell::Invocation{"launch_app", {{"path", "/home/u/notas.txt"}}, "main", launch}));
  // The launch must hold its worker before the other commands are asked, so the test waits until
  // the child has been started.
  ASSERT_TRUE(testing::until([&] { return bin.calls("open").size() == 1; }));
  const std::vector<std::pair<std::string, json::Value>> asked = {
      {"focus_window", {{"hwnd", 41}}},
      {"close_window", {{"hwnd", 42}}},
      {"send_media_command", {{"command", "playpause"}}},
  };
  for (const auto& [name, args] : asked) {
    auto r = std::make_shared<Recorder>();
    ASSERT_TRUE(dispatch_command(app, state, shell::Invocation{name, args, "main", r}));
    // Each command is answered before the next one is asked, while the launch is still blocked on
    // its gate.
    EXPECT_TRUE(testing::until([&] { return r->answers().size() == 1; })) << name;
  }
  EXPECT_TRUE(launch->answers().empty()) << "the launch is still under way";
  testing::write_file(gate, "");
  app.wait_idle();
  // The reply comes only after the open program has returned.
  EXPECT_EQ(launch->answers(),
            (std::vector<json::Value>{json::Value{{"reply", "Aplicativo iniciado: /home/u/notas.txt"}}}));
}

TEST_F(CommandDispatch, QuitEndsTheChildProgramsStillRunning) {
  with_windows({"main"});
  ASSERT_TRUE(setup_app(app, tray_config(shell::AppDescription{})));
  app.wait_idle();
  const auto pids = home.tmp() / "pids";
  // Every script waits (for the user, a stuck player, a long recognition) with a program of its
  // own: the chooser's window, tesseract.
  bin.add_script("osascript",
                 "sleep 600 &\necho $! >> '" + pids.string() + "'\necho $$ >> '" + pids.string() + "'\nwait");
  const std::vector<std::pair<std::string, json::Value>> asked = {
      {"select_file", json::Value::object()},
      {"extract_image_ocr", {{"windowsPath", "/tmp/print.png"}}},
      {"get_media_track", json::Value::object()},
      {"list_open_windows", json::Value::object()},
  };
  std::vector<std::shared_ptr<Recorder>> recorders;
  for (const auto& [name, args] : asked) {
    recorders.push_back(std::make_shared<Recorder>());
    ASSERT_TRUE(dispatch_command(app, state, shell::Invocation{name, args, "main", recorders.back()}));
  }
  // Reads back the process ids noted so far. The file does not exist until the first script has
  // run, which counts as none.
  const auto started = [&] {
    std::istringstream in(std::filesystem::exists(pids) ? testing::read_file(pids) : "");
    std::vector<pid_t> all;
    for (pid_t p = 0; in >> p;) all.push_back(p);
    return all;
  };
  // Four commands with two processes each make eight ids. Quitting earlier could catch a script
  // that had not yet noted its own.
  ASSERT_TRUE(testing::until([&] { return started().size() == 2 * asked.size(); }));
  ASSERT_TRUE(app.choose_tray_item("quit"));
  EXPECT_EQ(app.exit_code(), 0);
  for (pid_t pid : started()) {
    EXPECT_TRUE(testing::until([&] {
      // Signal 0 sends nothing and only asks whether the process exists.
      if (::kill(pid, 0) != 0) return true;
      const std::string stat = testing::read_file("/proc/" + std::to_string(pid) + "/stat");
      // A killed process that nobody has reaped yet still exists as a zombie, state Z, and counts
      // as ended. The state letter follows the program name in parentheses, which may itself hold
      // a parenthesis, so the search goes from the last one and skips it and the space.
      return stat.substr(stat.rfind(')') + 2, 1) == "Z";
    })) << "pid "
        << pid;
  }
  app.wait_idle();
  // Having its child killed does not cost a command its reply: each one is still answered exactly
  // once.
  for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(recorders[i]->answers().size(), 1u) << asked[i].first;
  // Nothing more is started on the way out.
  const auto [handled, answers] = call("select_file");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers[0]["error"].get<std::string>().find(process::kClosingMessage), std::string::npos) << answers[0];
  // The count is still eight, so the refused command did not start a script before it was turned
  // down.
  EXPECT_EQ(started().size(), 2 * asked.size());
}

TEST_F(CommandDispatch, ARefusedLibrarySaveLeavesAWarnRecord) {
  with_windows({"main"});
  log::set_console_to_stderr(true);
  // The limit is 4096 bytes and the clip alone holds 8192, so the save is bound to be refused.
  testing::ScopedEnv lowered("NORVIX_MAX_DATA_FILE_BYTES", "4096");
  ClipboardLibraryData library;
  library.clips.push_back(ClipItem{.id = "a", .content = std::string(8192, 'a'), .clip_type = "text"});
  auto r = std::make_shared<Recorder>();
  ASSERT_TRUE(dispatch_command(
      app, state, shell::Invocation{"save_clipboard_library", {{"data", json::to_value(library)}}, "main", r}));
  app.wait_idle();
  const json::Value refused = r->answers().at(0);
  ASSERT_TRUE(refused["error"].is_string()) << refused;
  const std::string logged = testing::read_file(log::file_path());
  // The record names the asking window and ends with the very text the page received. The log is
  // searched, not compared whole, because it may hold other records.
  EXPECT_NE(logged.find("[app_lib][WARN] Salvamento da biblioteca de clipboard (janela main) recusado: " +
                        refused["error"].get<std::string>() + "\n"),
            std::string::npos)
      << logged;
}

TEST_F(CommandDispatch, APasteGivesTheFocusBackBeforeTheKeystrokeUnlessThereIsNothingToPaste) {
  with_windows({"main"});
  // An empty text is answered as a success but does not touch the focus, so the counter stays at
  // 0.
  EXPECT_EQ(call("paste_into_active_app", {{"text", ""}}).second[0], (json::Value{{"reply", nullptr}}));
  EXPECT_EQ(app.focus_restores(), 0u);
  EXPECT_EQ(call("paste_into_active_app", {{"text", "olá"}}).second[0], (json::Value{{"reply", nullptr}}));
  EXPECT_EQ(app.focus_restores(), 1u);
}

TEST_F(CommandDispatch, APasteFromTheLibraryGivesTheFocusBackBeforeItHidesThatWindow) {
  with_windows({"main", "clipboard-library"});
  // The library window was created hidden, so it has to be shown first. Without this its being
  // hidden at the end would say nothing about the paste.
  ASSERT_TRUE(app.run_on_ui([&] { return app.get_window("clipboard-library")->show(); }));
  EXPECT_EQ(call("paste_into_active_app", {{"text", "olá"}}).second[0], (json::Value{{"reply", nullptr}}));
  EXPECT_EQ(app.focus_restores(), 1u);
  // The set of windows visible at the moment the focus was given back. The library is still in it,
  // which fixes the order: focus first, hiding after.
  EXPECT_EQ(app.visible_at_last_focus_restore(), (std::vector<std::string>{"main", "clipboard-library"}));
  EXPECT_EQ(app.windows_state()["clipboard-library"]["visible"], json::Value(false));
}

TEST_F(CommandDispatch, AMissingAuxiliaryWindowIsCreatedWithoutAnEvent) {
  with_windows({"main"});
  EXPECT_EQ(call("open_clipboard_library_window").second[0], (json::Value{{"reply", nullptr}}));
  auto created = app.get_window("clipboard-library");
  ASSERT_TRUE(created);
  EXPECT_TRUE(*created->is_visible());
  EXPECT_EQ(created->outer_size()->width, 1020u);
  // An opening event goes out when the window already exists, as in the asynchronous test above. A
  // window that had to be created gets none.
  EXPECT_TRUE(app.take_events().empty());

  auto desktop = app.desktop();
  // Faults are set on a copy of the desktop and take effect once it is handed back with
  // set_desktop. Every later create_window then fails, until another desktop is set.
  desktop.fail = {"create_window"};
  app.set_desktop(desktop);
  EXPECT_EQ(call("open_settings_window").second[0],
            (json::Value{{"error", "Falha ao criar janela de ajustes: falha simulada: create_window"}}));
  // A failed creation leaves no half-made window registered under the label.
  EXPECT_FALSE(app.get_window("settings"));
  // Closing a window that does not exist is answered as done, not as an error.
  EXPECT_EQ(call("close_settings_window").second[0], (json::Value{{"reply", nullptr}}));
}

TEST_F(CommandDispatch, SetupBuildsTheMenuAndSkipsAMissingDock) {
  // There is no "main" here, so setup has to get past the step that concerns the dock and still
  // build the tray.
  with_windows({"settings"});
  const shell::TrayConfig tray = tray_config(shell::AppDescription{});
  ASSERT_TRUE(setup_app(app, tray));
  const auto set = app.tray();
  ASSERT_TRUE(set);
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& i : set->items) items.emplace_back(i.id, i.text);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                       {"show", "Exibir / Ocultar Dock"},
                       {"quick-paste", "Quick Paste Anywhere (Ctrl+Alt+V)"},
                       {"clipboard-library", "Biblioteca de Clipboard & OCR (Ctrl+Alt+L)"},
                       {"settings", "Ajustes do Norvix Dock..."},
                       {"quit", "Sair do Norvix Dock"},
                   }));
  EXPECT_EQ(set->tooltip, "Norvix Dock");
  EXPECT_TRUE(set->icon_rgba.empty());
  // No dock window: the state stays false, and the hotkey listener still ran (its load on a worker).
  EXPECT_FALSE(IGNORE_CURSOR_STATE.load());
  // The library file is created by the load on a worker, so it is looked for only once that has
  // finished.
  app.wait_idle();
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "clipboard_library.json"));

  auto desktop = app.desktop();
  desktop.fail = {"tray"};
  app.set_desktop(desktop);
  // A tray that cannot be made fails the whole setup, whereas a missing dock window does not.
  EXPECT_FALSE(setup_app(app, tray));
}

TEST_F(CommandDispatch, StatusBarOpeningThatFailsShowsAndReportsNothing) {
  with_windows({"main"});
  ASSERT_TRUE(setup_app(app, tray_config(shell::AppDescription{})));
  app.wait_idle();
  // The fault is set after setup has succeeded, so the tray is in place and only the windows it
  // opens fail.
  auto desktop = app.desktop();
  desktop.fail = {"create_window"};
  app.set_desktop(desktop);
  for (const char* id : {"settings", "clipboard-library"}) {
    ASSERT_TRUE(app.choose_tray_item(id));
    app.wait_idle();
    EXPECT_FALSE(app.get_window(id)) << id;
  }
  EXPECT_TRUE(app.take_events().empty());
  // No exit code means the application goes on running after the failed openings.
  EXPECT_FALSE(app.exit_code());
  EXPECT_TRUE(*app.get_window("main")->is_visible());
}

// Ten at least: the command lanes each hold one while a child or a dialog runs.
TEST(WorkerPool, OneWorkerPerProcessorAtLeastTenAndTasksSurviveEachOther) {
  auto& pool = shell::WorkerPool::shared();
  // hardware_concurrency may give 0 when the number is unknown, and the floor covers that too: 0
  // or 4 processors give 10 workers, 16 give 16.
  const size_t expected = std::max(10u, std::thread::hardware_concurrency());
  // Comes first on purpose: if the exception ended its worker, one too few would be left and the
  // latch below would never open.
  pool.spawn([] { throw std::runtime_error("boom"); });
  // Shared with the tasks, which outlive the test if they never all run.
  auto done = std::make_shared<std::atomic<int>>(0);
  auto all = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(expected));
  // As many tasks as workers, each waiting for all the others: only runs when they run at once.
  for (size_t i = 0; i < expected; ++i) {
    pool.spawn([done, all] {
      all->arrive_and_wait();
      ++*done;
    });
  }
  // A deadline is needed because a pool that is too small leaves its tasks waiting on the latch
  // for good. With one, the test fails instead of hanging.
  EXPECT_TRUE(testing::until([&] { return done->load() == static_cast<int>(expected); }, std::chrono::seconds(30)));
  EXPECT_EQ(pool.worker_count(), expected);
}

TEST(HeadlessShell, WindowOperationsOffTheUiThreadFail) {
  HeadlessApp app;
  app.create_initial_window(window_config("main", true));
  Status shown;
  // Joined at once, so the result is complete before the check. The call fails on its own and does
  // not wait for the UI thread.
  std::thread([&] { shown = app.get_window("main")->show(); }).join();
  EXPECT_FALSE(shown);
  // run_on_ui brings it back to the UI thread.
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    shown = app.run_on_ui([&] { return app.get_window("main")->show(); });
    finished = true;
  });
  // The worker is blocked until the UI thread runs its call, so this thread has to keep pumping.
  // Joining the worker first would leave each waiting for the other.
  EXPECT_TRUE(testing::until(
      [&] {
        app.wait_idle();
        return finished.load();
      },
      std::chrono::seconds(30), std::chrono::milliseconds(1)));
  worker.join();
  EXPECT_TRUE(shown);
}

TEST(HeadlessShell, ClipboardTextIsAnsweredLaterOnTheUiThread) {
  HeadlessApp app;
  // [desktop patch, text answered (nullopt: none), fails]
  const std::vector<std::tuple<std::string, std::optional<std::string>, bool>> cases = {
      {R"({"clipboard":"de um terminal"})", "de um terminal", false},
      {R"({"clipboard":""})", "", false},
      {R"({"clipboard":null})", std::nullopt, false},
      {R"({"clipboard":"x","fail":["clipboard"]})", std::nullopt, true},
  };
  for (const auto& [patch, expected, fails] : cases) {
    ASSERT_TRUE(app.patch_desktop(json::Value::parse(patch))) << patch;
    // Three layers: the outer optional tells whether the callback ran, the Result whether the read
    // worked, and the inner optional whether the clipboard held text. An empty string counts as
    // text.
    std::optional<Result<std::optional<std::string>>> answer;
    // The callback writes to a local variable by reference, so it has to run before the round
    // ends. The wait_idle below sees to that.
    app.read_clipboard_text([&](Result<std::optional<std::string>> text) { answer = std::move(text); });
    EXPECT_FALSE(answer) << "answered before the UI loop ran";
    app.wait_idle();
    ASSERT_TRUE(answer) << patch;
    EXPECT_EQ(!*answer, fails) << patch;
    if (!fails) {
      EXPECT_EQ(**answer, expected) << patch;
    }
  }
  Desktop d = Desktop::defaults();
  EXPECT_FALSE(shell::headless::apply_desktop_json(d, json::Value::parse(R"({"clipboard":1})")));
}

TEST(HeadlessShell, DesktopPatchesAreCheckedWhole) {
  // All the patches go to this one desktop in turn, the refused ones first and then one that is
  // accepted.
  Desktop d = Desktop::defaults();
  const std::vector<std::string> bad = {
      R"({"monitors":[{"width":-1}]})",
      R"({"pointer":[1]})",
      R"({"holding_monitor":-1})",
      R"({"fail":"move"})",
      R"({"fail":["move","mvoe"]})",
      R"({"main":{"inner_offset":[1,2,3]}})",
      R"({"nope":1})",
      R"([])",
  };
  for (const auto& text : bad) {
    EXPECT_FALSE(shell::headless::apply_desktop_json(d, json::Value::parse(text))) << text;
  }
  ASSERT_TRUE(shell::headless::apply_desktop_json(
      d, json::Value::parse(R"({"monitors":[{"name":null,"x":-5,"width":800,"height":600}],"pointer":[1.5,2]})")));
  ASSERT_EQ(d.monitors.size(), 1u);
  EXPECT_FALSE(d.monitors[0].monitor.name);
  EXPECT_EQ(d.monitors[0].monitor.work_area.position.x, -5);
  EXPECT_EQ(d.monitors[0].monitor.work_area.size.width, 800u);
  EXPECT_EQ(d.pointer.x, 1.5);
  EXPECT_EQ(d.main.size.width, 1360u);  // untouched key keeps its value
}

// Pairs each fault name with the operation it is meant to break and runs that operation before and
// after naming it. The names are also compared with the shell's own list, so the two cannot drift
// apart.
TEST(HeadlessShell, EveryFaultNameFailsItsOperationAndNoOtherNameIsTaken) {
  using Call = std::function<bool(HeadlessApp&, shell::Window&)>;
  const auto ok = [](const auto& result) { return static_cast<bool>(result); };
  const std::vector<std::pair<std::string, Call>> cases = {
      {"monitors", [&](HeadlessApp& a, shell::Window&) { return ok(a.available_monitors()); }},
      {"primary_monitor", [&](HeadlessApp& a, shell::Window&) { return ok(a.primary_monitor()); }},
      {"current_monitor", [&](HeadlessApp&, shell::Window& w) { return ok(w.current_monitor()); }},
      {"outer_size", [&](HeadlessApp&, shell::Window& w) { return ok(w.outer_size()); }},
      {"inner_position", [&](HeadlessApp&, shell::Window& w) { return ok(w.inner_position()); }},
      {"inner_size", [&](HeadlessApp&, shell::Window& w) { return ok(w.inner_size()); }},
      {"scale_factor", [&](HeadlessApp&, shell::Window& w) { return ok(w.scale_factor()); }},
      {"pointer", [&](HeadlessApp& a, shell::Window&) { return ok(a.cursor_position()); }},
      {"set_ignore_cursor_events",
       [&](HeadlessApp&, shell::Window& w) { return ok(w.set_ignore_cursor_events(true)); }},
      {"start_dragging", [&](HeadlessApp&, shell::Window& w) { return ok(w.start_dragging()); }},
      {"create_window",
       [&](HeadlessApp& a, shell::Window&) { return ok(a.create_window(window_config("other", true))); }},
      {"move",
       [&](HeadlessApp&, shell::Window& w) {
         return ok(w.set_position({1, 2}));
       }},
      {"show", [&](HeadlessApp&, shell::Window& w) { return ok(w.show()); }},
      {"hide", [&](HeadlessApp&, shell::Window& w) { return ok(w.hide()); }},
      {"focus", [&](HeadlessApp&, shell::Window& w) { return ok(w.set_focus()); }},
      {"unminimize", [&](HeadlessApp&, shell::Window& w) { return ok(w.unminimize()); }},
      {"is_visible", [&](HeadlessApp&, shell::Window& w) { return ok(w.is_visible()); }},
      {"is_minimized", [&](HeadlessApp&, shell::Window& w) { return ok(w.is_minimized()); }},
      {"outer_position", [&](HeadlessApp&, shell::Window& w) { return ok(w.outer_position()); }},
      {"set_visible_on_all_workspaces",
       [&](HeadlessApp&, shell::Window& w) { return ok(w.set_visible_on_all_workspaces(true)); }},
      {"emit", [&](HeadlessApp& a, shell::Window&) { return ok(a.emit("e", nullptr)); }},
      {"tray", [&](HeadlessApp& a, shell::Window&) { return ok(a.set_tray({}, [](const std::string&) {})); }},
      {"clipboard",
       [&](HeadlessApp& a, shell::Window&) {
         // The clipboard answers through a callback on the UI loop, so the loop has to run before
         // the result can be returned.
         bool read = false;
         a.read_clipboard_text([&](Result<std::optional<std::string>> text) { read = ok(text); });
         a.wait_idle();
         return read;
       }},
  };
  std::set<std::string> named;
  for (const auto& [name, operation] : cases) named.insert(name);
  // Comparing whole sets catches both a listed operation without a case here and a case whose name
  // the shell does not list.
  EXPECT_EQ(named, std::set<std::string>(shell::headless::kOperations.begin(), shell::headless::kOperations.end()));

  for (const auto& [name, operation] : cases) {
    // Every case gets a fresh application, so what an earlier operation did, such as hiding the
    // window, cannot affect the next.
    Desktop desktop = Desktop::defaults();
    HeadlessApp app(desktop);
    auto main = app.create_initial_window(window_config("main", true));
    // Shows that the operation works at first, so the failure further down can only come from the
    // fault.
    EXPECT_TRUE(operation(app, *main)) << name << " succeeds while nothing fails";
    desktop.fail = {name};
    app.set_desktop(desktop);
    EXPECT_FALSE(operation(app, *main)) << name << " fails once named";
  }

  // A name outside the list is refused wherever a desktop is given, and changes nothing.
  Desktop mistyped = Desktop::defaults();
  mistyped.fail = {"mvoe"};
  EXPECT_THROW(HeadlessApp{mistyped}, std::invalid_argument);
  HeadlessApp app;
  EXPECT_THROW(app.set_desktop(mistyped), std::invalid_argument);
  EXPECT_TRUE(app.desktop().fail.empty());
  const auto refused = app.patch_desktop(json::Value::parse(R"({"fail":["move","mvoe"]})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "desktop: `fail` names an unknown operation `mvoe`");
  // The valid "move" in the same list is not kept either: a patch with one bad name is refused as
  // a whole.
  EXPECT_TRUE(app.desktop().fail.empty());
}

TEST(RunEntry, ExitStatusComesFromTheShell) {
  // In this style the child process runs the test program afresh instead of just forking. That
  // matters because earlier tests have started worker threads, and a fork copies only the calling
  // thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const shell::Runner ok = [](const shell::AppDescription& d, shell::Handlers h) -> Result<int> {
    // The description is the compiled-in one, and every handler is registered.
    return d.windows.size() == 3 && h.setup && h.dispatch && h.on_window_event ? 7 : 1;
  };
  // run ends the process with the shell's status and does not return, so it is tried in a child
  // process. A status of 7 shows that the checks inside the runner held, as otherwise it gives 1.
  EXPECT_EXIT(run(ok), ::testing::ExitedWithCode(7), "");
  const shell::Runner broken = [](const shell::AppDescription&, shell::Handlers) -> Result<int> { return err("boom"); };
  // A shell that cannot start gives status 101, with the reason on the error stream after a fixed
  // prefix.
  EXPECT_EXIT(run(broken), ::testing::ExitedWithCode(101), "Erro ao inicializar o Norvix Dock: boom");
}

TEST(CommandContract, DescribesEveryCommandWithItsArgumentsAndReply) {
  const json::Value contract = command_contract();
  // The count is checked as well as the set below, because a set would hide a command listed
  // twice.
  ASSERT_EQ(contract["commands"].size(), testing::kAllCommands.size());
  std::set<std::string> names;
  for (const auto& command : contract["commands"]) names.insert(command["name"].get<std::string>());
  EXPECT_EQ(names, std::set<std::string>(testing::kAllCommands.begin(), testing::kAllCommands.end()));

  auto command = [&](std::string_view name) {
    for (const auto& c : contract["commands"])
      if (c["name"] == name) return c;
    // An unknown name gives a null value, so a comparison below fails plainly instead of reading a
    // missing entry.
    return json::Value();
  };
  EXPECT_EQ(command("register_app_bar")["args"], json::Value::parse(R"([{"name":"hwnd","type":"i64","required":true},
                                   {"name":"position","type":"string","required":true},
                                   {"name":"height","type":"i32","required":true}])"));
  // An optional argument appears in two places, in its type and as required false.
  EXPECT_EQ(command("position_dock_window")["args"],
            json::Value::parse(R"([{"name":"position","type":{"optional":"string"},"required":false},
                                   {"name":"monitorIndex","type":{"optional":"u64"},"required":false}])"));
  EXPECT_EQ(command("get_workspaces")["reply"], json::Value::parse(R"({"array":{"record":"Workspace"}})"));
  EXPECT_EQ(command("save_config")["reply"], "null");
  // Records are listed once, with the fields the readers take.
  EXPECT_EQ(contract["records"]["ClipCollection"]["fields"].size(), 3u);
  EXPECT_TRUE(contract["records"].contains("ShortcutConfig"));
}

TEST(CommandContract, ListsTheEventsWithTheirPayloads) {
  const json::Value contract = command_contract();
  std::map<std::string, json::Value> payloads;
  for (const auto& event : contract["events"]) payloads[event["name"].get<std::string>()] = event["payload"];
  // The complete map is compared, so adding, renaming or retyping an event means changing this
  // list too.
  EXPECT_EQ(payloads, (std::map<std::string, json::Value>{
                          {"config-updated", json::Value::parse(R"({"record":"AppConfig"})")},
                          {"clipboard-library-updated", json::Value::parse(R"({"record":"SavedClipboardLibrary"})")},
                          {"settings-opened", "null"},
                          {"clipboard-library-opened", "null"},
                          {"global-hotkey", "string"},
                          {"cursor-moved", "any"},
                      }));
  // A record named only by a payload is listed too.
  EXPECT_TRUE(contract["records"].contains("ClipItem"));

  EXPECT_TRUE(check_event_payload("global-hotkey", "quick-paste"));
  EXPECT_TRUE(check_event_payload("settings-opened", nullptr));
  EXPECT_FALSE(check_event_payload("settings-opened", "x"));
  // An empty object is not an AppConfig: the payload is read as the record, and the fields it
  // lacks make it fail.
  EXPECT_FALSE(check_event_payload("config-updated", json::Value::object()));
  // An unknown event name is an error of its own, whatever the payload is.
  EXPECT_EQ(check_event_payload("config-update", nullptr).error(), "unknown event `config-update`");
}

TEST(CommandContract, ChecksValuesWithTheCommandsOwnReaders) {
  // Arguments: the dispatcher's own messages.
  EXPECT_EQ(check_command_args("launch_app", json::Value::object()).error(),
            missing_argument_message("launch_app", "path"));
  EXPECT_EQ(check_command_args("focus_window", {{"hwnd", 2.5}}).error(),
            invalid_argument_message("focus_window", "hwnd", "invalid type: floating point `2.5`, expected i64"));
  // Both of this command's arguments are optional, so an empty object is accepted.
  EXPECT_TRUE(check_command_args("position_dock_window", json::Value::object()));

  struct Case {
    const char* command;
    const char* reply;
    bool reads;
  };
  // Replies close to each type's edge: a cursor may be null but not a single number, a workspace
  // without widgets is refused, and so is a negative monitor index. An unknown command accepts no
  // reply at all.
  const Case cases[] = {
      {"get_cursor_in_window", "[1.5, 2]", true},
      {"get_cursor_in_window", "null", true},
      {"get_cursor_in_window", "[1]", false},
      {"extract_icon", "null", true},
      {"extract_icon", "\"icon\"", false},
      {"select_file", "null", true},
      {"get_workspaces", R"([{"id":"w","name":"W","color":"#fff","pinned_apps":[],"widgets":[]}])", true},
      {"get_workspaces", R"([{"id":"w","name":"W","color":"#fff","pinned_apps":[]}])", false},
      {"list_monitors", R"([{"index":-1,"name":"x","width":1,"height":1,"is_current":true}])", false},
      {"no_such_command", "null", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<bool>(check_command_reply(c.command, json::Value::parse(c.reply))), c.reads)
        << c.command << " " << c.reply;
  }
}

}  // namespace
}  // namespace norvix
