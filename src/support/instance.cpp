/*
 * Lets a later start on a data folder reach the program already serving it, through a Unix stream
 * socket in that folder. ask_to_show is the asking end: it connects, sends the request line and
 * waits for the answer line. serve is the other end: it clears the old socket, binds a new one and
 * hands it to a detached thread, which takes one client at a time through answer. serve must run
 * only once the folder is held, because it deletes the socket it finds there.
 */
#include "support/instance.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "support/files.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace norvix::instance {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "app_lib";
constexpr const char* kSocketName = "norvix-dock.sock";
constexpr std::string_view kRequest = "show\n";
constexpr std::string_view kAnswer = "ok\n";
constexpr int kTimeoutSeconds = 5;

using files::Fd;

// The socket's address through an open descriptor of its folder, so that a data folder deeper
// than an address can hold (108 bytes) still works.
Result<sockaddr_un> address_in(int dir_fd) {
  // The path resolves only while `dir_fd` is open, so callers keep the folder open until connect
  // or bind has returned. With descriptor 7 it is "/proc/self/fd/7/norvix-dock.sock", 32 bytes
  // however deep the folder lies.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + kSocketName;
  if (path.size() >= sizeof addr.sun_path) return err("socket path too long");
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

Result<int> open_dir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return err(text::os_error(errno));
  return fd;
}

// The limit holds for each single send or receive, not for the whole exchange. A call that runs
// into it fails with EAGAIN, which send_all and receive_exactly treat as the end.
void set_timeouts(int fd) {
  const timeval limit{kTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // Without MSG_NOSIGNAL a peer that has closed its end would raise SIGPIPE here; with it the
    // call fails and the caller gets false.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads until `expected.size()` bytes have come or the peer stops; answers whether they match.
bool receive_exactly(int fd, std::string_view expected) {
  std::string got;
  char buf[16];
  while (got.size() < expected.size()) {
    // A stream may split a message: if "sh" comes first, the next call asks for the 3 bytes still
    // missing. Bytes after the expected ones are left unread.
    const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, expected.size() - got.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
  }
  return got == expected;
}

void answer(int fd, const std::function<void()>& on_show) {
  ucred peer{};
  socklen_t len = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
    log::warn(kTarget, "Pedido de outro usuário recusado no socket da pasta de dados");
    return;
  }
  // Set before the first read: the accept thread handles one client at a time, so a silent one
  // would otherwise block those behind it.
  set_timeouts(fd);
  if (!receive_exactly(fd, kRequest)) return;
  // Runs before the answer is sent, so "ok" means `on_show` has returned. The asking side waits at
  // most 5 seconds for it, so `on_show` has to be quick.
  on_show();
  (void)send_all(fd, kAnswer);
}

}  // namespace

Status ask_to_show(const fs::path& data_dir) {
  auto dir = open_dir(data_dir);
  if (!dir) return err(dir.error());
  Fd dir_fd(*dir);
  auto addr = address_in(dir_fd.get());
  if (!addr) return err(addr.error());
  Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0) return err(text::os_error(errno));
  // Set before connect, since the send limit also bounds a connect that waits on a full queue.
  set_timeouts(sock.get());
  if (::connect(sock.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    return err(text::os_error(errno));
  }
  if (!send_all(sock.get(), kRequest)) return err(text::os_error(errno));
  if (!receive_exactly(sock.get(), kAnswer)) return err("no answer from the running program");
  return {};
}

Status serve(const fs::path& data_dir, std::function<void()> on_show) {
  auto dir = open_dir(data_dir);
  if (!dir) return err(dir.error());
  Fd dir_fd(*dir);
  auto addr = address_in(dir_fd.get());
  if (!addr) return err(addr.error());
  // The folder is held, so a socket left there belongs to a program that has ended.
  if (::unlinkat(dir_fd.get(), kSocketName, 0) != 0 && errno != ENOENT) return err(text::os_error(errno));
  Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0) return err(text::os_error(errno));
  if (::bind(sock.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    return err(text::os_error(errno));
  }
  // Owner only (the folder is too); the peer's user is checked on every request as well.
  if (::fchmodat(dir_fd.get(), kSocketName, 0600, 0) != 0) return err(text::os_error(errno));
  // Comes after the mode is set: until listen, a connect is refused, so no client gets in while
  // the socket still has its default mode.
  if (::listen(sock.get(), 4) != 0) return err(text::os_error(errno));
  // The thread takes over the descriptor with release(); otherwise `sock` would close it when
  // serve returns.
  std::thread([fd = sock.release(), on_show = std::move(on_show)] {
    for (;;) {
      const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
          // With no descriptor free the client stays queued and accept4 fails again at once, so
          // the pause keeps the loop from spinning.
          if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          continue;
        }
        log::warn(kTarget, "O socket da pasta de dados parou: " + text::os_error(errno));
        return;
      }
      Fd guard(client);
      answer(client, on_show);
    }
  }).detach();
  return {};
}

}  // namespace norvix::instance
