// Release assets: the built-in key, the signed text and its check, the download-address rules.
#include <string>
#include <string_view>

#include "support/settings.hpp"
#include "support/text.hpp"
#include "updater/crypto.hpp"
#include "updater/updater.hpp"

namespace norvix {

namespace {

// Takes 1 to 200 bytes from a fixed ASCII set, so path separators, spaces and line breaks are out.
// `app-1.2.dmg` passes, while `a..b` fails for its double dot. The ban on line breaks also matters
// to verify_signature, which puts the name on a line of its own.
bool name_is_allowed(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A SHA-256 is 32 bytes, hence 64 digits. Capitals are refused so that a digest has a single
// spelling, the one updater_crypto::to_hex writes.
bool digest_is_lower_hex(std::string_view sha) {
  if (sha.size() != 64) return false;
  for (char c : sha) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Control characters (C0, DEL, C1), space and the characters a shell or a URL parser would
// give meaning to. C1 controls arrive as the two bytes C2 80..C2 9F.
bool url_has_refused_character(std::string_view url) {
  static constexpr std::string_view refused = " \"#$%&';?\\|`";
  for (size_t i = 0; i < url.size(); ++i) {
    const auto b = static_cast<unsigned char>(url[i]);
    if (b < 0x20 || b == 0x7f) return true;
    if (b < 0x80 && refused.find(static_cast<char>(b)) != std::string_view::npos) return true;
    // `C2 85` is refused here, while `C3 A9`, an accented letter, goes on to the UTF-8 check after
    // the loop.
    if (b == 0xc2 && i + 1 < url.size()) {
      const auto next = static_cast<unsigned char>(url[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return !text::is_valid_utf8(url);
}

// Changes ASCII letters only and, unlike std::tolower, does not depend on the locale.
char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Empty when the setting is not strict base64 or does not decode to an acceptable key;
// apply_pending_update then discards the pending update.
std::optional<VerifyingKey> UpdaterService::embedded_public_key() {
  const auto bytes = text::base64_decode_strict(text::trim(settings::get().update_public_key));
  if (!bytes) return std::nullopt;
  return updater_crypto::decode_verifying_key(*bytes);
}

// The formats are checked before the signed text is built, so a name or digest cannot run over
// into the next line. `app` is not checked here: apply_pending_update compares it with APP_ID
// beforehand.
Status UpdaterService::verify_signature(const VerifyingKey& key, std::string_view app, std::string_view version,
                                        std::string_view name, std::string_view sha256, uint64_t size,
                                        std::string_view signature) {
  if (!is_strict_semver(version)) return err("Versão do arquivo de atualização em formato inválido.");
  if (!name_is_allowed(name)) return err("Nome do arquivo de atualização contém caracteres não permitidos.");
  if (!digest_is_lower_hex(sha256)) return err("SHA-256 do arquivo de atualização em formato inválido.");
  const auto sig = text::base64_decode_strict(text::trim(signature));
  if (!sig) return err("Assinatura da atualização inválida (base64).");
  if (sig->size() != 64) return err("Assinatura da atualização inválida (tamanho).");

  // Six lines, each closed by a newline, with the size last in decimal: 1024 ends the text as
  // `1024` and a newline. Changing the order, a separator or the final newline would invalidate
  // every signature made over the present form.
  std::string message;
  for (std::string_view line : {SIGNING_CONTEXT, app, version, name, sha256}) {
    message.append(line);
    message += '\n';
  }
  message += std::to_string(size);
  message += '\n';
  if (!updater_crypto::verify_strict(key, message, *sig)) {
    return err("Assinatura da atualização não confere. Atualização recusada.");
  }
  return {};
}

// Callers should go on with the returned text, which is trimmed, and not with their argument.
Result<std::string> UpdaterService::validate_download_url(std::string_view url) {
  const std::string_view trimmed = text::trim(url);
  const std::string& base = settings::get().update_base_url;
  if (trimmed.size() < base.size() || trimmed.substr(0, base.size()) != base) {
    return err("URL de atualização não confiável: deve pertencer ao servidor oficial de atualizações.");
  }
  std::string ext;
  if (trimmed.size() >= 4) {
    // Only the last four bytes count, in either case: `setup.DMG` passes, and `setup.exe?x=1`
    // fails because it ends in `?x=1`.
    for (char c : trimmed.substr(trimmed.size() - 4)) ext += ascii_lower(c);
  }
  if (ext != ".exe" && ext != ".msi" && ext != ".dmg") {
    return err("Formato de instalador inválido: apenas .exe, .msi ou .dmg são permitidos.");
  }
  // A double dot could lead out of the base path once the address is resolved, although the prefix
  // test above had passed.
  if (url_has_refused_character(trimmed) || trimmed.find("..") != std::string_view::npos) {
    return err("URL de download contém caracteres inválidos.");
  }
  return std::string(trimmed);
}

}  // namespace norvix
