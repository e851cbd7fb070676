/*
 * Moves images between PNG files and the macOS clipboard by running system tools such as
 * `osascript`. Copying hands an existing file's path to a script. Capturing goes the other way: it
 * opens a private folder, creates an empty file there, lets a script fill it, then gathers the
 * paths, dimensions and base64 text for the caller. The file must exist before the script runs,
 * and it is removed when the capture fails.
 */
#include "lib/clipboard_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/files.hpp"
#include "support/log.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/text.hpp"

namespace norvix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "app_lib::clipboard";
constexpr const char* kNoImage = "Nenhuma imagem encontrada na área de transferência do macOS.";
// Names tried for one capture, covering the starting millisecond and the 99 numbers after it.
constexpr int kNameAttempts = 100;

using files::Fd;

// The capture folder lives in a temporary folder other users may share: it is made owner-only,
// and an existing one is used only when it is a real folder of ours.
Result<int> open_capture_dir(const fs::path& dir) {
  // An error from creating the parents is not examined, because the mkdir below then fails and
  // reports its own.
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return err(text::os_error(errno));
  // Opening with O_NOFOLLOW refuses a symbolic link in the folder's place, and the checks below
  // then apply to this descriptor, not to a path that could change meanwhile. The descriptor
  // returned on success belongs to the caller.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return err(text::os_error(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return err("a pasta pertence a outro usuário");
  }
  // Any group or other permission triggers the tightening: 0755 & 077 leaves 055, so the mode is
  // set to 0700.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0700);
  return fd;
}

}  // namespace

Status copy_image_file_to_clipboard(const std::string& windows_path) {
  const std::string path = ClipboardService::normalize_windows_path(windows_path);
  // The path travels beside the script as a named value and is never spliced into its text, so
  // quotes or spaces in it cannot alter the script.
  auto ran = process::run({"osascript", {"-e", clipboard::kCopyImageScript}, {{"NORVIX_IMG_PATH", path}}});
  if (!ran) return err("Erro ao copiar imagem para o clipboard no macOS: " + ran.error());
  if (!*ran) return err("Arquivo de imagem não encontrado.");
  return {};
}

Result<ClipboardImageResult> save_clipboard_image_for_wsl() {
  const long long millis = files::now_millis();
  const fs::path dir = paths::temp_dir() / "norvix-clips";

  auto dir_fd = open_capture_dir(dir);
  if (!dir_fd) {
    log::warn(kTarget, "Pasta de capturas recusada (" + dir.string() + "): " + dir_fd.error());
    return err(kNoImage);
  }
  Fd dir_guard(*dir_fd);

  // Created here, exclusively and without following links, so the script only ever writes
  // into a fresh file of ours. The same millisecond twice takes the next free number.
  std::string name;
  int created = -1;
  for (int i = 0; i < kNameAttempts && created < 0; ++i) {
    name = "clip-" + std::to_string(millis + i) + ".png";
    created = ::openat(dir_guard.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name is worth another try; any other error would meet the next name too.
    if (created < 0 && errno != EEXIST) break;
  }
  if (created < 0) {
    log::warn(kTarget, "Arquivo de captura não criado em " + dir.string() + ": " + text::os_error(errno));
    return err(kNoImage);
  }
  ::close(created);
  // Deletes relative to the open folder, so it acts in the folder that was checked even if the
  // path now leads elsewhere.
  auto remove_capture = [&] { ::unlinkat(dir_guard.get(), name.c_str(), 0); };

  const fs::path file = dir / name;
  const std::string path_text = text::utf8_lossy(file.string());
  if (path_text != file.string()) {
    // The script would be told another path than the file made above.
    remove_capture();
    log::warn(kTarget, "Pasta temporária com nome que não é UTF-8; captura recusada");
    return err(kNoImage);
  }

  auto captured = process::output({"osascript", {"-e", clipboard::kCaptureScript}, {{"NORVIX_CLIP_DEST", path_text}}});
  if (!captured) {
    remove_capture();
    return err("Falha ao acessar clipboard no macOS: " + captured.error());
  }
  struct stat st {};
  const bool present = ::fstatat(dir_guard.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  // Presence alone proves nothing, since the file was created empty above; the script must also
  // report success.
  if (!captured->success || !present) {
    if (present) remove_capture();
    return err(kNoImage);
  }

  ClipboardImageResult result;
  result.windows_path = path_text;
  result.wsl_path = clipboard::to_wsl_path(path_text);
  // Stays as the label when `sips` cannot run or its output does not parse; neither makes the
  // capture fail.
  result.dimensions = "Imagem";
  if (auto sips = process::output({"sips", {"-g", "pixelWidth", "-g", "pixelHeight", path_text}, {}})) {
    if (auto size = clipboard::parse_sips_dimensions(text::utf8_lossy(sips->stdout_bytes))) result.dimensions = *size;
  }
  // A failed encoding only leaves `data_url` unset, and the paths are still returned.
  if (auto b64 = process::output({"base64", {"-i", path_text}, {}}); b64 && b64->success) {
    result.data_url = "data:image/png;base64," + clipboard::strip_white_space(text::utf8_lossy(b64->stdout_bytes));
  }
  return result;
}

}  // namespace norvix
