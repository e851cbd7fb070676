// norvix-save-crash-check: kills a process that keeps saving both data files at random moments,
// then checks that each file holds the old or the new record whole and that the next load leaves
// no temporary file behind. A test tool, not part of the product; ctest runs it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "clipboard/clipboard.hpp"
#include "config/config.hpp"
#include "support/files.hpp"
#include "support/log.hpp"

namespace {

namespace fs = std::filesystem;
using norvix::AppConfig;
using norvix::ClipboardLibraryData;
using norvix::ClipboardService;
using norvix::ConfigService;

// The only two states each file may be found in. Old and new must differ, and the checks compare
// against exactly these values, so a file that matches neither was torn or lost.
struct Versions {
  AppConfig config_old = AppConfig::default_config();
  AppConfig config_new = AppConfig::default_config();
  ClipboardLibraryData library_old = ClipboardLibraryData::default_library();
  ClipboardLibraryData library_new = ClipboardLibraryData::default_library();

  Versions() {
    config_old.theme = "old";
    config_new.theme = "new";
    config_new.workspaces.clear();
    // Large enough that a kill often lands while the temporary file is being written.
    library_old.clips[0].content = std::string(1 << 20, 'o');
    // 3 << 19 is 1,572,864 bytes against the 1,048,576 of the old text, so the two libraries
    // differ in length as well as content. The default library must hold at least two clips for
    // these indexes.
    library_new.clips[1].content = std::string(3 << 19, 'n');
  }
};

// The child's whole life: it ends by the parent's SIGKILL, or by _Exit when the pipe fails. _Exit
// skips the normal exit work, so output buffered by the parent before the fork is not printed
// twice.
[[noreturn]] void keep_saving(const Versions& v, int ready_fd) {
  const char byte = 1;
  if (::write(ready_fd, &byte, 1) != 1) std::_Exit(3);
  // Starts with the new versions because the trial has just saved the old ones, so the very first
  // save already changes the files.
  for (bool fresh = true;; fresh = !fresh) {
    (void)ConfigService::save(fresh ? v.config_new : v.config_old);
    (void)ClipboardService::save(fresh ? v.library_new : v.library_old);
  }
}

// The problems of one trial, empty when it passed; `interrupted` counts temporary files found.
std::string trial(const Versions& v, std::mt19937& random, int& interrupted) {
  // Both files exist before the child starts, so a file missing after the kill counts as a failure
  // and not as a save that never happened.
  if (!ConfigService::save(v.config_old) || !ClipboardService::save(v.library_old)) return "the first save failed";
  int ready[2];
  if (::pipe(ready) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(ready[0]);
    keep_saving(v, ready[1]);
  }
  ::close(ready[1]);
  char byte = 0;
  // Waits for the child's byte. With the parent's write end closed, a child that dies early makes
  // read return 0; were it still open, this would block for ever.
  const bool started = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  // Up to 30,000 microseconds, or 30 ms, into the saving. A seed repeats the delays, though not
  // how the system schedules the child.
  std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
  ::kill(child, SIGKILL);
  // Reaping the child makes sure that it is gone before the files are examined.
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!started) return "the saving process did not start";

  std::string problems;
  const fs::path dir = ConfigService::get_config_path()->parent_path();
  // Counted before the loads below, which are expected to remove these files. Finding one is no
  // failure; it shows that the kill landed inside a save.
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".tmp-") != std::string::npos) ++interrupted;
  }
  // The raw bytes are read before either load runs, so a load that replaced a damaged file could
  // not hide the damage.
  const auto config_text = norvix::files::read_all(dir / "config.json");
  const auto library_text = norvix::files::read_all(dir / "clipboard_library.json");
  if (!config_text || (*config_text != norvix::json::to_pretty(v.config_old) &&
                       *config_text != norvix::json::to_pretty(v.config_new))) {
    problems += " config.json holds neither the old nor the new record;";
  }
  // Judged apart from the configuration: a new config.json beside an old library is a valid
  // outcome, because the child saves them one after the other.
  if (!library_text || (*library_text != norvix::json::to_pretty(v.library_old) &&
                        *library_text != norvix::json::to_pretty(v.library_new))) {
    problems += " clipboard_library.json holds neither the old nor the new library;";
  }
  const AppConfig config = ConfigService::load();
  if (config != v.config_old && config != v.config_new) problems += " the config load answered another record;";
  const ClipboardLibraryData library = ClipboardService::load();
  if (library != v.library_old && library != v.library_new) problems += " the library load answered another library;";
  // Stricter than the count above: any name but the two data files fails the trial, whatever its
  // form.
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "config.json" && name != "clipboard_library.json") problems += " left after the load: " + name + ";";
  }
  return problems;
}

}  // namespace

// Options are read as name and value pairs, and an unknown pair is skipped. The seed is printed
// even when it was drawn at random, so a failing run can be repeated with --seed. The exit status
// is 0 when all trials passed, 1 when one failed and 2 when no folder could be made.
int main(int argc, char** argv) {
  int trials = 30;
  unsigned seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--trials")
      trials = std::atoi(argv[i + 1]);
    else if (arg == "--seed")
      seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  norvix::log::set_console_to_stderr(true);
  std::mt19937 random(seed);
  const Versions versions;
  int failed = 0;
  int interrupted = 0;
  for (int t = 1; t <= trials; ++t) {
    // mkdtemp overwrites the XXXXXX in place, hence the writable string. Each trial gets a new
    // HOME, so it does not start among the files of the one before.
    std::string home = (fs::temp_directory_path() / "norvix-crash-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) {
      std::perror("mkdtemp");
      return 2;
    }
    ::setenv("HOME", home.c_str(), 1);
    const std::string problems = trial(versions, random, interrupted);
    if (!problems.empty()) {
      ++failed;
      std::printf("trial %d (seed %u) failed:%s\n", t, seed, problems.c_str());
    }
    // With an error code, a failed clean-up does not throw and cut the remaining trials short.
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  std::printf("%d trials, %d failed; %d saves were killed while writing their temporary file (seed %u)\n", trials,
              failed, interrupted, seed);
  return failed == 0 ? 0 : 1;
}
