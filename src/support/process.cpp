#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "support/log.hpp"
#include "support/text.hpp"

extern char** environ;

namespace norvix::process {

namespace {

bool has_nul(const std::string& s) {
  return s.find('\0') != std::string::npos;
}

Status check(const Command& cmd) {
  bool bad = has_nul(cmd.program);
  for (const auto& a : cmd.args) bad = bad || has_nul(a);
  for (const auto& [k, v] : cmd.env) bad = bad || has_nul(k) || has_nul(v) || k.find('=') != std::string::npos;
  if (bad) return err("nul byte found in provided data");
  return {};
}

// The inherited environment with this child's variables put in place of their namesakes.
std::vector<std::string> build_env(const Command& cmd) {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    const auto eq = entry.find('=');
    const std::string_view name = entry.substr(0, eq);
    bool replaced = false;
    for (const auto& [k, v] : cmd.env) replaced = replaced || k == name;
    if (!replaced) out.emplace_back(entry);
  }
  for (const auto& [k, v] : cmd.env) out.emplace_back(k).append("=").append(v);
  return out;
}

struct Fds {
  int stdin_fd = -1;  // -1: inherit
  int stdout_fd = -1;
  int stderr_fd = -1;
  std::vector<int> close_in_child;
};

constexpr std::string_view kLogTarget = "app_lib::process";

// The children output() and run() wait for, by process group (each leads its own), so that the
// ways out of the program can end what is still running. A child leaves the set before it is
// reaped, under the lock, so a group is never signalled after its number may have been reused.
struct Waited {
  std::mutex mutex;
  std::set<pid_t> groups;
  bool closing = false;  // the program is on its way out: nothing new is started to be waited for
};

Waited& waited() {
  // Never destroyed: workers may still wait for children while the program ends.
  static auto* w = new Waited();
  return *w;
}

// How a child is started: waited for in a process group of its own, which the dock ends at a time
// limit or on its way out; or left to run in a session of its own, out of every group the dock
// may end (an application, a browser, an installer).
enum class Kind { waited, detached };

Result<pid_t> start(const Command& cmd, const Fds& fds, Kind kind) {
  if (auto s = check(cmd); !s) return err(s.error());
  std::vector<std::string> envs = build_env(cmd);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(cmd.program.c_str()));
  for (const auto& a : cmd.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(envs.size() + 1);
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (fds.stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, fds.stdin_fd, 0);
  if (fds.stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, fds.stdout_fd, 1);
  if (fds.stderr_fd >= 0) posix_spawn_file_actions_adddup2(&actions, fds.stderr_fd, 2);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (kind == Kind::waited) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  } else {
    flags |= POSIX_SPAWN_SETSID;
  }
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = -1;
  int rc = 0;
  if (kind == Kind::waited) {
    // Started and noted in one step: the way out ends it, or it is never started.
    Waited& w = waited();
    std::lock_guard lock(w.mutex);
    if (w.closing) {
      rc = -1;
    } else {
      rc = posix_spawnp(&pid, cmd.program.c_str(), &actions, &attr, argv.data(), envp.data());
      if (rc == 0) w.groups.insert(pid);
    }
  } else {
    rc = posix_spawnp(&pid, cmd.program.c_str(), &actions, &attr, argv.data(), envp.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc < 0) return err(std::string(kClosingMessage));
  if (rc != 0) return err(text::os_error(rc));
  return pid;
}

// A waited child that has ended leaves the set of groups; then it may be reaped.
void forget(pid_t pid) {
  Waited& w = waited();
  std::lock_guard lock(w.mutex);
  w.groups.erase(pid);
}

// Reaps the waited child if it has ended: answers whether it did, with its status.
bool reap_if_ended(pid_t pid, int& status) {
  Waited& w = waited();
  std::lock_guard lock(w.mutex);
  int st = 0;
  const pid_t reaped = ::waitpid(pid, &st, WNOHANG);
  if (reaped == pid || (reaped < 0 && errno != EINTR)) {
    w.groups.erase(pid);
    status = reaped == pid ? st : -1;
    return true;
  }
  return false;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

using Clock = std::chrono::steady_clock;

// When a child started now must have ended; nullopt for none.
std::optional<Clock::time_point> deadline_of(const Command& cmd) {
  if (cmd.time_limit <= std::chrono::milliseconds::zero()) return std::nullopt;
  return Clock::now() + cmd.time_limit;
}

// Milliseconds left for poll(): -1 without a deadline, 0 once it passed.
int poll_wait(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Whether the child has ended (left unreaped) before the deadline.
bool ended_by(pid_t pid, const std::optional<Clock::time_point>& deadline) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno != EINTR) break;
    if (info.si_pid == pid) break;
    const int wait = poll_wait(deadline);
    if (wait == 0) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, wait);
    } else {
      // A kernel without process descriptors: look again shortly.
      ::usleep(static_cast<useconds_t>(std::min(wait < 0 ? 10 : wait, 10)) * 1000);
    }
  }
  if (fd >= 0) ::close(fd);
  return true;
}

// Whether a process of group `pgid` still runs (a zombie waiting for its parent does not).
bool group_runs(pid_t pgid) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int fd = ::open(("/proc/" + name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) continue;
    const std::string_view stat(buf, static_cast<size_t>(n));
    // "pid (comm) state ppid pgrp ...": the name may hold anything, so read from its last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string_view::npos) continue;
    char state = 0;
    long ppid = 0;
    long pgrp = 0;
    if (std::sscanf(std::string(stat.substr(close + 1)).c_str(), " %c %ld %ld", &state, &ppid, &pgrp) != 3) continue;
    if (pgrp == pgid && state != 'Z') return true;
  }
  return false;
}

// Waits until no process of the groups runs, or until `until`.
void wait_groups_gone(const std::vector<pid_t>& groups, Clock::time_point until) {
  for (;;) {
    bool running = false;
    for (pid_t g : groups) running = running || group_runs(g);
    if (!running || Clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Ends the child's process group: every program of it is asked to end (SIGTERM), given a short
// grace, and what still runs then is killed. The child is not reaped yet, so its number still
// names its group.
void end_group(pid_t pid) {
  ::kill(-pid, SIGTERM);
  wait_groups_gone({pid}, Clock::now() + kEndGrace);
  ::kill(-pid, SIGKILL);
}

// The child ran past its time limit and was ended: the log says which program and its limit.
std::string timed_out(const Command& cmd) {
  std::string message = timed_out_message(cmd);
  log::warn(kLogTarget, message);
  return message;
}

// Waits for the child until the deadline, ending its group when it passes; answers whether it
// ended by itself. The child is reaped either way.
bool wait_within(pid_t pid, const std::optional<Clock::time_point>& deadline, int& status) {
  const bool in_time = ended_by(pid, deadline);
  if (!in_time) end_group(pid);
  forget(pid);
  status = wait_for(pid);
  return in_time;
}

void decode(int status, bool& success, int& code) {
  if (status >= 0 && WIFEXITED(status)) {
    code = WEXITSTATUS(status);
    success = code == 0;
  } else {
    code = -1;
    success = false;
  }
}

// Reads what `fd` holds now, without waiting; false once the writer has closed it.
bool read_available(int fd, std::string& sink) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      sink.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Result<Output> output(const Command& cmd, std::string_view input) {
  const auto deadline = deadline_of(cmd);
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  int in_pipe[2] = {-1, -1};
  auto close_all = [&] {
    for (int* p : {out_pipe, err_pipe, in_pipe}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
  };
  const bool feed = !input.empty();
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 ||
      (feed ? ::pipe2(in_pipe, O_CLOEXEC) : (in_pipe[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC))) < 0) {
    const int e = errno;
    close_all();
    return err(text::os_error(e));
  }
  auto pid = start(cmd, Fds{in_pipe[0], out_pipe[1], err_pipe[1], {}}, Kind::waited);
  close_fd(in_pipe[0]);
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  if (!pid) {
    close_all();
    return err(pid.error());
  }
  for (int fd : {out_pipe[0], err_pipe[0], in_pipe[1]}) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  // Wakes the wait the moment the child ends; without it (an old kernel) the wait looks often.
  int ended_fd = static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0));

  // A child that stops reading its input must not end this program with SIGPIPE.
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);

  Output result;
  size_t written = 0;
  int status = -1;
  bool ended = false;
  while (!ended) {
    const int left = poll_wait(deadline);
    if (left == 0) break;
    pollfd pfds[4] = {
        {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}, {ended_fd, POLLIN, 0}};
    const int wait_ms = ended_fd >= 0 ? left : (left < 0 ? 20 : std::min(left, 20));
    if (::poll(pfds, 4, wait_ms) < 0 && errno != EINTR) break;
    if (pfds[0].revents != 0 && !read_available(out_pipe[0], result.stdout_bytes)) close_fd(out_pipe[0]);
    if (pfds[1].revents != 0 && !read_available(err_pipe[0], result.stderr_bytes)) close_fd(err_pipe[0]);
    if (pfds[2].revents != 0) {
      const ssize_t n = ::write(in_pipe[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) close_fd(in_pipe[1]);
    }
    ended = reap_if_ended(*pid, status);
  }
  if (ended) {
    // What it wrote before it ended; a program it started may hold the pipes open much longer.
    if (out_pipe[0] >= 0) read_available(out_pipe[0], result.stdout_bytes);
    if (err_pipe[0] >= 0) read_available(err_pipe[0], result.stderr_bytes);
  } else {
    end_group(*pid);
    forget(*pid);
    wait_for(*pid);
  }
  close_all();
  close_fd(ended_fd);
  const timespec none{0, 0};
  while (sigtimedwait(&pipe_only, nullptr, &none) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (!ended) return err(timed_out(cmd));
  decode(status, result.success, result.code);
  return result;
}

Result<bool> run(const Command& cmd) {
  const auto deadline = deadline_of(cmd);
  auto pid = start(cmd, Fds{}, Kind::waited);
  if (!pid) return err(pid.error());
  int status = 0;
  if (!wait_within(*pid, deadline, status)) return err(timed_out(cmd));
  bool success = false;
  int code = -1;
  decode(status, success, code);
  return success;
}

void end_waited_children(std::chrono::steady_clock::time_point deadline) {
  Waited& w = waited();
  std::vector<pid_t> groups;
  {
    std::lock_guard lock(w.mutex);
    w.closing = true;
    groups.assign(w.groups.begin(), w.groups.end());
    // Asked under the lock: none of these has been reaped, so each number is still its group's.
    for (pid_t g : groups) ::kill(-g, SIGTERM);
  }
  if (groups.empty()) return;
  log::info(kLogTarget, "Encerrando " + std::to_string(groups.size()) + " programa(s) ainda em execução");
  // The short grace, cut to what is left of the caller's bound.
  wait_groups_gone(groups, std::min(deadline, Clock::now() + kEndGrace));
  std::lock_guard lock(w.mutex);
  for (pid_t g : groups) {
    // A leader its waiter reaped meanwhile leaves its number to the programs of its group, if any.
    if (w.groups.contains(g) || group_runs(g)) ::kill(-g, SIGKILL);
  }
}

void reopen() {
  Waited& w = waited();
  std::lock_guard lock(w.mutex);
  w.closing = false;
}

std::string timed_out_message(const Command& cmd) {
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(cmd.time_limit).count();
  return cmd.program + " não terminou em " + std::to_string(seconds) + " s e foi encerrado";
}

Status spawn(const Command& cmd) {
  auto pid = start(cmd, Fds{}, Kind::detached);
  if (!pid) return err(pid.error());
  // Reap it whenever it ends, so no zombie is left behind.
  std::thread([p = *pid] { wait_for(p); }).detach();
  return {};
}

namespace {

namespace fs = std::filesystem;

// The folders a desktop session's PATH ends with; a folder listed before them was put there on
// purpose (the user's own programs, a test's fakes).
bool is_system_folder(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  constexpr std::string_view kSystem[] = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",  "/usr/bin",
                                          "/sbin",           "/bin",           "/usr/games", "/usr/local/games",
                                          "/snap/bin"};
  for (std::string_view s : kSystem) {
    if (dir == s) return true;
  }
  return false;
}

bool same_folder(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

}  // namespace

std::string search_path_with(const std::vector<std::string>& ours, std::string_view inherited) {
  // What posix_spawnp searches when PATH is unset.
  if (inherited.empty()) inherited = "/bin:/usr/bin";
  std::vector<std::string> kept;
  size_t start = 0;
  for (;;) {
    const size_t colon = inherited.find(':', start);
    std::string entry(
        inherited.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    bool is_ours = false;
    for (const auto& dir : ours) is_ours = is_ours || same_folder(entry, dir);
    if (!is_ours) kept.push_back(std::move(entry));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  size_t at = 0;
  while (at < kept.size() && !is_system_folder(kept[at])) ++at;
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), ours.begin(), ours.end());
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += ':';
    out += kept[i];
  }
  return out;
}

void use_platform_programs() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  std::vector<std::string> ours;
  // The compiled osascript front first: it hands every script it does not answer to the other.
  for (const char* name : {"platform-bin", "platform-scripts"}) {
    const fs::path dir = fs::weakly_canonical(exe.parent_path() / ".." / name, ec);
    if (!ec && fs::is_directory(dir, ec)) ours.push_back(dir.string());
  }
  if (ours.empty()) return;
  const char* inherited = std::getenv("PATH");
  const std::string path = search_path_with(ours, inherited != nullptr ? inherited : "");
  ::setenv("PATH", path.c_str(), 1);
}
std::string failure_message(const Command& cmd, const Output& out) {
  const std::string said = text::utf8_lossy(out.stderr_bytes);
  std::string_view rest = said;
  while (!rest.empty()) {
    const size_t nl = rest.rfind('\n');
    const std::string_view line = text::trim(rest.substr(nl == std::string_view::npos ? 0 : nl + 1));
    if (!line.empty()) return std::string(line);
    if (nl == std::string_view::npos) break;
    rest = rest.substr(0, nl);
  }
  if (out.code >= 0) return cmd.program + " terminou com o status " + std::to_string(out.code);
  return cmd.program + " foi interrompido por um sinal";
}

Status run_checked(const Command& cmd, std::string_view failed, std::string_view input) {
  auto ran = output(cmd, input);
  if (!ran) return err(std::string(failed) + ran.error());
  if (!ran->success) return err(std::string(failed) + failure_message(cmd, *ran));
  return {};
}

}  // namespace norvix::process
