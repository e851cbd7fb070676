// placeholder
// Stand-ins for the services that land from other branches; only enough for the command
// surface to link and for its tests to run.
#include <filesystem>

#include "ai_quota/ai_quota.hpp"
#include "clipboard/clipboard.hpp"
#include "config/config.hpp"
#include "lib/clipboard_commands.hpp"
#include "lib/contributions.hpp"
#include "media/media.hpp"
#include "os/windows/windows_os_manager.hpp"
#include "support/files.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/settings.hpp"
#include "support/text.hpp"
#include "system/metrics.hpp"
#include "updater/updater.hpp"

namespace norvix {

namespace fs = std::filesystem;

ClipboardLibraryData ClipboardLibraryData::default_library() { return {}; }

ClipboardLibraryData ClipboardService::load() {
  auto dir = paths::ensure_data_dir();
  if (!dir) return ClipboardLibraryData::default_library();
  const fs::path file = *dir / "clipboard_library.json";
  if (!fs::exists(file)) {
    auto defaults = ClipboardLibraryData::default_library();
    (void)save(defaults);
    return defaults;
  }
  if (auto text = files::read_all(file)) {
    if (auto data = json::from_text<ClipboardLibraryData>(*text)) return *data;
  }
  return ClipboardLibraryData::default_library();
}

Status ClipboardService::save(const ClipboardLibraryData& data) {
  auto dir = paths::ensure_data_dir();
  if (!dir) return err("Falha ao criar diretório da biblioteca de clipboard: " + dir.error());
  if (auto s = files::write_atomic(*dir / "clipboard_library.json", json::to_pretty(data)); !s) {
    return err("Falha ao salvar biblioteca de clipboard: " + s.error());
  }
  return {};
}

Status ClipboardService::paste_text_into_active_app(const std::string& text) {
  if (text.empty()) return {};
  process::Command cmd{"osascript",
                       {"-e", "set the clipboard to (system attribute \"NORVIX_CLIP_TEXT\")\ndelay 0.12\n"
                              "tell application \"System Events\"\nkeystroke \"v\" using command down\nend tell"},
                       {{"NORVIX_CLIP_TEXT", text}}};
  if (auto s = process::spawn(cmd); !s) return err("Falha ao colar no aplicativo ativo no macOS: " + s.error());
  return {};
}

std::string ClipboardService::normalize_windows_path(std::string_view path) { return text::trimmed(path); }

Result<std::string> ClipboardService::extract_image_ocr(const std::string&) {
  return err("Não foi possível extrair texto desta imagem no macOS.");
}

Status copy_image_file_to_clipboard(const std::string&) { return err("Arquivo de imagem não encontrado."); }

Result<ClipboardImageResult> save_clipboard_image_for_wsl() {
  return err("Nenhuma imagem encontrada na área de transferência do macOS.");
}

std::unique_ptr<MetricsService> MetricsService::create() { return std::unique_ptr<MetricsService>(new MetricsService()); }

Result<SystemMetrics> MetricsService::get_metrics() {
  std::lock_guard lock(mutex_);
  return SystemMetrics{};
}

MediaTrackInfo MediaService::get_current_track() { return {"Nenhuma mídia ativa", "Spotify / YouTube", false, 0}; }

Status MediaService::send_media_key(const std::string& command) {
  if (command != "play_pause" && command != "next" && command != "prev") return err("Comando de mídia desconhecido");
  return {};
}

std::vector<AIQuotaInfo> AIQuotaCollector::collect_all_quotas() { return {}; }

std::vector<WindowInfo> WindowsOSManager::list_open_windows() const { return {}; }
Status WindowsOSManager::focus_window(int64_t) const { return {}; }
Status WindowsOSManager::close_window(int64_t) const { return {}; }
Result<std::optional<std::string>> WindowsOSManager::select_file() const { return std::optional<std::string>{}; }
Status WindowsOSManager::set_autostart(bool) const { return {}; }

namespace {
struct DayItem {
  uint32_t level = 0;
};
NORVIX_RECORD(DayItem, level)
struct TotalObj {
  std::optional<uint32_t> lastYear;
};
NORVIX_RECORD(TotalObj, lastYear)
struct ApiResponse {
  std::optional<TotalObj> total;
  std::optional<std::vector<DayItem>> contributions;
};
NORVIX_RECORD(ApiResponse, total, contributions)
}  // namespace

Result<GitHubContributionsPayload> get_github_contributions(const std::optional<std::string>& username) {
  std::string candidate;
  if (username && !text::trim(*username).empty()) {
    candidate = *username;
  } else {
    const auto configured = ConfigService::load().github_username;
    candidate = configured ? *configured : settings::get().default_github_username;
  }
  std::string_view name = text::trim(candidate);
  while (!name.empty() && name.front() == '@') name.remove_prefix(1);
  bool valid = !name.empty();
  for (char c : name) {
    valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-');
  }
  if (!valid) return err("Nome de usuário GitHub inválido");
  const std::string url = settings::get().contributions_api_url + "/v4/" + std::string(name) + "?y=last";
  auto out = process::output({"curl", {"-sSL", "--max-time", "10", url}, {}});
  if (!out) return err("Erro ao consultar curl: " + out.error());
  GitHubContributionsPayload payload;
  payload.username = std::string(name);
  std::vector<uint32_t> levels;
  if (auto reply = json::from_text<ApiResponse>(text::trimmed(text::utf8_lossy(out->stdout_bytes)))) {
    if (reply->total && reply->total->lastYear) payload.total_contributions = *reply->total->lastYear;
    if (reply->contributions) {
      for (const auto& d : *reply->contributions) levels.push_back(d.level);
    }
  }
  if (levels.size() > 36) levels.erase(levels.begin(), levels.end() - 36);
  payload.weeks.assign(9, std::vector<uint32_t>(4, 0));
  for (size_t i = 0; i < levels.size(); ++i) payload.weeks[i / 4][i % 4] = levels[i];
  return payload;
}

Result<UpdateInfo> UpdaterService::check_for_update() { return err("Atualizador indisponível"); }
Result<std::string> UpdaterService::download_update_silent(const std::string&) { return err("Atualizador indisponível"); }
Result<std::string> UpdaterService::download_and_launch_installer(const std::string&) {
  return err("Atualizador indisponível");
}

bool UpdaterService::apply_pending_update() {
  // Nothing here can verify a pending update: empty the slot, as a failed check would.
  std::error_code ec;
  for (const char* ext : {".exe", ".msi", ".dmg", ".json"}) {
    fs::remove(paths::temp_dir() / (std::string("norvix-dock-pending-update") + ext), ec);
  }
  return false;
}

}  // namespace norvix
