// The clipboard library store: the sample library on a fresh HOME, the fallbacks of loading,
// the kept-aside file, and the failures of saving.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "clipboard/clipboard.hpp"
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

// The expected file is put together by hand instead of with json::to_pretty, so comparing it with
// the real file tests the writer too. Texts are pasted in without escaping; the address passed in
// must not hold a character that JSON would escape.
std::string sample_file_text(const std::string& repository_url) {
  // A null collection pointer prints a bare null, any other value a quoted id. The remaining
  // optional fields are fixed, as the three sample clips don't differ in them.
  auto clip = [](const std::string& id, const std::string& content, const char* type, bool pinned, const char* ts,
                 const char* shortcut, const char* collection) {
    // Starting with a std::string makes the + signs join text; two bare literals cannot be added.
    return std::string("    {\n") + "      \"id\": \"" + id + "\",\n" + "      \"content\": \"" + content + "\",\n" +
           "      \"clip_type\": \"" + type + "\",\n" + "      \"pinned\": " + (pinned ? "true" : "false") + ",\n" +
           "      \"timestamp\": \"" + ts + "\",\n" + "      \"is_sensitive\": false,\n" +
           "      \"image_preview\": null,\n      \"windows_path\": null,\n      \"wsl_path\": null,\n" +
           "      \"dimensions\": null,\n      \"ocr_text\": null,\n" + "      \"shortcut\": \"" + shortcut + "\",\n" +
           "      \"collection_id\": " + (collection ? std::string("\"") + collection + "\"" : "null") + "\n    }";
  };
  auto col = [](const char* id, const char* name, const char* color) {
    return std::string("    {\n      \"id\": \"") + id + "\",\n      \"name\": \"" + name + "\",\n      \"color\": \"" +
           color + "\"\n    }";
  };
  // The lambdas end without a comma or line break, so the separators are added here between
  // entries. That leaves none after the last one, as in the real file.
  return "{\n  \"clips\": [\n" +
         clip("clip-default-1", "Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: " + repository_url, "text", true,
              "Fixo", ";welcome", "templates") +
         ",\n" + clip("clip-default-2", "npm run build:desktop", "code", false, "Recente", ";build", "wsl") + ",\n" +
         clip("clip-default-3", "#06B6D4", "color", false, "Recente", ";cyan", nullptr) +
         "\n  ],\n  \"collections\": [\n" + col("wsl", "Comandos WSL & Dev", "#06B6D4") + ",\n" +
         col("templates", "Respostas & Templates", "#F59E0B") + ",\n" + col("prompts", "Prompts de IA", "#A855F7") +
         "\n  ]\n}";
}

// Lists what loading has moved out of the way, in whatever order the folder gives. The folder must
// exist, since directory_iterator throws otherwise.
std::vector<fs::path> aside_files(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // rest of the name varies, so it is not compared.
    if (e.path().filename().string().rfind("clipboard_library.json.invalid-", 0) == 0) out.push_back(e.path());
  }
  return out;
}

// Loading is not a pure read: with no file present it returns the sample library and also writes
// it to disk.
TEST(ClipboardStore, FreshHomeGetsTheSampleLibraryWrittenOwnerOnly) {
  TempHome home;
  const ClipboardLibraryData loaded = ClipboardService::load();
  EXPECT_EQ(loaded, ClipboardLibraryData::default_library());
  const fs::path file = home.data_dir() / "clipboard_library.json";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(read_file(file), sample_file_text(settings::get().repository_page_url));
  // The folder is closed to other users as well as the file, since clips may hold private text.
  EXPECT_EQ(mode_of(home.data_dir()), 0700u);
  EXPECT_EQ(mode_of(file), 0600u);
  // The second load reads the file that the first one wrote.
  EXPECT_EQ(ClipboardService::load(), loaded);
  // The size is asserted first because the lines below index into the list.
  ASSERT_EQ(loaded.clips.size(), 3u);
  EXPECT_EQ(loaded.clips[1].collection_id, std::optional<std::string>("wsl"));
  // A clip without a collection must read back as absent, not as an empty id.
  EXPECT_FALSE(loaded.clips[2].collection_id.has_value());
}

// The address is put into the welcome text when the default library is built, not fixed once for
// the whole run.
TEST(ClipboardStore, WelcomeClipFollowsTheRepositorySetting) {
  const std::string before = settings::get().repository_page_url;
  ASSERT_TRUE(settings::override_for_tests("REPOSITORY_PAGE_URL", "https://example.test/repo"));
  const auto lib = ClipboardLibraryData::default_library();
  // The setting is shared by the whole process, so it is put back before the comparison. The
  // library already built keeps the overridden address in its own text.
  ASSERT_TRUE(settings::override_for_tests("REPOSITORY_PAGE_URL", before));
  EXPECT_EQ(lib.clips[0].content, "Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: https://example.test/repo");
}

// Checks where the library lands when HOME gives no usable absolute path: the data folder is then
// relative to the current folder.
TEST(ClipboardStore, HomeVariantsChooseTheDataFolder) {
  TempDir cwd;
  const fs::path old = fs::current_path();
  // The expected paths are relative, so the test moves into a temporary folder to keep stray files
  // out of the real one. The current folder belongs to the whole process, which is why the old one
  // is restored at the end.
  fs::current_path(cwd.path());
  // An unset HOME drops the Library/Application Support part and leaves norvix-dock directly in
  // the current folder. An empty HOME keeps that part but has nothing in front of it.
  const std::vector<std::pair<std::optional<std::string>, fs::path>> cases = {
      {std::nullopt, fs::path("norvix-dock") / "clipboard_library.json"},
      {std::string(""), fs::path("Library") / "Application Support" / "norvix-dock" / "clipboard_library.json"},
      {std::string("/nonexistent/\xff"), fs::path("norvix-dock") / "clipboard_library.json"},
  };
  for (const auto& [home, expected] : cases) {
    // Lives for one turn of the loop, so each row starts from the original HOME.
    testing::ScopedEnv env("HOME", home);
    (void)ClipboardService::load();
    EXPECT_TRUE(fs::exists(cwd.path() / expected)) << expected;
  }
  fs::current_path(old);
}

// Whatever is wrong with the file, the user gets a working library and the old bytes stay on disk
// under another name.
TEST(ClipboardStore, UnusableFilesGiveTheSampleAndAreKeptAside) {
  const std::string clip = R"({"id":"c","content":"x","clip_type":"t","pinned":true,"timestamp":"t"})";
  // The rows fail at different depths: no document at all, text that breaks off, valid JSON of the
  // wrong shape, bytes that are not UTF-8, and a sound document with something before or after it.
  // None of these is partly loaded.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"not JSON", "{\"clips\":"},
      {"lacks collections", R"({"clips":[]})"},
      {"clip without timestamp",
       R"({"clips":[{"id":"c","content":"x","clip_type":"t","pinned":true}],"collections":[]})"},
      {"repeated key", R"({"clips":[],"collections":[],"clips":[]})"},
      {"text after the document", R"({"clips":[],"collections":[]} x)"},
      {"byte-order mark", "\xEF\xBB\xBF{\"clips\":[],\"collections\":[]}"},
      {"bad UTF-8 outside strings", "{\"clips\":[],\"collections\":[]}\xff"},
      {"bad UTF-8 in a string", R"({"clips":[],"collections":[{"id":"a","name":")"
                                "\xc3("
                                R"(","color":"c"}]})"},
      {"pinned as string",
       R"({"clips":[{"id":"c","content":"x","clip_type":"t","pinned":"yes","timestamp":"t"}],"collections":[]})"},
      {"document as number", "42"},
  };
  for (const auto& [label, content] : cases) {
    // A new home for each row keeps the count below at exactly one file set aside.
    TempHome home;
    const fs::path file = home.data_dir() / "clipboard_library.json";
    write_file(file, content);
    EXPECT_EQ(ClipboardService::load(), ClipboardLibraryData::default_library()) << label;
    const auto aside = aside_files(home.data_dir());
    ASSERT_EQ(aside.size(), 1u) << label;
    // The comparison is byte for byte, so the file was neither repaired nor rewritten on its way,
    // even when empty or not UTF-8.
    EXPECT_EQ(read_file(aside[0]), content) << label;
    // The file was moved, not copied, and this load did not write the sample in its place. That
    // differs from a fresh home, where the sample is written at once.
    EXPECT_FALSE(fs::exists(file)) << label;
  }
}

// Only a file is set aside. A folder at that path is left where it is and the sample library is
// returned.
TEST(ClipboardStore, FolderInPlaceOfTheFileGivesTheSampleAndStays) {
  TempHome home;
  fs::create_directories(home.data_dir() / "clipboard_library.json");
  EXPECT_EQ(ClipboardService::load(), ClipboardLibraryData::default_library());
  EXPECT_TRUE(aside_files(home.data_dir()).empty());
  EXPECT_TRUE(fs::is_directory(home.data_dir() / "clipboard_library.json"));
}

// The error for a wrong type names the kind of value found, here "string", and not the value
// itself. Quoting it would copy clipboard contents into the log.
TEST(ClipboardStore, SecretsOfAnUnreadableFileNeverReachTheLog) {
  TempHome home;
  write_file(home.data_dir() / "clipboard_library.json",
             R"({"clips":[{"id":"c","content":"x","clip_type":"t","pinned":"ghp_SECRETTOKEN","timestamp":"t"}],)"
             R"("collections":[]})");
  EXPECT_EQ(ClipboardService::load(), ClipboardLibraryData::default_library());
  const std::string log = read_file(home.home() / "Library" / "Logs" / "com.norvix.dock" / "norvix-dock.log");
  // Finding the warning first shows that the failure was logged, so the search for the token below
  // does not pass merely because the log is empty.
  EXPECT_NE(log.find("[app_lib::clipboard][WARN]"), std::string::npos) << log;
  EXPECT_NE(log.find("invalid type: string, expected a boolean at line 1"), std::string::npos) << log;
  // Searches for the token without its prefix, so a shortened copy containing this part would be
  // found as well.
  EXPECT_EQ(log.find("SECRETTOKEN"), std::string::npos) << log;
}

// Loading accepts several forms but saving knows only one, so a file in array form turns into
// object form on its first save.
TEST(ClipboardStore, ValidFilesLoadAndSaveBackInObjectForm) {
  TempHome home;
  const fs::path file = home.data_dir() / "clipboard_library.json";
  // Array form, unknown keys, nulls and missing optionals alike.
  write_file(
      file,
      R"([[{"id":"c","content":"x","clip_type":"t","pinned":false,"timestamp":"t","is_sensitive":null,"future":1},)"
      R"(["d","y","code",true,"u",true,null,null,null,null,null,";d",null]],[]] )"
      "\n");
  const ClipboardLibraryData lib = ClipboardService::load();
  // The document is an array whose first clip is an object and whose second is a 13-value array.
  // Both forms may stand in the same list.
  ASSERT_EQ(lib.clips.size(), 2u);
  EXPECT_TRUE(lib.collections.empty());
  EXPECT_EQ(lib.clips[1].shortcut, std::optional<std::string>(";d"));
  ASSERT_TRUE(ClipboardService::save(lib).ok());
  const std::string text = read_file(file);
  // A prefix test again, on the object form: the document, the clip list and the first clip each
  // open as the pretty writer prints them.
  EXPECT_EQ(text.rfind("{\n  \"clips\": [\n    {\n      \"id\": \"c\",", 0), 0u) << text;
  EXPECT_NE(text.find("\"is_sensitive\": null,"), std::string::npos);
  // Keys the record doesn't know are lost on saving, since nothing keeps them between the read and
  // the write.
  EXPECT_EQ(text.find("future"), std::string::npos);
  EXPECT_NE(text.find("\n  ],\n  \"collections\": []\n}"), std::string::npos) << text;
  // Unusual but readable forms must not count as damage; otherwise the user's file would have been
  // moved away.
  EXPECT_TRUE(aside_files(home.data_dir()).empty());
  EXPECT_EQ(ClipboardService::load(), lib);
}

// The sample written by the first load is much longer than the empty library saved next, so a tail
// of the old text would show up in the comparison.
TEST(ClipboardStore, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempHome home;
  (void)ClipboardService::load();
  ClipboardLibraryData empty;
  ASSERT_TRUE(ClipboardService::save(empty).ok());
  EXPECT_EQ(read_file(home.data_dir() / "clipboard_library.json"), "{\n  \"clips\": [],\n  \"collections\": []\n}");
  EXPECT_EQ(mode_of(home.data_dir() / "clipboard_library.json"), 0600u);
  // Counts whatever is left in the data folder. One entry means the library file alone, with no
  // helper file from the save beside it.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home.data_dir())) ++entries;
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(ClipboardService::load(), empty);
}

// Two kinds of failure with different messages: the folder cannot be made, or the folder is there
// but the file cannot be written.
TEST(ClipboardStore, SaveFailures) {
  {
    // The data folder cannot be made: HOME names a file.
    TempDir dir;
    write_file(dir / "home-file", "x");
    // Declared after the temporary folder and so destroyed before it: HOME is back to its old
    // value by the time the folder goes away.
    testing::ScopedEnv env("HOME", (dir / "home-file").string());
    auto saved = ClipboardService::save(ClipboardLibraryData::default_library());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Falha ao criar diretório da biblioteca de clipboard: Not a directory (os error 20)");
    // Loading then answers the sample library without writing anything.
    EXPECT_EQ(ClipboardService::load(), ClipboardLibraryData::default_library());
  }
  {
    TempHome home;
    // A folder that isn't empty stands where the file belongs, so the save cannot put a file
    // there. Only the start of the message and the presence of an OS error are checked, not which
    // error it is.
    fs::create_directories(home.data_dir() / "clipboard_library.json" / "inside");
    auto saved = ClipboardService::save(ClipboardLibraryData{});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().rfind("Falha ao salvar biblioteca de clipboard: ", 0), 0u) << saved.error();
    EXPECT_NE(saved.error().find("(os error "), std::string::npos) << saved.error();
  }
}

TEST(ClipboardStore, ReadOnlyFileIsNotReplaced) {
  // Root is not held back by the permission bits, so the save would succeed and the test would say
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file";
  TempHome home;
  (void)ClipboardService::load();
  const fs::path file = home.data_dir() / "clipboard_library.json";
  ::chmod(file.c_str(), 0400);
  // Renaming a new file over the old one needs write permission on the folder only, which is still
  // there. The refusal must therefore follow from the mode of the file itself.
  auto saved = ClipboardService::save(ClipboardLibraryData{});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Falha ao salvar biblioteca de clipboard: Permission denied (os error 13)");
  // The sample written by the first load is still there byte for byte, so the refused save did not
  // empty the file.
  EXPECT_EQ(read_file(file), sample_file_text(settings::get().repository_page_url));
}

// Libraries made here differ in the content of one clip and nothing else. With plain ASCII text,
// each character adds exactly one byte to the written file, which the size limit test relies on.
ClipboardLibraryData library_with(const std::string& content) {
  ClipboardLibraryData lib;
  lib.clips.push_back({.id = "clip-1", .content = content, .clip_type = "text", .timestamp = "10:00"});
  return lib;
}

// A library in short: clips "id:content", collections "id:name".
ClipboardLibraryData short_library(std::initializer_list<const char*> clips,
                                   std::initializer_list<const char*> collections = {}) {
  // Cuts at the first colon: "a:1" gives "a" and "1". Without a colon, find returns npos and npos
  // + 1 wraps to 0, so both halves become the whole text.
  const auto split = [](std::string_view text) {
    const size_t colon = text.find(':');
    return std::pair(std::string(text.substr(0, colon)), std::string(text.substr(colon + 1)));
  };
  ClipboardLibraryData lib;
  for (const char* c : clips) {
    auto [id, content] = split(c);
    lib.clips.push_back({.id = id, .content = content, .clip_type = "text", .timestamp = "10:00"});
  }
  for (const char* c : collections) {
    auto [id, name] = split(c);
    lib.collections.push_back({.id = id, .name = name, .color = "#000000"});
  }
  return lib;
}

// Each clip is followed by a space and each collection is preceded by one: clip a:1 with
// collection w:W gives "a:1 | w:W", and an empty library just "|". Other fields don't appear, so a
// difference in those would go unseen here.
std::string short_form(const ClipboardLibraryData& lib) {
  std::string out;
  for (const auto& c : lib.clips) out += c.id + ":" + c.content + " ";
  out += "|";
  for (const auto& c : lib.collections) out += " " + c.id + ":" + c.name;
  return out;
}

// Two windows handed the same library: one saves, then the other saves its own change from the
// copy it was handed. Nothing is refused; what each changed since that copy is in the file.
TEST(ClipboardStore, ASaveFromAnOlderCopyIsMergedIntoTheNewestLibrary) {
  // base is what both windows were handed, elsewhere is what the other window saves first, and
  // page is what this window saves afterwards. With base_known false, the second save names a
  // revision the service cannot look up.
  struct Case {
    const char* label;
    ClipboardLibraryData base, elsewhere, page;
    std::string merged;  // the file afterwards, in short form
    bool base_known = true;
  };
  // In the row "moved here", the page puts c first but leaves its content alone, while the other
  // window changed it to 2. Order comes from the page and content from the only side that changed
  // it: "c:2 a:1 b:1". In the last row nothing tells a removal from an addition, so x stays
  // although the page lacks it, and b takes the page's 3.
  const std::vector<Case> cases = {
      {"each side adds a clip: the other window's stands just before the clip it preceded", short_library({"a:1"}),
       short_library({"x:1", "a:1"}), short_library({"p:1", "a:1"}), "p:1 x:1 a:1 |"},
      {"each side removes a clip", short_library({"a:1", "b:1", "c:1"}), short_library({"a:1", "c:1"}),
       short_library({"a:1", "b:1"}), "a:1 |"},
      {"each side changes another clip", short_library({"a:1", "b:1"}), short_library({"a:2", "b:1"}),
       short_library({"a:1", "b:2"}), "a:2 b:2 |"},
      {"both change one clip: the later save wins", short_library({"a:1"}), short_library({"a:2"}),
       short_library({"a:3"}), "a:3 |"},
      {"removed elsewhere, changed here: kept", short_library({"a:1", "b:1"}), short_library({"b:1"}),
       short_library({"a:2", "b:1"}), "a:2 b:1 |"},
      {"removed elsewhere, unchanged here: removed", short_library({"a:1", "b:1"}), short_library({"b:1"}),
       short_library({"a:1", "b:1"}), "b:1 |"},
      {"changed elsewhere, removed here: kept", short_library({"a:1", "b:1"}), short_library({"a:2", "b:1"}),
       short_library({"b:1"}), "a:2 b:1 |"},
      {"moved here: the page's order", short_library({"a:1", "b:1", "c:1"}), short_library({"a:1", "b:1", "c:2"}),
       short_library({"c:1", "a:1", "b:1"}), "c:2 a:1 b:1 |"},
      {"collections: added, removed and renamed", short_library({}, {"w:W", "t:T"}), short_library({}, {"w:W", "n:N"}),
       short_library({}, {"w:Dev", "t:T"}), "| w:Dev n:N"},
      {"a base no longer known: everything on both sides stays, the page's versions first",
       short_library({"a:1", "b:1"}), short_library({"x:1", "a:1", "b:2"}), short_library({"a:1", "b:3", "p:1"}),
       "x:1 a:1 b:3 p:1 |", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempHome home;
    const fs::path file = home.data_dir() / "clipboard_library.json";
    ASSERT_TRUE(ClipboardService::save(c.base).ok());
    // Both windows later save with this number. The first save is then based on the newest
    // library, the second on one that is a revision behind.
    const std::uint64_t handed = ClipboardService::load_with_revision().revision.value();
    const LibrarySaveOutcome first = ClipboardService::save_from(c.elsewhere, "clipboard-library", handed);
    ASSERT_TRUE(first.status.ok());
    EXPECT_FALSE(first.merged) << "based on the newest library";
    // The page is sent whole, not as a list of changes. What it changed has to be worked out by
    // comparing it with the library the revision stands for.
    const LibrarySaveOutcome second =
        ClipboardService::save_from(c.page, "main", c.base_known ? handed : std::uint64_t{0x7fffffff});
    ASSERT_TRUE(second.status.ok()) << second.status.error();
    EXPECT_TRUE(second.merged);
    EXPECT_TRUE(second.announce);
    // A merged save counts as one revision, not as one for the merge and another for the write.
    EXPECT_EQ(second.revision, first.revision + 1);
    ASSERT_TRUE(second.written);
    // The outcome, a new load and the bytes on disk must agree; a window that took over the
    // outcome would otherwise show something other than the file.
    EXPECT_EQ(short_form(*second.written), c.merged);
    EXPECT_EQ(short_form(ClipboardService::load()), c.merged);
    EXPECT_EQ(read_file(file), json::to_pretty(*second.written));
  }
}

// The window that saved twice before hearing of its first save: its second copy holds the first
// change, which is not counted twice; a save based on the newest library is written as given.
TEST(ClipboardStore, AWindowsOwnSavesInARowAndASaveFromTheNewestLibrary) {
  TempHome home;
  ASSERT_TRUE(ClipboardService::save(short_library({"a:1", "b:1"})).ok());
  // The revision the window holds during both of its saves, as it has not yet learned the number
  // its first save produced.
  const std::uint64_t handed = ClipboardService::load_with_revision().revision.value();
  ASSERT_TRUE(ClipboardService::save_from(short_library({"p:1", "a:1", "b:1"}), "main", handed).status.ok());
  // Compared with the window's own last save (p, a, b), this copy adds q and drops a, which leaves
  // q, p, b. p is in the file already and must not come out twice.
  const LibrarySaveOutcome again = ClipboardService::save_from(short_library({"q:1", "p:1", "b:1"}), "main", handed);
  ASSERT_TRUE(again.status.ok());
  EXPECT_EQ(short_form(ClipboardService::load()), "q:1 p:1 b:1 |");
  // Naming the newest revision makes the given list final: p is missing and therefore removed, and
  // b moves ahead of q. There is nothing to merge.
  const LibrarySaveOutcome newest =
      ClipboardService::save_from(short_library({"b:1", "q:1"}), "clipboard-library", again.revision);
  EXPECT_FALSE(newest.merged);
  EXPECT_EQ(short_form(ClipboardService::load()), "b:1 q:1 |");
}

// The file rewritten by another program with its size and modification time kept (rsync
// --inplace -t, cp -p): its change time tells it apart, so the library is read again and
// counted as a new revision.
TEST(ClipboardStore, AFileRewrittenInPlaceWithItsTimesSetBackIsReadAgain) {
  TempHome home;
  const fs::path file = home.data_dir() / "clipboard_library.json";
  ASSERT_TRUE(ClipboardService::save(short_library({"a:1"})).ok());
  const auto before = ClipboardService::load_with_revision();
  // Keeps a reply made from the old content for both pages. The rewrite below has to make that
  // reply unusable too, not just the library held for saving.
  ClipboardService::prepare_load_reply({"main", "clipboard-library"});
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  const std::string replaced = json::to_pretty(short_library({"a:2"}));
  // "1" and "2" are equally long, so the size cannot give the rewrite away. If it could, the test
  // would no longer depend on the change time.
  ASSERT_EQ(replaced.size(), static_cast<size_t>(st.st_size));
  // Written in place (the same inode), then the modification time put back.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  {
    // Opening for reading and writing keeps the inode and does not cut the file short. The
    // enclosing block closes the stream before the times are set; a later flush would move the
    // modification time again.
    std::ofstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out << replaced;
  }
  // Access time first, then modification time, as utimensat expects. The change time cannot be set
  // this way: the call itself moves it to the present.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  for (const char* page : {"main", "clipboard-library"}) {
    const auto loaded = json::from_text<LoadedClipboardLibrary>(*ClipboardService::load_reply(page));
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->clips.at(0).content, "2") << page;
    // The revision is optional, and an absent one compares lower than any number, so a reply
    // without a revision fails here as well.
    EXPECT_GT(loaded->revision, before.revision) << page;
  }
  EXPECT_EQ(ClipboardService::load().clips.at(0).content, "2");
}

// A library the next load could not read is never written: the save is refused before the file
// is touched, and nobody is told of a change.
TEST(ClipboardStore, ASaveLargerThanTheDockReadsBackIsRefused) {
  // Lowers the limit so that the edge can be tested with a few kilobytes.
  testing::ScopedEnv lowered("NORVIX_MAX_DATA_FILE_BYTES", "4096");
  TempHome home;
  const fs::path file = home.data_dir() / "clipboard_library.json";
  ASSERT_TRUE(ClipboardService::save(library_with("small")).ok());
  const std::string kept = read_file(file);
  // An empty clip gives the size of everything around the content; filling up the difference makes
  // a file of exactly 4096 bytes. One more x makes 4097, the number in the expected message.
  const std::string fits(4096 - json::to_pretty(library_with("")).size(), 'x');
  struct Case {
    std::string content;
    bool saved;
  };
  // The refused save runs first, while the file still holds the small library that `kept` was read
  // from. The other way round, the accepted save would have replaced it.
  for (const auto& c : {Case{fits + "x", false}, Case{fits, true}}) {
    SCOPED_TRACE(c.content.size());
    const LibrarySaveOutcome outcome = ClipboardService::save_from(library_with(c.content), "main", std::nullopt);
    EXPECT_EQ(outcome.status.ok(), c.saved);
    // A refused save must not announce anything, or other windows would reload for a change that
    // never took place.
    EXPECT_EQ(outcome.announce, c.saved);
    if (c.saved) {
      // A file exactly as large as the limit is still allowed, both for saving and for the load on
      // the next line.
      EXPECT_EQ(fs::file_size(file), 4096u);
      EXPECT_EQ(ClipboardService::load(), library_with(c.content));
    } else {
      EXPECT_EQ(outcome.status.error(),
                "Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com 4097 bytes, acima do limite de "
                "4096 bytes que o Norvix Dock consegue ler; remova algumas imagens ou clipes e tente de novo.");
      EXPECT_EQ(read_file(file), kept);
    }
  }
}

// The start-up load's reply answers the first load of each page that shows the library, one text
// shared by both, and is let go once both have it.
TEST(ClipboardStore, TheStartUpLoadAnswersEachPagesFirstLoadAndIsLetGo) {
  TempHome home;
  ASSERT_TRUE(ClipboardService::save(library_with("kept")).ok());
  // The reply is the compact JSON of the library together with its revision, so a page can name
  // that revision when it saves.
  const std::string expected = json::to_compact(ClipboardService::load_with_revision());

  ClipboardService::prepare_load_reply({"main", "clipboard-library"});
  auto main = ClipboardService::load_reply("main");
  EXPECT_EQ(*main, expected);
  // One reference is the test's own, the other is the service's, which still waits for the second
  // page.
  EXPECT_EQ(main.use_count(), 2) << "kept for the library window";
  const auto library = ClipboardService::load_reply("clipboard-library");
  EXPECT_EQ(library, main) << "the same text, not read again";
  main.reset();
  // With the first page's reference gone, only the test's is left, so the service holds none.
  EXPECT_EQ(library.use_count(), 1) << "let go once both pages have it";
  const auto again = ClipboardService::load_reply("main");
  // Compares pointers, not texts. `library` is still alive, so a newly made text cannot have
  // landed at the same address.
  EXPECT_NE(again, library);
  EXPECT_EQ(*again, expected);

  // A page asking twice before the other asked at all: the second load reads the file again.
  ClipboardService::prepare_load_reply({"main", "clipboard-library"});
  const auto first = ClipboardService::load_reply("main");
  const auto second = ClipboardService::load_reply("main");
  EXPECT_NE(second, first);
  // The second request from the same page made the service drop the prepared text, although the
  // library window had not asked for it yet.
  EXPECT_EQ(first.use_count(), 1);
  EXPECT_NE(ClipboardService::load_reply("clipboard-library"), first);
}

// Whatever changed the library after the start-up load, the pages get the library as it is now.
TEST(ClipboardStore, TheStartUpLoadNeverAnswersALibraryChangedSince) {
  // Each change runs after the reply was prepared and before either page asks for it.
  struct Case {
    const char* label;
    std::function<void(const fs::path& file)> change;
    std::string content;  // of the one clip the page gets
  };
  // The assertion inside the lambda can leave only the lambda, not the test, and compiles there
  // because the lambda returns nothing. "sample" is not clip text but a marker, replaced below by
  // the default library's first clip.
  const std::vector<Case> cases = {
      {"a window saved",
       [](const fs::path&) {
         ASSERT_TRUE(ClipboardService::save_from(library_with("saved"), "main", std::nullopt).status.ok());
       },
       "saved"},
      {"another program replaced the file",
       [](const fs::path& file) { write_file(file, json::to_pretty(library_with("replaced"))); }, "replaced"},
      {"the file was removed", [](const fs::path& file) { fs::remove(file); }, "sample"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempHome home;
    const fs::path file = home.data_dir() / "clipboard_library.json";
    ASSERT_TRUE(ClipboardService::save(library_with("before")).ok());
    ClipboardService::prepare_load_reply({"main", "clipboard-library"});
    c.change(file);
    for (const char* page : {"main", "clipboard-library"}) {
      const auto loaded = json::from_text<LoadedClipboardLibrary>(*ClipboardService::load_reply(page));
      ASSERT_TRUE(loaded.ok()) << loaded.error();
      // Once the file is gone, a load falls back to the sample library, so that is what the pages
      // should be given.
      const std::string want =
          c.content == "sample" ? ClipboardLibraryData::default_library().clips[0].content : c.content;
      EXPECT_EQ(loaded->clips.at(0).content, want) << page;
      // The revision has to fit the content. A page holding new clips under an old number would
      // have its next save merged for no reason.
      EXPECT_EQ(loaded->revision, ClipboardService::load_with_revision().revision) << page;
    }
  }
}

// While a file set aside is in the data folder, every load names the newest one and why it went
// (too large to read, or not a library); once the user has taken it away, loads name none.
TEST(ClipboardStore, LoadsNameTheLibraryFileSetAsideWhileItIsThere) {
  testing::ScopedEnv lowered("NORVIX_MAX_DATA_FILE_BYTES", "4096");
  struct Case {
    const char* label;
    std::string content;
    bool over_limit;
  };
  // The first file is sound JSON and merely too large: 5000 characters in one clip are already
  // over 4096 bytes. The second is tiny but breaks off. Both are set aside, and over_limit tells
  // the two reasons apart.
  for (const Case& c : {Case{"over the limit", json::to_pretty(library_with(std::string(5000, 'x'))), true},
                        Case{"not a library", "{\"clips\":", false}}) {
    SCOPED_TRACE(c.label);
    TempHome home;
    const fs::path file = home.data_dir() / "clipboard_library.json";
    // This load also writes the sample library, which the next line overwrites with the unusable
    // content.
    EXPECT_EQ(ClipboardService::load_with_revision().set_aside, std::nullopt) << "nothing set aside yet";
    write_file(file, c.content);
    const LoadedClipboardLibrary loaded = ClipboardService::load_with_revision();
    const auto aside = aside_files(home.data_dir());
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_TRUE(loaded.set_aside.has_value());
    EXPECT_EQ(loaded.set_aside->file_name, aside[0].filename().string());
    // Name and folder are given separately, and the file name holds no path.
    EXPECT_EQ(loaded.set_aside->folder, home.data_dir().string());
    EXPECT_EQ(loaded.set_aside->over_limit, c.over_limit);
    // The page's load reply carries it too, also when the start-up load answers it.
    ClipboardService::prepare_load_reply({"main"});
    // Only "main" was prepared, so its reply comes from the start-up load while the library
    // window's is read anew. Both must name the same file.
    for (const char* page : {"main", "clipboard-library"}) {
      const auto reply = json::from_text<LoadedClipboardLibrary>(*ClipboardService::load_reply(page));
      ASSERT_TRUE(reply.ok()) << reply.error();
      EXPECT_EQ(reply->set_aside, loaded.set_aside) << page;
    }
    fs::remove(aside[0]);
    // The answer follows what is in the folder at the time of the load, so removing the file is
    // enough to end the notice.
    EXPECT_EQ(ClipboardService::load_with_revision().set_aside, std::nullopt) << "taken away";
  }
}

// The choice is made from file names alone: the files are created in the order listed, with the
// same tiny content, and nothing sets their times.
TEST(ClipboardStore, TheNewestFileSetAsideIsNamedAndOtherNamesAreNot) {
  TempHome home;
  const fs::path dir = home.data_dir();
  ASSERT_TRUE(ClipboardService::save(library_with("kept")).ok());
  struct Case {
    const char* label;
    std::vector<std::string> names;  // files made in the data folder
    std::optional<std::string> named;
  };
  // The numbers are compared as numbers. As text, 999 would come after 1700000000000 and -10
  // before -2, so sorting the names would pick the wrong file in both rows. A name counts only if
  // digits follow the prefix, with at most a dash and further digits after them; an empty,
  // lettered or unfinished ending does not.
  const std::vector<Case> cases = {
      {"none", {}, std::nullopt},
      {"one", {"clipboard_library.json.invalid-1700000000000"}, "clipboard_library.json.invalid-1700000000000"},
      {"the newest by its time, not its spelling",
       {"clipboard_library.json.invalid-999", "clipboard_library.json.invalid-1700000000000"},
       "clipboard_library.json.invalid-1700000000000"},
      {"a counter within one millisecond",
       {"clipboard_library.json.invalid-1700000000000", "clipboard_library.json.invalid-1700000000000-2",
        "clipboard_library.json.invalid-1700000000000-10"},
       "clipboard_library.json.invalid-1700000000000-10"},
      {"names that are not ours",
       {"clipboard_library.json.invalid-", "clipboard_library.json.invalid-12.bak", "config.json.invalid-5",
        "clipboard_library.json.invalid-x", "clipboard_library.json.invalid-1-"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears what the previous row left but keeps the library itself, so each row sees its own
    // files only.
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename() != "clipboard_library.json") fs::remove(e.path());
    }
    for (const auto& name : c.names) write_file(dir / name, "{}");
    const auto aside = ClipboardService::set_aside_library();
    // Turns the result into an optional name, so finding nothing and finding the wrong file are
    // both caught by one comparison.
    EXPECT_EQ(aside ? std::optional(aside->file_name) : std::nullopt, c.named);
    if (aside) {
      EXPECT_FALSE(aside->over_limit);
    }
  }
  // A folder of that name is not a file the user can open.
  write_file(dir / "clipboard_library.json.invalid-1700000000000-10", "{}");
  // Its number is higher than the file's, so the folder would win if only the name were looked at.
  // The older file has to be named instead.
  fs::create_directory(dir / "clipboard_library.json.invalid-1800000000000");
  EXPECT_EQ(ClipboardService::set_aside_library()->file_name, "clipboard_library.json.invalid-1700000000000-10");
}

}  // namespace
}  // namespace norvix
