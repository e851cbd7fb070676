// The desktop manager: running applications through a fake osascript, focus and close,
// the file chooser and the start-at-login property list and desktop autostart entry.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "os/windows/windows_os_manager.hpp"
#include "support/harness.hpp"
#include "support/log.hpp"
#include "support/process.hpp"

namespace norvix {
namespace {

namespace fs = std::filesystem;
using testing::FakeBin;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;

// Forwards the manager's built-in list, so the fallback tests compare against whatever the manager
// holds; only WindowInfoJson pins its contents, and a changed sample has to be updated there.
std::vector<WindowInfo> samples() {
  return WindowsOSManager::sample_windows();
}

// Finds the last character that is not a line feed, then the line feed before it, and returns what
// lies between. For "a\nbc\n" the end is index 3 and the line feed is at index 1, so two
// characters from index 2 give "bc". A log that is empty or holds only line feeds gives "".
std::string last_log_line() {
  const std::string all = testing::read_file(log::file_path());
  const auto end = all.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const auto start = all.rfind('\n', end);
  return all.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// One run of the listing: what the fake osascript prints, the code it exits with, and the windows
// that must come back in the same order.
struct ListCase {
  const char* label;
  std::string output;
  int exit_code;
  std::vector<WindowInfo> expected;
};

// The exit code alone decides between parsed output and samples: the same "42|Safari" gives one
// window with code 0 and the sample list with code 1. Malformed lines are skipped one by one and
// never make the whole listing fail.
TEST(DesktopWindows, ListParsesLinesAndFallsBackToSamplesOnlyWhenTheScriptFails) {
  // An id must be plain decimal digits with an optional plus sign and must fit in 64 unsigned
  // bits. 18446744073709551615 is kept and the next number up is skipped. The line splits at the
  // first bar, so "42|My|App" has the name "My|App", and the process name is the title in lower
  // case.
  const std::vector<ListCase> cases = {
      {"two entries, a line without a bar skipped",
       "42|Safari\nno bar here\n7|Mail\n",
       0,
       {{42, "Safari", "safari", false}, {7, "Mail", "mail", false}}},
      {"spaces around both parts", "  42 |  Safari  \n", 0, {{42, "Safari", "safari", false}}},
      {"leading plus", "+42|Safari\n", 0, {{42, "Safari", "safari", false}}},
      {"bad ids skipped", "-42|A\n4 2|B\n|C\n+|D\n0x1|E\n18446744073709551616|F\n1|ok\n", 0, {{1, "ok", "ok", false}}},
      {"largest id", "18446744073709551615|Max\n", 0, {{18446744073709551615ULL, "Max", "max", false}}},
      {"name keeps further bars", "42|My|App\n", 0, {{42, "My|App", "my|app", false}}},
      {"carriage returns dropped", "1|One\r\n2|Two\r\n", 0, {{1, "One", "one", false}, {2, "Two", "two", false}}},
      {"Unicode lower case", "9|ÉDITEUR Ñ\n", 0, {{9, "ÉDITEUR Ñ", "éditeur ñ", false}}},
      {"lower case beyond Latin-1, whatever the locale",
       "8|ТЕЛЕГРАМ ΑΘΗΝΑ Ā İ\n",
       0,
       {{8, "ТЕЛЕГРАМ ΑΘΗΝΑ Ā İ", "телеграм αθηνα ā i\u0307", false}}},
      {"empty name kept", "5|\n", 0, {{5, "", "", false}}},
      {"no trailing line feed", "3|Notes", 0, {{3, "Notes", "notes", false}}},
      // A script that ran is believed, even when it found no application.
      {"empty output", "", 0, {}},
      {"nothing readable", "garbage\n-1|x\n", 0, {}},
      {"failing script", "42|Safari\n", 1, samples()},
      {"failing script without output", "", 1, samples()},
  };
  // Each row gets its own FakeBin, so the recorded calls belong to that row alone and a count of
  // one is meaningful.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeBin bin;
    bin.add("osascript", c.output, c.exit_code);
    EXPECT_EQ(WindowsOSManager().list_open_windows(), c.expected);
    const auto calls = bin.calls("osascript");
    // Fatal checks, because the lines below index into the call and its arguments.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0], "-e");
  }
}

// Checks fragments instead of the whole script, so its wording may change as long as it still
// skips background processes, the dock itself and Finder, and still joins id and name with the bar
// and line feed that the parser splits on.
TEST(DesktopWindows, ListScriptLeavesOutTheDockAndFinder) {
  FakeBin bin;
  bin.add("osascript", "1|A\n");
  (void)WindowsOSManager().list_open_windows();
  // The at() calls throw when osascript was not run or got fewer than two arguments, which fails
  // the test instead of reading past the end.
  const std::string script = bin.calls("osascript").at(0).args.at(1);
  for (const char* part : {"tell application \"System Events\"", "background only is false", "unix id",
                           "is not \"norvix-dock\"", "is not \"Finder\"", "\"|\"", "linefeed"}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
  }
}

// With PATH naming only an empty folder, osascript cannot be found. Failing to start counts like a
// script that exits with an error, so the samples come back.
TEST(DesktopWindows, ListWithoutOsascriptAnswersSamples) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  EXPECT_EQ(WindowsOSManager().list_open_windows(), samples());
}

// Pins the key names, their order and the compact form without spaces. The raw strings are joined
// by the compiler into one line of JSON.
TEST(DesktopWindows, WindowInfoJson) {
  EXPECT_EQ(json::to_compact(samples()),
            R"([{"id":101,"title":"Google Chrome - Nova Guia","process_name":"chrome.exe","is_minimized":false},)"
            R"({"id":102,"title":"Visual Studio Code - norvix-dock","process_name":"code.exe","is_minimized":false},)"
            R"({"id":103,"title":"Terminal","process_name":"wt.exe","is_minimized":false}])");
}

// One call of focus_window or close_window, chosen by the close flag, with the script it must run
// and the text it must log.
struct FocusCase {
  const char* label;
  bool close;
  int64_t pid;
  int exit_code;
  const char* script;  // nullptr: no process may start
  const char* log;
};

// Every row expects success, even when the script exits with 1 because the process has ended: the
// outcome of the script is not reported to the caller. Zero and negative ids are logged too, but
// start no process.
TEST(DesktopWindows, FocusAndCloseRunScriptsOnlyForPositiveIds) {
  const std::vector<FocusCase> cases = {
      {"focus positive", false, 42, 0,
       "tell application \"System Events\" to set frontmost of (first process whose unix id is 42) to true",
       "Focando janela/processo: 42"},
      {"focus ended process", false, 77, 1,
       "tell application \"System Events\" to set frontmost of (first process whose unix id is 77) to true",
       "Focando janela/processo: 77"},
      {"focus zero", false, 0, 0, nullptr, "Focando janela/processo: 0"},
      {"focus negative", false, -5, 0, nullptr, "Focando janela/processo: -5"},
      {"close positive", true, 42, 0,
       "tell application \"System Events\" to tell (first process whose unix id is 42) to click (first button of "
       "front window whose subrole is \"AXCloseButton\")",
       "Fechando janela/processo: 42"},
      {"close zero", true, 0, 0, nullptr, "Fechando janela/processo: 0"},
      {"close negative", true, -5, 1, nullptr, "Fechando janela/processo: -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempHome home;
    FakeBin bin;
    // The fake is installed for the rows that expect no script as well; a call made by mistake
    // would then be recorded and noticed.
    bin.add("osascript", "", c.exit_code);
    const WindowsOSManager m;
    const Status s = c.close ? m.close_window(c.pid) : m.focus_window(c.pid);
    EXPECT_TRUE(s.ok());
    const auto calls = bin.calls("osascript");
    if (c.script == nullptr) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      // Comparing the whole argument list shows that the script is passed as a single argument
      // after -e, with the id already written into it.
      EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-e", c.script}));
    }
    const std::string line = last_log_line();
    // The first check finds the log target and level in front of the message. The second requires
    // the line to end with the message, so an id of 42 logged as 421 would not pass.
    EXPECT_NE(line.find(std::string("[app_lib::os::windows][INFO] ") + c.log), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - std::string(c.log).size()), c.log);
  }
}

// Neither call turns a missing osascript into an error, unlike select_file, which reports it.
TEST(DesktopWindows, FocusWithoutOsascriptStillSucceeds) {
  TempHome home;
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  EXPECT_TRUE(WindowsOSManager().focus_window(12).ok());
  EXPECT_TRUE(WindowsOSManager().close_window(12).ok());
}

// An expected value of nullopt means that nothing was chosen, which is a successful result and not
// an error.
struct ChooserCase {
  const char* label;
  std::string output;
  int exit_code;
  std::optional<std::string> expected;
};

// Surrounding white space goes first, then all trailing slashes. "/Applications/X.app///\n"
// becomes "/Applications/X.app", while "/\n" is left with nothing and so counts as no choice.
// After a non-zero exit the output is ignored, even if it holds a path.
TEST(DesktopWindows, FileChooserResults) {
  const std::vector<ChooserCase> cases = {
      {"bundle loses trailing slash", "/Applications/Safari.app/\n", 0, "/Applications/Safari.app"},
      {"plain file trimmed", "  /Users/ana/notas.txt \n", 0, "/Users/ana/notas.txt"},
      {"every trailing slash", "/Applications/X.app///\n", 0, "/Applications/X.app"},
      {"only a slash", "/\n", 0, std::nullopt},
      {"empty output", "", 0, std::nullopt},
      {"cancelled", "", 1, std::nullopt},
      {"failed with output", "/Applications/Safari.app/", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeBin bin;
    bin.add("osascript", c.output, c.exit_code);
    const auto r = WindowsOSManager().select_file();
    // Cancelling the dialog must stay distinct from a failure: the result is ok and holds no path.
    // The fatal check also protects the dereference that follows.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, c.expected);
    const auto calls = bin.calls("osascript");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"-e",
                                        "POSIX path of (choose file with prompt \"Selecione um Aplicativo:\" default "
                                        "location (POSIX file \"/Applications\"))"}));
  }
}

// Only a chooser that cannot be started is an error. The message carries the system's text and
// number for a missing file, so the test fixes both the prefix and the way system errors are
// formatted.
TEST(DesktopWindows, FileChooserWithoutOsascriptFails) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  const auto r = WindowsOSManager().select_file();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Erro ao abrir seletor no macOS: No such file or directory (os error 2)");
}

// The bytes are fixed in full, including the absence of a line feed after the closing tag. The
// space in the path needs no escaping, since the path has a string element of its own.
TEST(DesktopAutostart, PropertyListIsExact) {
  EXPECT_EQ(WindowsOSManager::autostart_plist("/Applications/Norvix Dock.app/Contents/MacOS/norvix-dock"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "    <key>Label</key>\n"
            "    <string>com.norvix.dock</string>\n"
            "    <key>ProgramArguments</key>\n"
            "    <array>\n"
            "        <string>/Applications/Norvix Dock.app/Contents/MacOS/norvix-dock</string>\n"
            "    </array>\n"
            "    <key>RunAtLoad</key>\n"
            "    <true/>\n"
            "</dict>\n"
            "</plist>");
}

// One path carries all five characters that XML reserves plus a byte that is not valid UTF-8. The
// byte turns into U+FFFD, written EF BF BD, because a single raw FF would make the document
// unreadable as UTF-8.
TEST(DesktopAutostart, PathIsEscapedForXml) {
  const std::string plist = WindowsOSManager::autostart_plist("/opt/a&b/<x>/\"q'\xFF");
  EXPECT_NE(plist.find("<string>/opt/a&amp;b/&lt;x&gt;/&quot;q&apos;\xEF\xBF\xBD</string>"), std::string::npos);
  // Well-formed as XML, when a checker is at hand.
  TempDir dir;
  testing::write_file(dir / "p.plist", plist);
  const auto r = process::output({"xmllint", {"--noout", (dir / "p.plist").string()}, {}});
  // A false result means that xmllint could not be started. The skip leaves the test here, after
  // the escaping check above has already run, so that check counts on machines without the tool.
  if (!r) GTEST_SKIP() << "xmllint not installed";
  EXPECT_TRUE(r->success) << r->stderr_bytes;
}

// Walks through the whole life of the file: created, overwritten when its content is stale,
// removed, and removed again without complaint.
TEST(DesktopAutostart, EnableWritesAndDisableRemoves) {
  TempHome home;
  // With the variable unset, the desktop entry that is written alongside lands below the temporary
  // home and not in a folder taken from the user's environment.
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  const WindowsOSManager m;
  const fs::path file = home.home() / "Library" / "LaunchAgents" / "com.norvix.dock.plist";
  // The manager registers the running program, which here is the test binary, so the expected text
  // is built from the same link that names it.
  const std::string expected = WindowsOSManager::autostart_plist(fs::read_symlink("/proc/self/exe").native());

  ASSERT_TRUE(m.set_autostart(true).ok());
  EXPECT_EQ(testing::read_file(file), expected);
  testing::write_file(file, "stale");
  ASSERT_TRUE(m.set_autostart(true).ok());
  EXPECT_EQ(testing::read_file(file), expected);

  ASSERT_TRUE(m.set_autostart(false).ok());
  EXPECT_FALSE(fs::exists(file));
  // A file that is already gone is not a failure.
  ASSERT_TRUE(m.set_autostart(false).ok());
}

// Disabling prepares the LaunchAgents folder even when there is nothing to remove; callers may
// find the folder afterwards in a home that never had it.
TEST(DesktopAutostart, DisableWithoutFileCreatesTheFolder) {
  TempHome home;
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  ASSERT_TRUE(WindowsOSManager().set_autostart(false).ok());
  EXPECT_TRUE(fs::is_directory(home.home() / "Library" / "LaunchAgents"));
}

// Three causes in turn: no home, a home path that is not valid UTF-8, and a target that can be
// neither replaced nor removed.
TEST(DesktopAutostart, Failures) {
  {
    ScopedEnv no_home("HOME", std::nullopt);
    // Both directions need the home folder to locate the files, so they fail with the same
    // message.
    for (bool enable : {true, false}) {
      const auto s = WindowsOSManager().set_autostart(enable);
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error(), "Variável HOME não encontrada no macOS");
    }
  }
  {
    ScopedEnv bad_home("HOME", std::string("/tmp/\xFF"));
    EXPECT_FALSE(WindowsOSManager().set_autostart(true).ok());
  }
  // Something that cannot be replaced or removed stands where the file goes.
  TempHome home;
  const fs::path file = home.home() / "Library" / "LaunchAgents" / "com.norvix.dock.plist";
  // Writing a file below the target path makes the target itself a non-empty folder. A file cannot
  // be renamed over it, and a plain removal refuses it.
  testing::write_file(file / "inside", "x");
  const auto on = WindowsOSManager().set_autostart(true);
  ASSERT_FALSE(on.ok());
  // Searching backwards from position 0 only matches at the start, so this tests the prefix and
  // leaves the system's own text after it open.
  EXPECT_EQ(on.error().rfind("Falha ao gravar LaunchAgent no macOS: ", 0), 0u) << on.error();
  const auto off = WindowsOSManager().set_autostart(false);
  ASSERT_FALSE(off.ok());
  EXPECT_EQ(off.error().rfind("Falha ao remover LaunchAgent no macOS: ", 0), 0u) << off.error();
  // The failed removal must not have deleted the folder's contents on the way.
  EXPECT_TRUE(fs::exists(file / "inside"));
}

// The path is quoted even when it holds no special character, and unlike the property list the
// entry ends with a line feed.
TEST(DesktopAutostart, DesktopEntryIsExact) {
  EXPECT_EQ(WindowsOSManager::autostart_desktop_entry("/opt/norvix-dock/bin/norvix-dock"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Norvix Dock\n"
            "Exec=\"/opt/norvix-dock/bin/norvix-dock\"\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

// The two layers of escaping add up. The path /opt/a"b first becomes a\"b by quoting and then
// a\\"b by string escaping, while a single backslash grows to two and then to four. Doing the
// layers in the other order would give different text.
TEST(DesktopAutostart, DesktopEntryQuotesTheExecutablePath) {
  struct Case {
    const char* label;
    std::string path;
    std::string exec_line;
  };
  // Quoting escapes " ` $ \ with a backslash and doubles %; the string escapes (undone first
  // by readers) then double every backslash and spell out line breaks and tabs.
  const std::vector<Case> cases = {
      {"spaces", "/home/ana/Meus Apps/Norvix Dock/norvix-dock",
       R"(Exec="/home/ana/Meus Apps/Norvix Dock/norvix-dock")"},
      {"double quote", "/opt/a\"b", R"(Exec="/opt/a\\"b")"},
      {"dollar", "/opt/$HOME/x", R"(Exec="/opt/\\$HOME/x")"},
      {"backtick", "/opt/`id`", R"(Exec="/opt/\\`id\\`")"},
      {"backslash", "/opt/a\\b", R"(Exec="/opt/a\\\\b")"},
      {"percent", "/opt/100%/d", R"(Exec="/opt/100%%/d")"},
      {"line break and tab", "/opt/a\nb\tc", R"(Exec="/opt/a\nb\tc")"},
      {"single quote and ampersand stay", "/opt/it's&co", R"(Exec="/opt/it's&co")"},
      {"invalid UTF-8 replaced", "/opt/\xFF", "Exec=\"/opt/\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    const std::string entry = WindowsOSManager::autostart_desktop_entry(c.path);
    // The line feeds on both sides make this match a complete line, so extra text before Exec or
    // after the closing quotation mark fails.
    EXPECT_NE(entry.find("\n" + c.exec_line + "\n"), std::string::npos) << c.label << "\n" << entry;
  }
}

// XDG_CONFIG_HOME counts only when it holds an absolute path. Unset, empty and relative values all
// lead back to .config under the given home.
TEST(DesktopAutostart, DesktopEntryFollowsXdgConfigHome) {
  TempHome home;
  TempDir config;
  const std::string name = "com.norvix.dock.desktop";
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(WindowsOSManager::autostart_desktop_entry_path(home.home()),
              home.home() / ".config" / "autostart" / name);
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
    EXPECT_EQ(WindowsOSManager::autostart_desktop_entry_path(home.home()), config.path() / "autostart" / name);
  }
  for (const char* unusable : {"", "relative/config"}) {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::string(unusable));
    EXPECT_EQ(WindowsOSManager::autostart_desktop_entry_path(home.home()), home.home() / ".config" / "autostart" / name)
        << unusable;
  }
}

// The two files are handled as a pair: enabling writes both, disabling removes both, and each
// holds the same executable path in its own format.
TEST(DesktopAutostart, EnableWritesTheDesktopEntryBesideThePropertyList) {
  TempHome home;
  TempDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
  const WindowsOSManager m;
  const std::string exe = fs::read_symlink("/proc/self/exe").native();
  const fs::path entry = config.path() / "autostart" / "com.norvix.dock.desktop";
  const fs::path plist = home.home() / "Library" / "LaunchAgents" / "com.norvix.dock.plist";

  ASSERT_TRUE(m.set_autostart(true).ok());
  EXPECT_EQ(testing::read_file(entry), WindowsOSManager::autostart_desktop_entry(exe));
  EXPECT_EQ(testing::read_file(plist), WindowsOSManager::autostart_plist(exe));
  // Neither the group nor others may write to the entry, since whoever can change it decides what
  // is started at login.
  EXPECT_EQ(fs::status(entry).permissions() & (fs::perms::group_write | fs::perms::others_write), fs::perms::none);
  testing::write_file(entry, "stale");
  ASSERT_TRUE(m.set_autostart(true).ok());
  EXPECT_EQ(testing::read_file(entry), WindowsOSManager::autostart_desktop_entry(exe));
  // Written in one step: nothing but the entry is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

  ASSERT_TRUE(m.set_autostart(false).ok());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(plist));
  ASSERT_TRUE(m.set_autostart(false).ok());
}

// Runs set_autostart(enable) as an unprivileged user when the tests run as root (root writes
// into any folder); answers the failure text, or "" on success.
std::string set_autostart_unprivileged(bool enable) {
  // Without root the permission checks already apply, so the call runs directly in the test
  // process.
  if (::geteuid() != 0) {
    const auto s = WindowsOSManager().set_autostart(enable);
    return s.ok() ? "" : s.error();
  }
  // The child has its own copy of memory, so the failure text comes back through this pipe; the
  // exit code only tells whether the transfer worked.
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Code 3 stands until the identity change has succeeded, 4 means that the text was not written
    // in full, and 0 that it was. An empty text writes zero bytes and so also ends with 0.
    int code = 3;
    // The group has to change first: once the user id is no longer root, the process may not
    // change its group any more.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      ::prctl(PR_SET_DUMPABLE, 1);  // so that /proc/self/exe stays readable
      const auto s = WindowsOSManager().set_autostart(enable);
      const std::string text = s.ok() ? "" : s.error();
      code = ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4;
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  // Reads until end of file, which comes only because the parent has closed its own writing end.
  // Reading before waiting also keeps a child with a long text from blocking on a full pipe.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Kept apart from the empty text that stands for success, so a child that crashed or could not
  // drop its rights cannot pass for a working call.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return text;
}

// A failure with the desktop entry must reach the caller even though the property list could be
// written. It is reported with the same LaunchAgent wording.
TEST(DesktopAutostart, ReadOnlyAutostartFolderFailsTheCommand) {
  TempHome home;
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  const fs::path folder = home.home() / ".config" / "autostart";
  const fs::path entry = folder / "com.norvix.dock.desktop";
  // Both folders are created up front, so that the locked autostart folder is the only thing that
  // can stop the call.
  fs::create_directories(home.home() / "Library" / "LaunchAgents");
  fs::create_directories(folder);
  // The call may run as a different user than the one who made these folders, so they are opened
  // to everybody. Using chmod after creation avoids the process mask, which would trim the mode.
  for (const fs::path& p :
       {home.home(), home.home() / "Library", home.home() / "Library" / "LaunchAgents", home.home() / ".config"}) {
    ::chmod(p.c_str(), 0777);
  }
  ::chmod(folder.c_str(), 0555);

  const std::string on = set_autostart_unprivileged(true);
  EXPECT_EQ(on, "Falha ao gravar LaunchAgent no macOS: Permission denied (os error 13)");
  EXPECT_FALSE(fs::exists(entry));

  ::chmod(folder.c_str(), 0755);
  // The entry is put in place while the folder is writable. Deleting a file needs write access to
  // its folder, so locking the folder again is enough to make the removal fail.
  testing::write_file(entry, "entry");
  ::chmod(folder.c_str(), 0555);
  const std::string off = set_autostart_unprivileged(false);
  EXPECT_EQ(off, "Falha ao remover LaunchAgent no macOS: Permission denied (os error 13)");
  EXPECT_EQ(testing::read_file(entry), "entry");
  ::chmod(folder.c_str(), 0755);  // so the temporary home can be removed
}

// Registration is only simulated, and its visible effect here is the log line. Each check follows
// its own call directly, because last_log_line sees nothing but the newest entry.
TEST(DesktopWindows, AppBarRecords) {
  TempHome home;
  WindowsOSManager().register_app_bar();
  EXPECT_NE(last_log_line().find("[app_lib::os::windows][INFO] Simulando registro de AppBar do Windows"),
            std::string::npos);
  WindowsOSManager().unregister_app_bar();
  EXPECT_NE(last_log_line().find("[app_lib::os::windows][INFO] Simulando desregistro de AppBar"), std::string::npos);
}

}  // namespace
}  // namespace norvix
