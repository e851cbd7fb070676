// The settings store: first load, fallbacks, HOME variants, atomic saves and the moved-aside file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config.hpp"
#include "support/harness.hpp"
#include "support/settings.hpp"

namespace norvix {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::TempHome;
using testing::write_file;

namespace fs = std::filesystem;

using testing::mode_of;

// The text stops just after the opening quote of `github_username`, because that value comes from
// the settings and is compared separately. Everything before it is fixed byte for byte: key order,
// two-space indentation and the default values.
const char* kDefaultsPrefix =
    "{\n"
    "  \"theme\": \"glass\",\n"
    "  \"auto_hide\": false,\n"
    "  \"bar_position\": \"bottom\",\n"
    "  \"icon_size\": 48,\n"
    "  \"autostart\": false,\n"
    "  \"github_username\": \"";

// With no file present, a load has to do two things: answer the defaults and also write them to
// disk.
TEST(ConfigStore, FirstLoadCreatesTheDefaultsFile) {
  TempHome home;
  const AppConfig loaded = ConfigService::load();
  EXPECT_EQ(loaded, AppConfig::default_config());
  const fs::path file = home.data_dir() / "config.json";
  ASSERT_TRUE(fs::exists(file));
  const std::string text = read_file(file);
  // `rfind` with position 0 can match only at the start of the text, so this is a starts-with
  // test. On failure only the first 200 bytes are printed.
  EXPECT_EQ(text.rfind(kDefaultsPrefix, 0), 0u) << text.substr(0, 200);
  EXPECT_EQ(text.back(), '}');
  EXPECT_NE(text.find("\"weather_city\": \"São Paulo\",\n"), std::string::npos);
  EXPECT_NE(text.find("          \"title\": \"Relógio\"\n"), std::string::npos);
  // One long match pins both the end of the shortcuts object and `workspaces` as the key right
  // after it.
  EXPECT_NE(text.find("\"toggle_dock\": \"Ctrl+Alt+Space\"\n  },\n  \"workspaces\": [\n    {\n      \"id\": \"work\""),
            std::string::npos);
  EXPECT_EQ(loaded.github_username, settings::get().default_github_username);
  // The folder and the file are both open to their owner only.
  EXPECT_EQ(mode_of(home.data_dir()), 0700u);
  EXPECT_EQ(mode_of(file), 0600u);
}

TEST(ConfigStore, DefaultSampleWorkspaces) {
  const auto ws = Workspace::default_workspaces();
  // This has to stop the test on failure, since the lines below index both entries.
  ASSERT_EQ(ws.size(), 2u);
  EXPECT_EQ(ws[0].id, "work");
  EXPECT_EQ(ws[0].pinned_apps.size(), 3u);
  EXPECT_EQ(ws[0].widgets.size(), 5u);
  EXPECT_EQ(ws[1].id, "personal");
  EXPECT_EQ(ws[1].widgets.size(), 4u);
  EXPECT_TRUE(ws[0].pinned_apps[0].is_running);
  EXPECT_FALSE(ws[1].pinned_apps[0].is_running);
  // Changing one returned list must not show up in the next call, so each call has to hand out its
  // own copy rather than a shared object.
  auto a = Workspace::default_workspaces();
  a[0].name = "changed";
  EXPECT_EQ(Workspace::default_workspaces()[0].name, "Trabalho");
}

TEST(ConfigStore, HomeVariantsChooseTheDataFolder) {
  TempDir cwd;
  const fs::path old = fs::current_path();
  // Two of the expected paths are relative and so is the one for an empty HOME, which means the
  // files land in the working directory. Moving into a temporary folder keeps them out of the real
  // one. The working directory belongs to the whole process, so it is put back at the end.
  fs::current_path(cwd.path());
  struct Case {
    const char* label;
    std::optional<std::string> home;
    fs::path expected;
  };
  // An unset HOME and one that is not UTF-8 both give `norvix-dock` directly under the working
  // directory. An empty HOME counts as set: it acts as an empty prefix, so the usual
  // `Library/Application Support` path becomes relative.
  const std::vector<Case> cases = {
      {"unset", std::nullopt, fs::path("norvix-dock") / "config.json"},
      {"empty", std::string(""), fs::path("Library") / "Application Support" / "norvix-dock" / "config.json"},
      {"not UTF-8", std::string("/nonexistent/\xff"), fs::path("norvix-dock") / "config.json"},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv env("HOME", c.home);
    (void)ConfigService::load();
    EXPECT_TRUE(fs::exists(cwd.path() / c.expected)) << c.label;
  }
  fs::current_path(old);
}

// A key missing from the file loads as an empty optional, not as its default, and is saved as
// `null`. The unknown key `extra` does not make the record invalid, but it is dropped on the next
// save.
TEST(ConfigStore, PartialRecordKeepsAbsentValuesAbsent) {
  TempHome home;
  write_file(home.data_dir() / "config.json",
             R"({"theme":"neon","auto_hide":true,"bar_position":"top","workspaces":[],"extra":1})");
  const AppConfig c = ConfigService::load();
  EXPECT_EQ(c.theme, "neon");
  EXPECT_FALSE(c.icon_size.has_value());
  EXPECT_FALSE(c.auto_update_on_restart.has_value());
  EXPECT_TRUE(c.workspaces.empty());
  ASSERT_TRUE(ConfigService::save(c).ok());
  const std::string text = read_file(home.data_dir() / "config.json");
  EXPECT_NE(text.find("\"icon_size\": null"), std::string::npos);
  // An empty list is written as `[]` on one line, and `workspaces` is the last key of the record.
  EXPECT_NE(text.find("\"workspaces\": []\n}"), std::string::npos);
  EXPECT_EQ(text.find("extra"), std::string::npos);
}

TEST(ConfigStore, UnreadableFilesFallBackAndAreKeptAside) {
  // Each content must be refused as a whole. The record has twelve fields, so arrays of eleven and
  // thirteen values sit just either side of the valid length. 4294967296 is 2^32, one more than a
  // u32 holds, and 48.0 is refused although it equals a whole number.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"not JSON", "{"},
      {"shortcuts missing a key",
       R"({"theme":"glass","auto_hide":false,"bar_position":"bottom","shortcuts":{"quick_paste":"A"},"workspaces":[]})"},
      {"icon_size fraction", R"({"theme":"g","auto_hide":false,"bar_position":"b","icon_size":48.0,"workspaces":[]})"},
      {"bad widget in second workspace",
       R"({"theme":"g","auto_hide":false,"bar_position":"b","workspaces":[{"id":"a","name":"","color":"","pinned_apps":[],"widgets":[]},{"id":"b","name":"","color":"","pinned_apps":[],"widgets":[5]}]})"},
      {"not UTF-8", "{\"theme\":\"\xff\"}"},
      {"eleven-value array", R"(["g",false,"b",null,null,null,null,null,null,null,null])"},
      {"thirteen-value array", R"(["g",false,"b",null,null,null,null,null,null,null,null,[],null])"},
      {"repeated key", R"({"theme":"g","theme":"g","auto_hide":false,"bar_position":"b","workspaces":[]})"},
      {"text after the record", R"({"theme":"g","auto_hide":false,"bar_position":"b","workspaces":[]} x)"},
      {"icon_size negative", R"({"theme":"g","auto_hide":false,"bar_position":"b","icon_size":-1,"workspaces":[]})"},
      {"icon_size above u32",
       R"({"theme":"g","auto_hide":false,"bar_position":"b","icon_size":4294967296,"workspaces":[]})"},
      {"icon_size as text", R"({"theme":"g","auto_hide":false,"bar_position":"b","icon_size":"48","workspaces":[]})"},
  };
  for (const auto& [label, content] : cases) {
    // A new home for each case means an aside file from an earlier one cannot satisfy the check.
    TempHome home;
    const fs::path file = home.data_dir() / "config.json";
    write_file(file, content);
    EXPECT_EQ(ConfigService::load(), AppConfig::default_config()) << label;
    bool kept = false;
    for (const auto& e : fs::directory_iterator(home.data_dir())) {
      // The rest of the aside name varies, so the file is found by its prefix and then compared
      // with the original bytes.
      if (e.path().filename().string().rfind("config.json.invalid-", 0) == 0) {
        kept = read_file(e.path()) == content;
      }
    }
    EXPECT_TRUE(kept) << label << ": the unreadable file must be preserved";
  }
}

TEST(ConfigStore, ArrayFormAndBoundaryValuesLoad) {
  TempHome home;
  // In the array form values are matched by position: the fourth is `icon_size`, here the largest
  // u32, and the eighth is `pomodoro_minutes`.
  write_file(home.data_dir() / "config.json",
             R"(["glass",false,"bottom",4294967295,null,null,null,0,null,null,null,[]])");
  const AppConfig c = ConfigService::load();
  EXPECT_EQ(c.icon_size, 4294967295u);
  // Comparing an optional with a plain value fails when it is empty, so this also shows that a
  // stored 0 is kept apart from an absent value.
  EXPECT_EQ(c.pomodoro_minutes, 0u);
}

// `-0` is accepted where `-1` is refused, and the load must not rewrite the file in a tidier form.
TEST(ConfigStore, NegativeZeroLoadsAsZeroAndTheFileStays) {
  TempHome home;
  const fs::path file = home.data_dir() / "config.json";
  const std::string text = R"({"theme":"g","auto_hide":false,"bar_position":"b","icon_size":-0,"workspaces":[]})";
  write_file(file, text);
  EXPECT_EQ(ConfigService::load().icon_size, 0u);
  EXPECT_EQ(read_file(file), text);
}

TEST(ConfigStore, NullShortcutsAndTrailingWhiteSpaceLoad) {
  TempHome home;
  const fs::path file = home.data_dir() / "config.json";
  // Space, tab, carriage return and newline may follow the record, while any other text there,
  // such as the ` x` case above, makes it invalid.
  write_file(file,
             "{\"theme\":\"g\",\"auto_hide\":false,\"bar_position\":\"b\",\"icon_size\":0,"
             "\"shortcuts\":null,\"workspaces\":[]} \t\r\n");
  const AppConfig c = ConfigService::load();
  EXPECT_EQ(c.icon_size, 0u);
  EXPECT_FALSE(c.shortcuts.has_value());
  ASSERT_TRUE(ConfigService::save(c).ok());
  // The empty optional goes back to disk as an explicit `null`, so a load and a save keep its
  // meaning.
  EXPECT_NE(read_file(file).find("\"shortcuts\": null,\n"), std::string::npos);
}

TEST(ConfigStore, ARemovedDataFolderIsMadeAgain) {
  TempHome home;
  (void)ConfigService::load();
  // The folder is removed twice so that load and save are each shown to recreate it without help
  // from the other.
  fs::remove_all(home.data_dir());
  EXPECT_EQ(ConfigService::load(), AppConfig::default_config());
  EXPECT_TRUE(fs::exists(home.data_dir() / "config.json"));
  fs::remove_all(home.data_dir());
  ASSERT_TRUE(ConfigService::save(AppConfig::default_config()).ok());
  EXPECT_TRUE(fs::exists(home.data_dir() / "config.json"));
}

TEST(ConfigStore, SaveFailureNamesTheCause) {
  if (::geteuid() == 0) {
    // Root ignores permission bits; a file where the folder should be still blocks creation.
    TempHome home;
    // A regular file takes the place of the data folder, so creating the folder fails whatever the
    // user's rights.
    write_file(home.home() / "Library" / "Application Support" / "norvix-dock", "not a folder");
    auto r = ConfigService::save(AppConfig::default_config());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Falha ao criar diretório de configuração: ", 0), 0u) << r.error();
    // A load still answers the defaults even though it has nowhere to store them.
    EXPECT_EQ(ConfigService::load(), AppConfig::default_config());
    return;
  }
  // The load creates the folder first. Mode 0500 then leaves it readable but not writable, so the
  // save gets past folder creation and fails at writing, which has its own message.
  TempHome home;
  (void)ConfigService::load();
  ::chmod(home.data_dir().c_str(), 0500);
  auto r = ConfigService::save(AppConfig::default_config());
  ASSERT_FALSE(r.ok());
  // Only the fixed prefix is compared, because the cause after it depends on the system.
  EXPECT_EQ(r.error().rfind("Falha ao salvar arquivo de configuração: ", 0), 0u) << r.error();
}

// The second save meets an existing file and must replace it. A count of one at the end shows that
// neither save left a temporary file behind.
TEST(ConfigStore, SaveReplacesWholeFileAndLeavesNoTemporaries) {
  TempHome home;
  AppConfig c = AppConfig::default_config();
  c.theme = "dark";
  ASSERT_TRUE(ConfigService::save(c).ok());
  c.theme = "neon";
  ASSERT_TRUE(ConfigService::save(c).ok());
  EXPECT_EQ(ConfigService::load().theme, "neon");
  int files = 0;
  for (const auto& e : fs::directory_iterator(home.data_dir())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace norvix
