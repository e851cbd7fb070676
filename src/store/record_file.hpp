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

// A missing file is created with `fallback()` through `save`. A file that cannot be read (an OS
// error, not a regular file) is left where it is: the error may pass, and the file is the user's.
// One larger than the limit, or read whole and not the record (not UTF-8, not valid), is moved
// aside, so a later save cannot destroy it. Either way a Warn record names the redacted reason and the
// fallback is answered. Links are followed: the file is the last target of a chain of links.
// Temporary files that killed saves left beside the file are removed first.
struct DataFileReader {
  Result<std::string> operator()(const std::filesystem::path& path) const { return read_data_file(path); }
};

template <class T, class Fallback, class Save, class Reader = DataFileReader>
T load_record_file(const std::filesystem::path& path, Fallback fallback, Save save, const StoreText& text,
                   Reader reader = {}) {
  const std::filesystem::path target = final_target(path);
  remove_stale_temporaries(target);
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    T created = fallback();
    (void)save(created);
    return created;
  }
  const std::string head = std::string(text.unreadable) + " (";
  auto bytes = reader(path);
  std::string reason;
  if (!bytes && is_over_limit(target)) {
    // It will not shrink by waiting, and a save from the fallback would replace it: set it aside.
    reason = bytes.error();
  } else if (!bytes) {
    log::warn(text.log_target,
              head + bytes.error() + "); arquivo mantido em " + target.string() + "; " + std::string(text.fallback));
    return fallback();
  } else if (!text::is_valid_utf8(*bytes)) {
    reason = "o arquivo não é texto UTF-8";
  } else if (auto record = json::from_text<T>(*bytes)) {
    return std::move(record).value();
  } else {
    reason = json::redact(record.error());  // never the file's values
  }
  if (auto moved = move_aside(target)) {
    log::warn(text.log_target,
              head + reason + "); arquivo preservado em " + moved->string() + "; " + std::string(text.fallback));
  } else {
    log::warn(text.log_target, head + reason + "); " + std::string(text.fallback));
  }
  return fallback();
}

}  // namespace norvix::files
