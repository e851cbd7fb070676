#pragma once
// Drives build/bin/norvix-dock-commands: one JSON request per line in, JSON lines out. The
// child inherits this process's environment (set HOME, TMPDIR and PATH before starting it).
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/waiting.hpp"

extern char** environ;

namespace norvix::testing {

using Json = nlohmann::ordered_json;

// The lines a request produced: the events first, then the one closing line.
struct Answer {
  std::vector<Json> events;
  Json last;

  // The events as "name@window" in arrival order.
  std::vector<std::string> event_names() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e["event"].get<std::string>() + "@" + e["window"].get<std::string>());
    return out;
  }
};

class CommandRunner {
 public:
  explicit CommandRunner(std::vector<std::string> options = {}) {
    const std::string program = std::string(NORVIX_BIN_DIR) + "/norvix-dock-commands";
    std::vector<std::string> argv_s = {program};
    argv_s.insert(argv_s.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in_pipe[2];
    int out_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start " + program);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    to_child_ = in_pipe[1];
    from_child_ = out_pipe[0];
  }

  ~CommandRunner() {
    if (to_child_ >= 0) ::close(to_child_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (from_child_ >= 0) ::close(from_child_);
  }

  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Sends one raw line and collects the answer lines up to the closing one.
  Answer send_line(const std::string& line) {
    write_all(line + "\n");
    Answer answer;
    for (;;) {
      Json j = Json::parse(read_line());
      if (j.contains("event")) {
        answer.events.push_back(std::move(j));
        continue;
      }
      answer.last = std::move(j);
      return answer;
    }
  }
  Answer send(const Json& request) { return send_line(request.dump()); }

  Answer call(const std::string& name, const Json& args = Json::object(), const std::string& window = "main") {
    return send(Json{{"call", name}, {"args", args}, {"window", window}});
  }
  // The closing line of a call that sends no event.
  Json quiet_call(const std::string& name, const Json& args = Json::object()) {
    Answer a = call(name, args);
    if (!a.events.empty()) throw std::runtime_error("unexpected event from " + name);
    return a.last;
  }
  // One more line: the {"exit":N} that follows the reply of a command that ends the program.
  Json next_line() { return Json::parse(read_line()); }
  Json state() { return send(Json{{"state", true}}).last; }
  Json window(const std::string& label) { return state()["windows"][label]; }
  void desktop(const Json& patch) {
    const Json last = send(Json{{"desktop", patch}}).last;
    if (last != Json{{"done", true}}) throw std::runtime_error("desktop refused: " + last.dump());
  }
  // A line that can follow an {"exit":N} line: the runner's own exit status.
  int wait_exit() {
    if (to_child_ >= 0) {
      ::close(to_child_);
      to_child_ = -1;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void write_all(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      const ssize_t n = ::write(to_child_, s.data() + done, s.size() - done);
      if (n <= 0) throw std::runtime_error("runner closed its input");
      done += static_cast<size_t>(n);
    }
  }

  std::string read_line() {
    std::string line;
    // Each reading blocks in poll for a while, so there is no pause between readings.
    const bool answered = until(
        [&] {
          const auto nl = buffer_.find('\n');
          if (nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
          }
          pollfd p{from_child_, POLLIN, 0};
          if (::poll(&p, 1, 100) <= 0) return false;
          char buf[65536];
          const ssize_t n = ::read(from_child_, buf, sizeof buf);
          if (n <= 0) throw std::runtime_error("runner ended before answering");
          buffer_.append(buf, static_cast<size_t>(n));
          return false;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(0));
    if (!answered) throw std::runtime_error("runner answered nothing within 30 s");
    return line;
  }

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

// Waits until a fake program started without waiting for it has recorded `count` calls.
inline std::vector<Call> wait_for_calls(const FakeBin& bin, const std::string& name, size_t count) {
  std::vector<Call> calls;
  until(
      [&] {
        calls = bin.calls(name);
        // A call is complete once its environment record is written.
        bool complete = calls.size() >= count;
        for (const auto& c : calls) complete = complete && !c.env.empty();
        return complete;
      },
      std::chrono::seconds(60));
  return calls;
}

}  // namespace norvix::testing
