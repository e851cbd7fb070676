// The desktop manager: running applications through a fake osascript, focus and close,
// the file chooser and the start-at-login property list.
#include <gtest/gtest.h>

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

std::vector<WindowInfo> samples() { return WindowsOSManager::sample_windows(); }

std::string last_log_line() {
  const std::string all = testing::read_file(log::file_path());
  const auto end = all.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const auto start = all.rfind('\n', end);
  return all.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

struct ListCase {
  const char* label;
  std::string output;
  int exit_code;
  std::vector<WindowInfo> expected;
};

TEST(DesktopWindows, ListParsesLinesAndFallsBackToSamples) {
  const std::vector<ListCase> cases = {
      {"two entries, a line without a bar skipped", "42|Safari\nno bar here\n7|Mail\n", 0,
       {{42, "Safari", "safari", false}, {7, "Mail", "mail", false}}},
      {"spaces around both parts", "  42 |  Safari  \n", 0, {{42, "Safari", "safari", false}}},
      {"leading plus", "+42|Safari\n", 0, {{42, "Safari", "safari", false}}},
      {"bad ids skipped", "-42|A\n4 2|B\n|C\n+|D\n0x1|E\n18446744073709551616|F\n1|ok\n", 0,
       {{1, "ok", "ok", false}}},
      {"largest id", "18446744073709551615|Max\n", 0, {{18446744073709551615ULL, "Max", "max", false}}},
      {"name keeps further bars", "42|My|App\n", 0, {{42, "My|App", "my|app", false}}},
      {"carriage returns dropped", "1|One\r\n2|Two\r\n", 0, {{1, "One", "one", false}, {2, "Two", "two", false}}},
      {"Unicode lower case", "9|ÉDITEUR Ñ\n", 0, {{9, "ÉDITEUR Ñ", "éditeur ñ", false}}},
      {"lower case beyond Latin-1, whatever the locale", "8|ТЕЛЕГРАМ ΑΘΗΝΑ Ā İ\n", 0,
       {{8, "ТЕЛЕГРАМ ΑΘΗΝΑ Ā İ", "телеграм αθηνα ā i\u0307", false}}},
      {"empty name kept", "5|\n", 0, {{5, "", "", false}}},
      {"no trailing line feed", "3|Notes", 0, {{3, "Notes", "notes", false}}},
      {"empty output", "", 0, samples()},
      {"nothing readable", "garbage\n-1|x\n", 0, samples()},
      {"failing script", "42|Safari\n", 1, samples()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeBin bin;
    bin.add("osascript", c.output, c.exit_code);
    EXPECT_EQ(WindowsOSManager().list_open_windows(), c.expected);
    const auto calls = bin.calls("osascript");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0], "-e");
  }
}

TEST(DesktopWindows, ListScriptLeavesOutTheDockAndFinder) {
  FakeBin bin;
  bin.add("osascript", "1|A\n");
  (void)WindowsOSManager().list_open_windows();
  const std::string script = bin.calls("osascript").at(0).args.at(1);
  for (const char* part : {"tell application \"System Events\"", "background only is false", "unix id",
                           "is not \"norvix-dock\"", "is not \"Finder\"", "\"|\"", "linefeed"}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
  }
}

TEST(DesktopWindows, ListWithoutOsascriptAnswersSamples) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  EXPECT_EQ(WindowsOSManager().list_open_windows(), samples());
}

TEST(DesktopWindows, WindowInfoJson) {
  EXPECT_EQ(json::to_compact(samples()),
            R"([{"id":101,"title":"Google Chrome - Nova Guia","process_name":"chrome.exe","is_minimized":false},)"
            R"({"id":102,"title":"Visual Studio Code - norvix-dock","process_name":"code.exe","is_minimized":false},)"
            R"({"id":103,"title":"Terminal","process_name":"wt.exe","is_minimized":false}])");
}

struct FocusCase {
  const char* label;
  bool close;
  int64_t pid;
  int exit_code;
  const char* script;  // nullptr: no process may start
  const char* log;
};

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
    bin.add("osascript", "", c.exit_code);
    const WindowsOSManager m;
    const Status s = c.close ? m.close_window(c.pid) : m.focus_window(c.pid);
    EXPECT_TRUE(s.ok());
    const auto calls = bin.calls("osascript");
    if (c.script == nullptr) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-e", c.script}));
    }
    const std::string line = last_log_line();
    EXPECT_NE(line.find(std::string("[app_lib::os::windows][INFO] ") + c.log), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - std::string(c.log).size()), c.log);
  }
}

TEST(DesktopWindows, FocusWithoutOsascriptStillSucceeds) {
  TempHome home;
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  EXPECT_TRUE(WindowsOSManager().focus_window(12).ok());
  EXPECT_TRUE(WindowsOSManager().close_window(12).ok());
}

struct ChooserCase {
  const char* label;
  std::string output;
  int exit_code;
  std::optional<std::string> expected;
};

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
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, c.expected);
    const auto calls = bin.calls("osascript");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{
                                 "-e", "POSIX path of (choose file with prompt \"Selecione um Aplicativo:\" default "
                                       "location (POSIX file \"/Applications\"))"}));
  }
}

TEST(DesktopWindows, FileChooserWithoutOsascriptFails) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path().string());
  const auto r = WindowsOSManager().select_file();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Erro ao abrir seletor no macOS: No such file or directory (os error 2)");
}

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

TEST(DesktopAutostart, PathIsEscapedForXml) {
  const std::string plist = WindowsOSManager::autostart_plist("/opt/a&b/<x>/\"q'\xFF");
  EXPECT_NE(plist.find("<string>/opt/a&amp;b/&lt;x&gt;/&quot;q&apos;\xEF\xBF\xBD</string>"), std::string::npos);
  // Well-formed as XML, when a checker is at hand.
  TempDir dir;
  testing::write_file(dir / "p.plist", plist);
  const auto r = process::output({"xmllint", {"--noout", (dir / "p.plist").string()}, {}});
  if (!r) GTEST_SKIP() << "xmllint not installed";
  EXPECT_TRUE(r->success) << r->stderr_bytes;
}

TEST(DesktopAutostart, EnableWritesAndDisableRemoves) {
  TempHome home;
  const WindowsOSManager m;
  const fs::path file = home.home() / "Library" / "LaunchAgents" / "com.norvix.dock.plist";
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

TEST(DesktopAutostart, DisableWithoutFileCreatesTheFolder) {
  TempHome home;
  ASSERT_TRUE(WindowsOSManager().set_autostart(false).ok());
  EXPECT_TRUE(fs::is_directory(home.home() / "Library" / "LaunchAgents"));
}

TEST(DesktopAutostart, Failures) {
  {
    ScopedEnv no_home("HOME", std::nullopt);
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
  testing::write_file(file / "inside", "x");
  const auto on = WindowsOSManager().set_autostart(true);
  ASSERT_FALSE(on.ok());
  EXPECT_EQ(on.error().rfind("Falha ao gravar LaunchAgent no macOS: ", 0), 0u) << on.error();
  const auto off = WindowsOSManager().set_autostart(false);
  ASSERT_FALSE(off.ok());
  EXPECT_EQ(off.error().rfind("Falha ao remover LaunchAgent no macOS: ", 0), 0u) << off.error();
  EXPECT_TRUE(fs::exists(file / "inside"));
}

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
