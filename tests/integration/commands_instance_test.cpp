// One program per data folder: a second start on a held folder leaves at once, and a killed
// holder leaves no lock behind.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <thread>

#include "commands_runner_client.hpp"

namespace norvix::testing {
namespace {

namespace fs = std::filesystem;

struct Ended {
  int status = -1;  // exit status, -1 when killed by a signal or still running at the limit
  std::string out;
  std::string err;
};

// Starts the runner with its input held open (so it would wait for requests if it went on) and
// waits at most `limit` for it to end.
Ended start_and_wait(const fs::path& dir, std::chrono::milliseconds limit) {
  const std::string program = std::string(NORVIX_BIN_DIR) + "/norvix-dock-commands";
  const fs::path out = dir / "second.out";
  const fs::path err = dir / "second.err";
  int in_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  Ended ended;
  int status = 0;
  if (until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit, std::chrono::milliseconds(20))) {
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  } else {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(in_pipe[1]);
  ended.out = read_file(out);
  ended.err = read_file(err);
  return ended;
}

// The one line a start on a held folder writes before it leaves.
std::string already_running(const TempHome& home) {
  return "O Norvix Dock já está em execução para esta pasta de dados: " + home.data_dir().string() + "\n";
}

TEST(CommandsInstance, ASecondStartOnAHeldDataFolderLeavesAndTheFirstKeepsItsSettings) {
  TempHome home;
  FakeBin bin;
  bin.add("osascript");
  const fs::path log_path = home.home() / "Library" / "Logs" / "com.norvix.dock" / "norvix-dock.log";
  {
    CommandRunner first;
    Json config = first.quiet_call("load_config")["reply"];
    config["theme"] = "neon";
    ASSERT_TRUE(first.call("save_config", {{"config", config}}).last.contains("reply"));

    const Ended second = start_and_wait(home.tmp(), std::chrono::seconds(10));
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    const std::string line = already_running(home);
    EXPECT_EQ(second.err, line);
    EXPECT_NE(read_file(log_path).find("[app_lib][INFO] " + line), std::string::npos);

    // The first goes on answering, with its setting in memory and on disk.
    EXPECT_EQ(first.quiet_call("load_config")["reply"]["theme"], "neon");
    EXPECT_EQ(Json::parse(read_file(home.data_dir() / "config.json"))["theme"], "neon");
  }  // the first is killed with SIGKILL here

  CommandRunner third;
  EXPECT_EQ(third.quiet_call("load_config")["reply"]["theme"], "neon");
  EXPECT_EQ(third.wait_exit(), 0);
}

TEST(CommandsInstance, ASecondStartBringsBackAClosedDockWindowAsAtStart) {
  TempHome home;
  CommandRunner first;
  const Json at_start = first.state()["windows"]["main"];
  ASSERT_TRUE(at_start["exists"].get<bool>());
  first.send(Json{{"close", "main"}});
  ASSERT_FALSE(first.state()["windows"]["main"]["exists"].get<bool>());

  const Ended second = start_and_wait(home.tmp(), std::chrono::seconds(10));
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.err, already_running(home));

  // The runner carries out the request with its next one.
  (void)first.call("load_config");
  const Json state = first.state();
  const Json main = state["windows"]["main"];
  EXPECT_TRUE(main["exists"].get<bool>());
  EXPECT_TRUE(main["visible"].get<bool>());
  EXPECT_TRUE(main["all_workspaces"].get<bool>());
  EXPECT_TRUE(main["ignore_cursor"].get<bool>());
  EXPECT_TRUE(state["ignore_cursor_state"].get<bool>());
  for (const char* key : {"x", "y", "width", "height"}) EXPECT_EQ(main[key], at_start[key]) << key;

  // A hidden dock window is shown again; it is not made twice.
  first.send(Json{{"tray", "show"}});
  ASSERT_FALSE(first.state()["windows"]["main"]["visible"].get<bool>());
  EXPECT_EQ(start_and_wait(home.tmp(), std::chrono::seconds(10)).status, 0);
  (void)first.call("load_config");
  EXPECT_TRUE(first.state()["windows"]["main"]["visible"].get<bool>());
}

TEST(CommandsInstance, TheDataFolderSocketIsOwnerOnlyAndIgnoresOtherRequests) {
  TempHome home;
  CommandRunner first;
  first.state();
  const fs::path socket_path = home.data_dir() / "norvix-dock.sock";
  struct stat st {};
  ASSERT_EQ(::lstat(socket_path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Anything but the one request gets no answer and changes nothing.
  first.send(Json{{"close", "main"}});
  for (const std::string& request :
       std::vector<std::string>{"hide\n", "show", "showshow\n", std::string("show\0\n", 6)}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socket_path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    ::shutdown(fd, SHUT_WR);
    char reply[8];
    // Closed without a word (a reset when part of the request was left unread).
    EXPECT_LE(::recv(fd, reply, sizeof reply, 0), 0) << request;
    ::close(fd);
  }
  (void)first.call("load_config");
  EXPECT_FALSE(first.state()["windows"]["main"]["exists"].get<bool>());
}

// A holder that never answers: a dock killed a moment ago, whose descriptors (the lock's among
// them) are not all closed yet. A start waits a little for the folder to come free and becomes the
// dock; while the holder keeps it, the start says the dock runs and leaves, as before.
TEST(CommandsInstance, AStartWhoseHolderDoesNotAnswerTakesTheFolderOnceItIsFree) {
  struct Case {
    std::chrono::milliseconds held;
    bool runs;
  };
  for (const Case c : {Case{std::chrono::milliseconds(600), true}, Case{std::chrono::milliseconds(9000), false}}) {
    TempHome home;
    fs::create_directories(home.data_dir());
    const fs::path lock = home.data_dir() / "norvix-dock.lock";
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      std::this_thread::sleep_for(c.held);
      ::_exit(0);
    }
    const int probe = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const auto holder_has_it = [&] {
      if (::flock(probe, LOCK_EX | LOCK_NB) != 0) return true;
      ::flock(probe, LOCK_UN);  // not yet: leave it free for the holder
      return false;
    };
    ASSERT_TRUE(until(holder_has_it, std::chrono::seconds(5), std::chrono::milliseconds(10)));
    ::close(probe);

    const Ended start = start_and_wait(home.tmp(), std::chrono::seconds(6));
    if (c.runs) {
      EXPECT_EQ(start.status, -1) << "still running at the limit";
      EXPECT_EQ(start.err, "");
    } else {
      EXPECT_EQ(start.status, 0);
      EXPECT_EQ(start.err, already_running(home));
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
}

TEST(CommandsInstance, DataFoldersOfOtherHomesAreNotHeld) {
  TempHome one;
  CommandRunner first;
  first.state();
  TempHome other;
  CommandRunner second;
  EXPECT_TRUE(second.state().contains("windows"));
  EXPECT_EQ(second.wait_exit(), 0);
  EXPECT_EQ(first.wait_exit(), 0);
}

}  // namespace
}  // namespace norvix::testing
