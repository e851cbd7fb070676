// The library store: the sample library, reading and writing clipboard_library.json.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "clipboard/clipboard.hpp"
#include "store/record_file.hpp"
#include "support/files.hpp"
#include "support/log.hpp"
#include "support/paths.hpp"
#include "support/settings.hpp"
#include "support/text.hpp"

namespace norvix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "app_lib::clipboard";
constexpr const char* kFileName = "clipboard_library.json";

ClipItem sample_clip(std::string id, std::string content, std::string clip_type, bool pinned, std::string timestamp,
                     std::string shortcut, std::optional<std::string> collection_id) {
  ClipItem c;
  c.id = std::move(id);
  c.content = std::move(content);
  c.clip_type = std::move(clip_type);
  c.pinned = pinned;
  c.timestamp = std::move(timestamp);
  c.is_sensitive = false;
  c.shortcut = std::move(shortcut);
  c.collection_id = std::move(collection_id);
  return c;
}

}  // namespace

ClipboardLibraryData ClipboardLibraryData::default_library() {
  ClipboardLibraryData lib;
  lib.clips.push_back(sample_clip(
      "clip-default-1", "Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: " + settings::get().repository_page_url,
      "text", true, "Fixo", ";welcome", "templates"));
  lib.clips.push_back(
      sample_clip("clip-default-2", "npm run build:desktop", "code", false, "Recente", ";build", "wsl"));
  lib.clips.push_back(sample_clip("clip-default-3", "#06B6D4", "color", false, "Recente", ";cyan", std::nullopt));
  lib.collections = {
      {"wsl", "Comandos WSL & Dev", "#06B6D4"},
      {"templates", "Respostas & Templates", "#F59E0B"},
      {"prompts", "Prompts de IA", "#A855F7"},
  };
  return lib;
}

Result<fs::path> ClipboardService::get_library_path() {
  auto dir = paths::ensure_data_dir();
  if (!dir) return err("Falha ao criar diretório da biblioteca de clipboard: " + dir.error());
  return *dir / kFileName;
}

namespace {

std::mutex& file_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Sizes as a user reads them: whole megabytes from one on.
std::string size_text(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMb = std::uintmax_t{1} << 20;
  return bytes >= kMb ? std::to_string(bytes / kMb) + " MB" : std::to_string(bytes) + " bytes";
}

// Which saves this process made, so that a copy older than another window's save is known.
// Guarded by file_mutex().
struct Revisions {
  std::uint64_t current = 0;       // the newest save's number; 0 before the first
  std::string current_writer;      // the window that made it
  std::uint64_t before_other = 0;  // the newest save by a window other than current_writer

  // The newest save made by any window but `writer`.
  std::uint64_t newest_not_by(std::string_view writer) const {
    return writer == current_writer ? before_other : current;
  }
  void saved_by(const std::string& writer) {
    if (writer != current_writer) {
      before_other = current;
      current_writer = writer;
    }
    ++current;
  }
};

Revisions& revisions() {
  static Revisions r;
  return r;
}

// The file written whole; the caller holds the file's lock. `refused` is set when nothing was
// tried because the library would not be read back.
Status write_library(const ClipboardLibraryData& library, bool* refused = nullptr) {
  auto path = ClipboardService::get_library_path();
  if (!path) return err(path.error());
  std::string content;
  try {
    content = json::to_pretty(library);
  } catch (const std::exception& e) {
    return err(std::string("Falha ao serializar biblioteca de clipboard: ") + e.what());
  }
  // A file the next load would set aside must not replace the one it can read.
  if (const auto limit = files::max_data_file_bytes(); content.size() > limit) {
    if (refused != nullptr) *refused = true;
    return err("Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com " + size_text(content.size()) +
               ", acima do limite de " + size_text(limit) +
               " que o Norvix Dock consegue ler; remova algumas imagens ou clipes e tente de novo.");
  }
  // Owner only: clips flagged sensitive hold tokens and keys.
  if (auto written = files::write_atomic(*path, content, 0600, files::Links::Follow); !written) {
    return err("Falha ao salvar biblioteca de clipboard: " + written.error());
  }
  return {};
}

// What identifies the file as read: a write replaces it (a new inode) or changes its size or time.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The start-up load's reply; a save lets it go. Guarded by file_mutex().
struct PreparedReply {
  std::shared_ptr<const std::string> text;
  FileStamp stamp;
  std::vector<std::string> waiting;  // the pages that have not taken it yet
};

PreparedReply& prepared() {
  static PreparedReply p;
  return p;
}

ClipboardLibraryData load_locked() {
  auto path = ClipboardService::get_library_path();
  if (!path) return ClipboardLibraryData::default_library();
  return files::load_record_file<ClipboardLibraryData>(
      *path, &ClipboardLibraryData::default_library, [](const ClipboardLibraryData& lib) { return write_library(lib); },
      {kTarget, "Biblioteca de clipboard ilegível", "usando a biblioteca de exemplo"});
}

LoadedClipboardLibrary loaded_locked() {
  ClipboardLibraryData library = load_locked();
  return {std::move(library.clips), std::move(library.collections), revisions().current,
          ClipboardService::set_aside_library()};
}

std::shared_ptr<const std::string> reply_text(const LoadedClipboardLibrary& library) {
  return std::make_shared<const std::string>(json::to_compact(library));
}

}  // namespace

const char* const ClipboardService::kChangedElsewhere =
    "A biblioteca de clipboard foi alterada em outra janela; a alteração será aplicada de novo sobre ela.";

std::optional<SetAsideLibrary> ClipboardService::set_aside_library() {
  auto path = get_library_path();
  if (!path) return std::nullopt;
  auto aside = files::newest_set_aside(*path);
  if (!aside) return std::nullopt;
  return SetAsideLibrary{aside->filename().string(), path->parent_path().string(), files::is_over_limit(*aside)};
}

ClipboardLibraryData ClipboardService::load() {
  std::lock_guard lock(file_mutex());
  return load_locked();
}

LoadedClipboardLibrary ClipboardService::load_with_revision() {
  std::lock_guard lock(file_mutex());
  return loaded_locked();
}

void ClipboardService::prepare_load_reply(std::vector<std::string> pages) {
  std::lock_guard lock(file_mutex());
  const LoadedClipboardLibrary library = loaded_locked();
  auto path = get_library_path();
  PreparedReply& p = prepared();
  p = {};
  // A file set aside is not there now: the pages' loads write the sample in its place.
  if (!path || !(p.stamp = stamp_of(*path)).exists) return;
  p.text = reply_text(library);
  p.waiting = std::move(pages);
}

std::shared_ptr<const std::string> ClipboardService::load_reply(const std::string& window) {
  std::lock_guard lock(file_mutex());
  PreparedReply& p = prepared();
  if (p.text) {
    std::shared_ptr<const std::string> text = std::move(p.text);
    const auto page = std::find(p.waiting.begin(), p.waiting.end(), window);
    auto path = get_library_path();
    const bool current = page != p.waiting.end() && path && stamp_of(*path) == p.stamp;
    if (page != p.waiting.end()) p.waiting.erase(page);
    if (current) {
      if (!p.waiting.empty()) p.text = text;
      return text;
    }
    p = {};
  }
  return reply_text(loaded_locked());
}

Status ClipboardService::save(const ClipboardLibraryData& library) {
  return save_from(library, {}, std::nullopt).status;
}

LibrarySaveOutcome ClipboardService::save_from(const ClipboardLibraryData& library, const std::string& writer,
                                               std::optional<std::uint64_t> based_on) {
  std::lock_guard lock(file_mutex());
  Revisions& r = revisions();
  if (based_on && *based_on < r.newest_not_by(writer)) {
    return {err(kChangedElsewhere), false, r.current};
  }
  bool refused = false;
  Status status = write_library(library, &refused);
  if (status) {
    r.saved_by(writer);
    prepared() = {};
  }
  return {std::move(status), !refused, r.current};
}

}  // namespace norvix
