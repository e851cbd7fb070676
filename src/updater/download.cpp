// Downloads into the pending slot or the setup file, the length and digest test, opening the
// installer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "json/record.hpp"
#include "support/files.hpp"
#include "support/log.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/text.hpp"
#include "updater/crypto.hpp"
#include "updater/pending.hpp"
#include "updater/updater.hpp"

namespace norvix {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "app_lib::updater";
constexpr std::string_view kPendingStem = "norvix-dock-pending-update";
constexpr std::string_view kSetupStem = "norvix-dock-update-setup";
constexpr size_t kDigestBlock = 65536;
constexpr std::string_view kNotFound = "Arquivo de atualização não encontrado após download.";

// Hashes from the descriptor's current offset to the end in 64 KiB blocks, so memory use does not
// grow with the installer. The descriptor stays open on success and on failure; the caller closes
// it.
Result<std::string> sha256_fd(int fd) {
  updater_crypto::Sha256 sha;
  std::string buf(kDigestBlock, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      // A signal interrupted the read before any byte was delivered, so a retry loses nothing from
      // the digest.
      if (errno == EINTR) continue;
      return err("Falha ao ler arquivo de atualização: " + text::os_error(errno));
    }
    if (n == 0) break;
    sha.update(buf.data(), static_cast<size_t>(n));
  }
  return sha.hex_digest();
}

// The partial file's path: the target's extension replaced by the kind and ".part".
fs::path partial_path(const fs::path& target, std::string_view kind) {
  fs::path p = target;
  // Target "norvix-dock-update-setup.dmg" with kind "dmg" becomes
  // "norvix-dock-update-setup.dmg.part". It stays in the target's folder, which lets the final
  // rename replace the name in one step.
  p.replace_extension(std::string(kind) + ".part");
  return p;
}

}  // namespace

namespace updater_files {

std::mutex& slot_mutex() {
  // Built on the first call, and C++ makes that thread-safe. The mutex is not recursive: code that
  // holds it must not call a function that locks it again.
  static std::mutex m;
  return m;
}

Result<int> open_regular_nofollow(const fs::path& path) {
  // O_NONBLOCK so that a FIFO planted at the name cannot hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return err(text::os_error(errno));
  struct stat st {};
  int e = 0;
  // The type is tested on the open descriptor, not on the path, so the object tested is the one
  // that will be read even if the name changes meanwhile.
  if (::fstat(fd, &st) != 0)
    e = errno;
  else if (!S_ISREG(st.st_mode))
    e = EINVAL;
  if (e != 0) {
    ::close(fd);
    return err(text::os_error(e));
  }
  // The caller now owns the descriptor and must close it.
  return fd;
}

// Reads until read() returns 0 instead of relying on a size taken beforehand. A read error
// discards what was gathered, so a caller never gets a truncated content as a success.
Result<std::string> read_regular_nofollow(const fs::path& path) {
  auto fd = open_regular_nofollow(path);
  if (!fd) return err(fd.error());
  std::string out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(*fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close() may overwrite errno.
      const int e = errno;
      ::close(*fd);
      return err(text::os_error(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(*fd);
  return out;
}

void remove_quietly(const fs::path& path) {
  ::unlink(path.c_str());
}

}  // namespace updater_files

// Only the end of the name counts, with ASCII case ignored: "Setup.DMG" gives "dmg", while
// "setup.dmg.zip" falls through to "exe", a kind that launch_installer refuses.
std::string installer_extension(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  auto ends = [&](std::string_view suffix) {
    return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (ends(".msi")) return "msi";
  if (ends(".dmg")) return "dmg";
  return "exe";
}

fs::path UpdaterService::pending_installer_path(std::string_view kind) {
  return paths::temp_dir() / (std::string(kPendingStem) + "." + std::string(kind));
}

fs::path UpdaterService::pending_metadata_path() {
  return paths::temp_dir() / (std::string(kPendingStem) + ".json");
}

// Removes every installer kind, since the earlier download may have had another extension than the
// next one. It takes no lock itself; download_update_silent calls it with slot_mutex already held.
void UpdaterService::clear_pending() {
  for (std::string_view ext : {".exe", ".msi", ".dmg", ".json"}) {
    updater_files::remove_quietly(paths::temp_dir() / (std::string(kPendingStem) + std::string(ext)));
  }
}

Result<std::string> UpdaterService::sha256_file(const fs::path& path) {
  auto fd = updater_files::open_regular_nofollow(path);
  if (!fd) return err(std::string(kNotFound));
  auto digest = sha256_fd(*fd);
  ::close(*fd);
  return digest;
}

// Deletes the file on every failure, so callers need no cleanup of their own. The length is
// compared before hashing because it costs one fstat: a file of 999 bytes against a signed 1000 is
// refused without being read.
Status UpdaterService::verify_downloaded_file(const fs::path& path, const VerifiedAsset& asset) {
  auto fail = [&](std::string message) -> Status {
    updater_files::remove_quietly(path);
    return err(std::move(message));
  };
  // Length and digest come from one open file, never through a link planted at the name.
  auto fd = updater_files::open_regular_nofollow(path);
  if (!fd) return fail(std::string(kNotFound));
  struct stat st {};
  if (::fstat(*fd, &st) != 0) {
    ::close(*fd);
    return fail(std::string(kNotFound));
  }
  const auto length = static_cast<uint64_t>(st.st_size);
  if (length != asset.size) {
    ::close(*fd);
    return fail("Tamanho do arquivo baixado (" + std::to_string(length) + " bytes) difere do assinado (" +
                std::to_string(asset.size) + " bytes).");
  }
  auto digest = sha256_fd(*fd);
  ::close(*fd);
  if (!digest) return fail(digest.error());
  // The comparison is exact and hex_digest gives lower-case digits, so asset.sha256 must be lower
  // case to match.
  if (*digest != asset.sha256) return fail("SHA-256 do arquivo baixado não confere com o assinado.");
  return {};
}

// Call with slot_mutex held, as both callers do. The bytes reach the target name only by the
// rename after verification, and the old target is removed before the download, so a failed
// attempt does not leave an earlier installer there.
Status UpdaterService::download_verified(const VerifiedAsset& asset, const fs::path& target, uint32_t time_limit_secs) {
  auto url = validate_download_url(asset.url);
  if (!url) return err(url.error());
  const std::string kind = installer_extension(asset.name);
  const fs::path partial = partial_path(target, kind);
  // Needed for the O_EXCL open below, which fails if the name exists, for example as a leftover of
  // an interrupted run.
  updater_files::remove_quietly(partial);
  updater_files::remove_quietly(target);

  // Our own 0600 file at the partial name before curl opens it, so curl never writes through
  // a link that someone else planted there.
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return err("Falha ao preparar instalador: " + text::os_error(errno));
  ::close(fd);

  // With -f an HTTP error status makes curl fail instead of saving the error page as the
  // installer, and --proto-redir keeps redirects on https too.
  process::Command cmd{"curl",
                       {"-sSfL", "--proto", "=https", "--proto-redir", "=https", "-A", std::string(USER_AGENT),
                        "--max-time", std::to_string(time_limit_secs), "-o", partial.string(), *url},
                       {},
                       std::chrono::seconds(time_limit_secs) + process::kOwnLimitGrace};
  const auto ran = process::run(cmd);
  // Two failures are kept apart: no result from running the command, and a run that answered
  // false. Both may leave some bytes behind, so both remove the partial file.
  if (!ran) {
    updater_files::remove_quietly(partial);
    return err("Falha ao baixar instalador: " + ran.error());
  }
  if (!*ran) {
    updater_files::remove_quietly(partial);
    return err("Não foi possível concluir o download do instalador.");
  }
  // No cleanup is needed here: the check has already removed the partial file when it fails.
  if (auto s = verify_downloaded_file(partial, asset); !s) return s;
  if (::rename(partial.c_str(), target.c_str()) != 0) {
    // Copied before remove_quietly, whose unlink may change errno and so the reported reason.
    const int e = errno;
    updater_files::remove_quietly(partial);
    return err("Falha ao preparar instalador: " + text::os_error(e));
  }
  return {};
}

Status UpdaterService::launch_installer(const fs::path& path, std::string_view kind) {
  if (kind != "dmg") return err("Instalador inesperado para macOS.");
  if (auto s = process::spawn(process::Command{"open", {path.string()}, {}}); !s) {
    return err("Erro ao abrir DMG de atualização no macOS: " + s.error());
  }
  return {};
}

// The manifest is fetched before the lock is taken, so a slow server does not hold up other users
// of the slot. Inside the lock the order is clear, installer, metadata: the metadata file is
// written only once its installer has been verified and renamed.
Result<std::string> UpdaterService::download_update_silent(const std::string& url) {
  auto asset = resolve_verified_asset(url);
  if (!asset) return err(asset.error());
  std::lock_guard lock(updater_files::slot_mutex());
  // Reached only after the manifest check succeeded, so a failed check leaves an earlier pending
  // update in place.
  clear_pending();
  const fs::path target = pending_installer_path(installer_extension(asset->name));
  if (auto s = download_verified(*asset, target, 180); !s) return err(s.error());
  if (auto s = files::write_atomic(pending_metadata_path(), json::to_compact(*asset), 0600); !s) {
    // Without its metadata the installer is not a complete pending update, so it is removed as
    // well.
    clear_pending();
    return err("Falha ao registrar atualização pendente: " + s.error());
  }
  log::info(kLogTarget, "Atualização " + asset->version + " baixada e conferida: " + target.string());
  return target.string();
}

// Uses its own file name and leaves the pending slot untouched. The lock is held until the launch
// call returns, so another download cannot replace the setup file between its verification and
// that call.
Result<std::string> UpdaterService::download_and_launch_installer(const std::string& url) {
  auto asset = resolve_verified_asset(url);
  if (!asset) return err(asset.error());
  std::lock_guard lock(updater_files::slot_mutex());
  const std::string kind = installer_extension(asset->name);
  const fs::path target = paths::temp_dir() / (std::string(kSetupStem) + "." + kind);
  if (auto s = download_verified(*asset, target, 120); !s) return err(s.error());
  log::info(kLogTarget, "SHA-256 conferido para " + asset->name + " (" + asset->sha256 + ")");
  if (auto s = launch_installer(target, kind); !s) return err(s.error());
  return target.string();
}

}  // namespace norvix
