// The data files under faults: read errors, killed saves' leftovers, taken temporary names,
// linked files, and files that are not regular or too large. Each case runs on both stores.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "clipboard/clipboard.hpp"
#include "config/config.hpp"
#include "store/record_file.hpp"
#include "support/files.hpp"
#include "support/harness.hpp"

namespace norvix {
namespace {

using testing::read_file;
using testing::TempHome;
using testing::write_file;

namespace fs = std::filesystem;

// One store, seen only through what these tests need.
struct Store {
  // Name inside the data folder. The tests also build the temporary and aside names from it.
  const char* file;
  std::function<bool()> loads_fallback;  // a load answers the defaults (or the sample library)
  std::function<bool()> loads_changed;   // a load answers the record `save_changed` stores
  std::function<Status()> save_changed;
  std::string changed_text;  // that record as the file holds it
};

// Differs from the defaults in the theme alone, which is enough to tell a loaded record from a
// fallback.
AppConfig changed_config() {
  AppConfig c = AppConfig::default_config();
  c.theme = "changed";
  return c;
}

ClipboardLibraryData changed_library() {
  ClipboardLibraryData lib;
  lib.collections.push_back({"c", "changed", "#000000"});
  return lib;
}

// The callbacks capture nothing and find the data folder when they are called, so a test must have
// its `TempHome` in place before using them. One list can therefore serve many homes.
std::vector<Store> stores() {
  return {
      {"config.json", [] { return ConfigService::load() == AppConfig::default_config(); },
       [] { return ConfigService::load() == changed_config(); }, [] { return ConfigService::save(changed_config()); },
       json::to_pretty(changed_config())},
      {"clipboard_library.json", [] { return ClipboardService::load() == ClipboardLibraryData::default_library(); },
       [] { return ClipboardService::load() == changed_library(); },
       [] { return ClipboardService::save(changed_library()); }, json::to_pretty(changed_library())},
  };
}

// Directory iteration has no fixed order. Sorting lets a test compare the complete listing with an
// expected one, which also catches files that should not be there.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The log sits under the home folder, so a test with its own `TempHome` reads only the lines it
// caused.
std::string log_text(const TempHome& home) {
  return read_file(home.home() / "Library" / "Logs" / "com.norvix.dock" / "norvix-dock.log");
}

// No descriptor can be opened for the scope: every open fails with EMFILE.
class NoFreeDescriptors {
 public:
  // `open` returns the lowest free number, and a process may only open descriptors below its soft
  // limit. If 0 to 6 are in use, the probe gets 7, and a limit of 7 leaves just 0 to 6, all taken.
  NoFreeDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowest);
    rlimit low = old_;
    // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise the
    // soft one again without special rights.
    low.rlim_cur = static_cast<rlim_t>(lowest);
    ::setrlimit(RLIMIT_NOFILE, &low);
  }
  ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &old_); }

 private:
  // Both limits as they were before the constructor ran, for the destructor to restore.
  rlimit old_{};
};

// An OS error says nothing about the content of the file, so the load may answer the defaults but
// must neither move the file aside nor save over it.
TEST(DataFiles, AReadFailingWithAnOsErrorLeavesTheFileInPlace) {
  for (const auto& store : stores()) {
    SCOPED_TRACE(store.file);
    TempHome home;
    ASSERT_TRUE(store.save_changed().ok());
    bool fallback = false;
    {
      // The limit covers the load alone. The checks after this block open files and folders
      // themselves and would fail while it is in force.
      NoFreeDescriptors limit;
      fallback = store.loads_fallback();
    }
    EXPECT_TRUE(fallback);
    // A single name in the listing rules out an aside file and a leftover temporary one.
    EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{store.file});
    EXPECT_EQ(read_file(home.data_dir() / store.file), store.changed_text);
    // Once the error has passed, the user's record loads again.
    EXPECT_TRUE(store.loads_changed());
  }
}

TEST(DataFiles, AReadErrorIsLoggedWithTheOsErrorAndTheFileKept) {
  const std::vector<int> errors = {EIO, EMFILE, EACCES};
  for (const int e : errors) {
    SCOPED_TRACE(e);
    TempHome home;
    const fs::path file = home.data_dir() / "config.json";
    // The content is invalid on purpose: if it were ever parsed, the file would be moved aside,
    // and the listing below would show it.
    write_file(file, "{ not even JSON");
    int saves = 0;
    // The loader is called directly so that its save and read steps can be replaced. The save only
    // counts its calls, and the read ignores the path and returns the chosen error.
    const AppConfig loaded = files::load_record_file<AppConfig>(
        file, &AppConfig::default_config, [&](const AppConfig&) { return ++saves, Status{}; },
        {"app_lib::config", "Configuração ilegível", "usando padrões"},
        [e](const fs::path&) -> Result<std::string> { return err(text::os_error(e)); });
    EXPECT_EQ(loaded, AppConfig::default_config());
    // Saving the defaults here would overwrite a file that may be perfectly good once the error
    // passes.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{"config.json"});
    const std::string log = log_text(home);
    // The line carries the tag, the description, the OS error, the path of the kept file and the
    // fallback used, in that order.
    EXPECT_NE(log.find("[app_lib::config][WARN] Configuração ilegível (" + text::os_error(e) +
                       "); arquivo mantido em " + file.string() + "; usando padrões"),
              std::string::npos)
        << log;
  }
}

TEST(DataFiles, TakenTemporaryNamesAreDrawnAgain) {
  struct Case {
    int taken;  // names already present before a free one comes
    bool saved;
  };
  // These cases fix the number of tries at sixteen. With 15 names taken, draws 0 to 14 collide and
  // the sixteenth, 15, is free. With 16 taken, every try collides and the save gives up.
  const std::vector<Case> cases = {{0, true}, {1, true}, {15, true}, {16, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    TempHome home;
    fs::create_directories(home.data_dir());
    const fs::path file = home.data_dir() / "config.json";
    // The suffixes 0, 1, 2 and so on are those the generator below hands out, so the first draws
    // are sure to collide.
    for (int i = 0; i < c.taken; ++i) write_file(home.data_dir() / (".config.json.tmp-" + std::to_string(i)), "left");
    int drawn = 0;
    // A counter stands in for the usual suffix source, which makes the collisions predictable and
    // records how many names were asked for.
    const Status s =
        files::write_atomic(file, "new", 0600, files::Links::Replace, [&] { return std::to_string(drawn++); });
    EXPECT_EQ(s.ok(), c.saved);
    if (c.saved) {
      EXPECT_EQ(read_file(file), "new");
      EXPECT_EQ(drawn, c.taken + 1);
    } else {
      // When the tries run out, the error of the last collision is reported and the target is not
      // created.
      EXPECT_EQ(s.error(), text::os_error(EEXIST));
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

TEST(DataFiles, StaleTemporaryFilesAreRemovedWhenTheStoreLoads) {
  for (const auto& store : stores()) {
    SCOPED_TRACE(store.file);
    TempHome home;
    // Saved first, so the load has a valid record to answer and any change in the listing comes
    // from the clean-up.
    ASSERT_TRUE(store.save_changed().ok());
    const std::string name = store.file;
    const fs::path dir = home.data_dir();
    // Leftovers of killed saves, in the old pid-counter form and the random form.
    write_file(dir / ("." + name + ".tmp-4242-0"), "half a rec");
    write_file(dir / ("." + name + ".tmp-0123456789abcdef"), "");
    // A save still running holds a lock on its file; files of other names are not ours.
    const fs::path running = dir / ("." + name + ".tmp-running");
    write_file(running, "being written");
    // A `flock` lock belongs to the open file description, not to the process. A second open of
    // the same file during the load therefore meets this lock as it would one held by another
    // process.
    const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Neither this name nor the aside file below starts with this store's temporary prefix, so
    // both must survive.
    write_file(dir / ".other.json.tmp-1", "x");
    write_file(dir / (name + ".invalid-1"), "kept");

    // The load is what triggers the clean-up, and the lock has to be held until it returns.
    EXPECT_TRUE(store.loads_changed());
    ::close(held);
    // Listed in sorted order: names starting with a dot come before the others. Both unlocked
    // leftovers are gone.
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"." + name + ".tmp-running", ".other.json.tmp-1", name, name + ".invalid-1"}));
  }
}

TEST(DataFiles, ALinkedFileIsSavedThroughTheLink) {
  struct Case {
    const char* label;
    int links;      // links in the chain
    bool relative;  // each link names its target relative to its own folder
  };
  // A relative link is read from the folder that holds the link, not from the working directory,
  // and in a chain the save has to reach the last target.
  const std::vector<Case> cases = {{"absolute link", 1, false}, {"relative link", 1, true}, {"chain of two", 2, false}};
  for (const auto& store : stores()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(store.file) + ", " + c.label);
      TempHome home;
      const fs::path dotfiles = home.home() / "dotfiles";
      const fs::path target = dotfiles / ("norvix-" + std::string(store.file));
      fs::create_directories(home.data_dir());
      write_file(target, "{ not yet a record");  // the next save replaces it
      // `next` is what the link in the data folder will name: the target itself, or the middle
      // link when there are two.
      fs::path next = target;
      if (c.links == 2) {
        fs::create_symlink(target, dotfiles / "middle");
        next = dotfiles / "middle";
      }
      const fs::path link = home.data_dir() / store.file;
      // For the relative case this gives a path such as `../../../dotfiles/norvix-config.json`,
      // climbing out of `Library/Application Support/norvix-dock`.
      fs::create_symlink(c.relative ? fs::relative(next, home.data_dir()) : next, link);

      ASSERT_TRUE(store.save_changed().ok());
      // Renaming a new file onto the link itself would turn it into a regular file and leave the
      // target with its old content.
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(fs::read_symlink(link), c.relative ? fs::relative(next, home.data_dir()) : next);
      EXPECT_EQ(read_file(target), store.changed_text);
      // The target was made by the test's own helper, so this mode has to come from the save.
      EXPECT_EQ(testing::mode_of(target), 0600u);
      EXPECT_TRUE(store.loads_changed());
      // Nothing was written beside the link.
      EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{store.file});
    }
  }
}

// The aside file goes into the target's folder, not the link's. Moving the link instead would lose
// the user's connection to that folder.
TEST(DataFiles, AnInvalidLinkedFileIsMovedAsideBesideItsTarget) {
  for (const auto& store : stores()) {
    SCOPED_TRACE(store.file);
    TempHome home;
    const fs::path target = home.home() / "dotfiles" / store.file;
    write_file(target, "{ broken");
    fs::create_directories(home.data_dir());
    fs::create_symlink(target, home.data_dir() / store.file);
    EXPECT_TRUE(store.loads_fallback());
    // The link stays; the next save recreates the target through it.
    EXPECT_TRUE(fs::is_symlink(home.data_dir() / store.file));
    // Exactly one file also means the load did not write the defaults back at the old target.
    ASSERT_EQ(names_in(target.parent_path()).size(), 1u);
    EXPECT_EQ(names_in(target.parent_path())[0].rfind(std::string(store.file) + ".invalid-", 0), 0u);
    ASSERT_TRUE(store.save_changed().ok());
    EXPECT_EQ(read_file(target), store.changed_text);
  }
}

// An aside name made only from the time could repeat within a millisecond, and a rename onto an
// existing name would destroy the earlier file.
TEST(DataFiles, InvalidFilesSetAsideInARowEachKeepTheirOwnAsideFile) {
  constexpr int kFiles = 40;  // loads this quick share milliseconds
  for (const auto& store : stores()) {
    SCOPED_TRACE(store.file);
    TempHome home;
    fs::create_directories(home.data_dir());
    std::vector<std::string> written;
    for (int i = 0; i < kFiles; ++i) {
      written.push_back("{ broken " + std::to_string(i));
      // Each load moves the file away, so it is written anew, with a number that makes every
      // content distinct.
      write_file(home.data_dir() / store.file, written.back());
      EXPECT_TRUE(store.loads_fallback());
    }
    std::vector<std::string> kept;
    for (const auto& name : names_in(home.data_dir())) {
      if (name.rfind(std::string(store.file) + ".invalid-", 0) == 0) kept.push_back(read_file(home.data_dir() / name));
    }
    // Aside names need not sort in the order of writing, and as text `{ broken 10` comes before `{
    // broken 2`. Sorting both lists the same way compares them as sets, so a lost or doubled file
    // shows.
    std::sort(kept.begin(), kept.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(kept, written);
  }
}

TEST(DataFiles, FilesThatAreNotRegularAreUnreadableAndLeftInPlace) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
    // Looks at the entry itself and not at what it points to, so a link replaced by a copy would
    // not pass.
    std::function<bool(const fs::path&)> still_there;
  };
  // Each of these would trouble a plain read: opening a FIFO waits for a writer, `/dev/zero` never
  // ends, and a folder opens but gives no bytes.
  const std::vector<Case> cases = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& p) { return fs::is_symlink(p); }},
      {"folder", [](const fs::path& p) { fs::create_directories(p); },
       [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)); }},
  };
  for (const auto& store : stores()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(store.file) + ", " + c.label);
      TempHome home;
      fs::create_directories(home.data_dir());
      const fs::path file = home.data_dir() / store.file;
      c.make(file);
      // That this returns at all is part of the check, since a load that waited on the FIFO would
      // hang here.
      EXPECT_TRUE(store.loads_fallback());
      EXPECT_TRUE(c.still_there(file));
      EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{store.file});
      EXPECT_NE(log_text(home).find("][WARN] "), std::string::npos);
    }
  }
}

// A file over the limit never becomes readable by waiting, and the fallback saved over it would
// destroy it: it is set aside as an invalid one is, at the full limit and at a lowered one.
TEST(DataFiles, FilesLargerThanTheLimitAreSetAsideAndNeverSavedOver) {
  // No value means the built-in limit, and `512` lowers it through the environment.
  const std::vector<std::optional<std::string>> limits = {std::nullopt, "512"};
  for (const auto& store : stores()) {
    for (const auto& limit : limits) {
      SCOPED_TRACE(std::string(store.file) + ", limit " + limit.value_or("default"));
      testing::ScopedEnv lowered("NORVIX_MAX_DATA_FILE_BYTES", limit);
      TempHome home;
      fs::create_directories(home.data_dir());
      const fs::path file = home.data_dir() / store.file;
      // Asked for after the variable is set, so it follows the limit in force. With `512` the file
      // is 513 bytes, the smallest size that is refused.
      const std::uintmax_t size = files::max_data_file_bytes() + 1;
      write_file(file, "{}");
      // The text `{}` stays at the start and the rest reads as zero bytes.
      fs::resize_file(file, size);  // sparse: no disk space used
      EXPECT_TRUE(store.loads_fallback());
      const auto names = names_in(home.data_dir());
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0].rfind(std::string(store.file) + ".invalid-", 0), 0u);
      // Comparing sizes is enough to show that the file was moved whole, without reading a very
      // large one into memory.
      EXPECT_EQ(fs::file_size(home.data_dir() / names[0]), size);
      // `size - 1` is the limit itself, which the message names along with the new place of the
      // file.
      EXPECT_NE(log_text(home).find("(maior que o limite de " + std::to_string(size - 1) +
                                    " bytes); arquivo preservado em " + (home.data_dir() / names[0]).string()),
                std::string::npos)
          << log_text(home);
      // The next save writes a file of its own beside the one kept.
      ASSERT_TRUE(store.save_changed().ok());
      // Read directly and not through a load, so the record's own size against the lowered limit
      // plays no part.
      EXPECT_EQ(read_file(file), store.changed_text);
      EXPECT_EQ(fs::file_size(home.data_dir() / names[0]), size);
    }
  }
}

TEST(DataFiles, TheLimitIsLoweredOnlyByAWholeNumberBelowIt) {
  // An empty value, digits followed by letters and a number above the built-in limit all leave
  // that limit as it is. The variable can lower it but not raise it.
  const std::vector<std::pair<std::optional<std::string>, std::uintmax_t>> cases = {
      {std::nullopt, files::kMaxDataFileBytes},
      {"", files::kMaxDataFileBytes},
      {"4096", 4096},
      {"12ab", files::kMaxDataFileBytes},
      {"99999999999999", files::kMaxDataFileBytes},
  };
  for (const auto& [value, limit] : cases) {
    SCOPED_TRACE(value.value_or("unset"));
    testing::ScopedEnv env("NORVIX_MAX_DATA_FILE_BYTES", value);
    EXPECT_EQ(files::max_data_file_bytes(), limit);
  }
}

TEST(DataFiles, ReadDataFileTakesAtMostItsLimit) {
  // The limit is inclusive: with 4, four bytes are accepted and five are refused. An empty file is
  // a success with empty content, not an error.
  const std::vector<std::pair<std::string, bool>> cases = {{"", true}, {"1234", true}, {"12345", false}};
  testing::TempDir dir;
  for (const auto& [content, ok] : cases) {
    SCOPED_TRACE(content);
    write_file(dir / "f", content);
    const auto r = files::read_data_file(dir / "f", 4);
    // Stops the test on a mismatch, because the next step takes either the value or the error out
    // of the result.
    ASSERT_EQ(r.ok(), ok);
    if (ok)
      EXPECT_EQ(*r, content);
    else
      EXPECT_EQ(r.error(), "maior que o limite de 4 bytes");
  }
}

}  // namespace
}  // namespace norvix
