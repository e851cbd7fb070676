#pragma once
// Loading a store's record file: never fails, never loses the user's file.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "json/record.hpp"
#include "support/files.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace norvix::files {

struct StoreText {
  std::string_view log_target;  // e.g. "app_lib::config"
  std::string_view unreadable;  // "Configuração ilegível"
  std::string_view fallback;    // "usando padrões"
};

// A missing file is created with `fallback()` through `save`; an unreadable one (not UTF-8, not
// the record) is moved aside with a Warn record naming the redacted reason, then the fallback is
// answered, so a later save cannot destroy the user's data.
template <class T, class Fallback, class Save>
T load_record_file(const std::filesystem::path& path, Fallback fallback, Save save, const StoreText& text) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    T created = fallback();
    (void)save(created);
    return created;
  }
  std::string reason;
  if (auto bytes = read_all(path); !bytes) {
    reason = bytes.error();
  } else if (!text::is_valid_utf8(*bytes)) {
    reason = "o arquivo não é texto UTF-8";
  } else if (auto record = json::from_text<T>(*bytes)) {
    return std::move(record).value();
  } else {
    reason = json::redact(record.error());  // never the file's values
  }
  const std::string head = std::string(text.unreadable) + " (" + reason + "); ";
  if (auto moved = move_aside(path)) {
    log::warn(text.log_target, head + "arquivo preservado em " + moved->string() + "; " + std::string(text.fallback));
  } else {
    log::warn(text.log_target, head + std::string(text.fallback));
  }
  return fallback();
}

}  // namespace norvix::files
