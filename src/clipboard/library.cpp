// The library store: the sample library, reading and writing clipboard_library.json.
#include <unistd.h>

#include <cerrno>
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

// The file written whole; the caller holds the file's lock.
Status write_library(const ClipboardLibraryData& library) {
  auto path = ClipboardService::get_library_path();
  if (!path) return err(path.error());
  std::string content;
  try {
    content = json::to_pretty(library);
  } catch (const std::exception& e) {
    return err(std::string("Falha ao serializar biblioteca de clipboard: ") + e.what());
  }
  // Owner only: clips flagged sensitive hold tokens and keys.
  if (auto written = files::write_atomic(*path, content, 0600, files::Links::Follow); !written) {
    return err("Falha ao salvar biblioteca de clipboard: " + written.error());
  }
  return {};
}

}  // namespace

ClipboardLibraryData ClipboardService::load() {
  std::lock_guard lock(file_mutex());
  auto path = get_library_path();
  if (!path) return ClipboardLibraryData::default_library();
  return files::load_record_file<ClipboardLibraryData>(
      *path, &ClipboardLibraryData::default_library, &write_library,
      {kTarget, "Biblioteca de clipboard ilegível", "usando a biblioteca de exemplo"});
}

Status ClipboardService::save(const ClipboardLibraryData& library) {
  std::lock_guard lock(file_mutex());
  return write_library(library);
}

}  // namespace norvix
