// The release manifest: fetched with curl, read strictly, judged, and its installer verified.
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "support/log.hpp"
#include "support/process.hpp"
#include "support/settings.hpp"
#include "support/text.hpp"
#include "updater/updater.hpp"

namespace norvix {

namespace {

constexpr std::string_view kLogTarget = "app_lib::updater";

// The record layer's array form wants every position; the manifest's may leave `assets` off.
void read_manifest_array(json::TextReader& r, LatestJson& out) {
  r.begin_array();
  size_t count = 0;
  // Reads one required position. count holds the values already read, so an array closed after
  // three reports "invalid length 3".
  auto element = [&](auto& field) {
    if (!r.next_element()) {
      r.fail("invalid length " + std::to_string(count) + ", expected struct LatestJson with 8 elements");
    }
    json::read(r, field);
    ++count;
  };
  // Positions carry the meaning here, so this order must stay the same as in norvix_record_fields
  // for LatestJson.
  element(out.schema);
  element(out.app);
  element(out.version);
  element(out.tag_name);
  element(out.published_at);
  element(out.notes);
  element(out.page_url);
  out.assets.clear();
  if (!r.next_element()) return;  // closed after seven values
  json::read(r, out.assets);
  r.leave_array_early();
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string UpdateInfo::body() const {
  return json::to_compact(*this);
}

// Accepts the manifest as an object or as a positional array, and refuses text left over after it.
// Parse errors arrive as json::Error and leave as an error result.
Result<LatestJson> UpdaterService::read_manifest(std::string_view text) {
  try {
    json::TextReader r(text);
    LatestJson out;
    if (r.peek_kind() == json::TextReader::Kind::Array) {
      read_manifest_array(r, out);
    } else {
      json::read(r, out);
    }
    r.expect_end();
    return out;
  } catch (const json::Error& e) {
    return err(e.what());
  }
}

// The platform loop is the outer one, so preference beats list order: a macos-x64 .dmg wins even
// when a macos-universal one is listed first. Within one platform the first match wins. The result
// points into assets and is valid only while that vector is alive and unchanged; null means no
// match.
const RemoteAsset* UpdaterService::select_asset(const std::vector<RemoteAsset>& assets) {
  for (std::string_view platform : {std::string_view("macos-x64"), std::string_view("macos-universal")}) {
    for (const RemoteAsset& asset : assets) {
      if (asset.platform != platform) continue;
      const std::string name = lower_ascii(asset.name);
      if (name.find("uninstall") != std::string::npos) continue;
      if (ends_with(name, ".dmg")) return &asset;
    }
  }
  return nullptr;
}

// Judges the manifest in steps, each relying on the one before: schema, app, version, then the
// installer's URL and signature. An unusable key is not an error: the caller still learns of a new
// version, but with auto_update_enabled false and no verified asset.
Result<Evaluation> UpdaterService::fetch_evaluation() {
  const auto key = embedded_public_key();
  if (!key) log::warn(kLogTarget, "Chave pública de atualização inválida: atualização automática desligada.");

  const std::string base = settings::get().update_base_url;
  process::Command cmd{"curl",
                       {"-sSfL", "--proto", "=https", "--proto-redir", "=https", "-A", std::string(USER_AGENT),
                        "--max-time", "15", base + "latest.json"},
                       {},
                       std::chrono::seconds(15) + process::kOwnLimitGrace};
  const auto out = process::output(cmd);
  if (!out) return err("Erro ao consultar servidor de atualizações: " + out.error());
  if (!out->success) return err("Não foi possível consultar o servidor de atualizações.");

  const std::string body = text::utf8_lossy(out->stdout_bytes);
  const auto manifest = read_manifest(text::trim(body));
  if (!manifest) return err("Não foi possível ler o arquivo de versão do servidor de atualizações.");
  if (manifest->schema != 1) {
    return err("Arquivo de versão com schema " + std::to_string(manifest->schema) + " não suportado; ignorado.");
  }
  if (manifest->app != APP_ID) return err("Arquivo de versão pertence a outro app; ignorado.");
  // Must come before is_newer_version, which reads malformed parts as 0: "2.x.0" would otherwise
  // be compared as 2.0.0.
  if (!is_strict_semver(manifest->version)) return err("Versão do arquivo de atualização em formato inválido.");

  Evaluation eval;
  eval.latest_version = manifest->version;
  eval.notes = manifest->notes;
  eval.published_at = manifest->published_at;
  eval.has_update = is_newer_version(CURRENT_VERSION, manifest->version);
  eval.auto_update_enabled = key.has_value();

  // If no asset suits this platform, has_update stays true without a verified asset. A refused URL
  // or signature instead fails the whole evaluation.
  if (key && eval.has_update) {
    if (const RemoteAsset* asset = select_asset(manifest->assets)) {
      auto url = validate_download_url(asset->url);
      if (!url) return err(url.error());
      // The URL is not among the signed values. The bytes it delivers are tied to the signature
      // through sha256 and size, which verify_downloaded_file compares after the download.
      if (auto s = verify_signature(*key, APP_ID, manifest->version, asset->name, asset->sha256, asset->size,
                                    asset->signature);
          !s) {
        return err(s.error());
      }
      // Filled by position, and most members are strings, so a swapped pair would still compile.
      // Keep the order of the VerifiedAsset declaration.
      eval.verified_asset = VerifiedAsset{std::string(APP_ID), manifest->version, asset->name,     asset->platform,
                                          asset->size,         asset->sha256,     std::move(*url), asset->signature};
    }
  }
  return eval;
}

Result<UpdateInfo> UpdaterService::check_for_update() {
  auto eval = fetch_evaluation();
  if (!eval) return err(eval.error());
  UpdateInfo info;
  info.current_version = std::string(CURRENT_VERSION);
  info.latest_version = eval->latest_version;
  info.has_update = eval->has_update;
  // Missing or blank notes give the default text; usable notes are passed on untrimmed.
  const bool usable_notes = eval->notes && !text::trim(*eval->notes).empty();
  info.release_notes = usable_notes ? *eval->notes : std::string(DEFAULT_RELEASE_NOTES);
  // Both fields are set together or not at all, so has_update can be true while download_url is
  // empty.
  if (eval->verified_asset) {
    info.download_url = eval->verified_asset->url;
    info.asset_name = eval->verified_asset->name;
  }
  info.published_at = eval->published_at;
  info.page_url = settings::get().update_base_url;
  info.auto_update_enabled = eval->auto_update_enabled;
  return info;
}

// Evaluates the manifest afresh; the requested URL is only compared and is never the source of the
// download. If the user was shown the 1.2.0 installer and the manifest now offers 1.3.0 at another
// URL, the request is refused and a new check is asked for.
Result<VerifiedAsset> UpdaterService::resolve_verified_asset(std::string_view requested_url) {
  auto eval = fetch_evaluation();
  if (!eval) return err(eval.error());
  // Tested first, because without a key verified_asset is empty too and the next message would
  // give the wrong reason.
  if (!eval->auto_update_enabled) {
    return err("Atualização automática desligada. Baixe a nova versão em " + settings::get().update_base_url);
  }
  if (!eval->verified_asset) return err("Nenhuma atualização disponível para esta plataforma.");
  const std::string_view requested = text::trim(requested_url);
  if (requested.empty() || requested == eval->verified_asset->url) return std::move(*eval->verified_asset);
  return err("A atualização mudou desde a última verificação. Verifique novamente.");
}

}  // namespace norvix
