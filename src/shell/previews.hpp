#pragma once
// Pictures kept by the shell for its pages. A capture's preview travels as a data URL of
// megabytes; a library of screenshots, given whole to each page, left every web process holding
// and parsing a copy of every picture. Instead a page is handed an address on our own origin for
// each big image data URL in what it receives, fetches the picture from there when it draws it,
// and the addresses in what it sends back become the data URLs again before any command sees
// them. Commands, files and the command runner keep the data URLs; only pages see addresses.
//
// A picture is kept while a live document was handed its address, so an address a page sends
// back is always known; one that is not known did not come from us and passes as it is.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "json/record.hpp"

namespace norvix::shell::previews {

// The path below our origin where a page fetches a picture by its token.
inline constexpr const char* kPath = "/.preview/";
// Image data URLs shorter than this stay inline: an address saves nothing on a small icon.
inline constexpr size_t kMinBytes = size_t{8} * 1024;

struct Picture {
  std::string mime;  // "image/png"
  std::string body;  // the decoded bytes
};

// Any thread.
class Store {
 public:
  // `text` (a JSON text) with each big image data URL string value replaced by its address, the
  // address handed to each of `documents` (an address belongs to its picture, so every page gets
  // the same text); nullopt when there was none, so a caller keeps its text as is.
  std::optional<std::string> offload(std::string_view text, std::span<const uint64_t> documents);
  std::optional<std::string> offload(std::string_view text, uint64_t document) {
    return offload(text, std::span<const uint64_t>(&document, 1));
  }
  // The data URLs back in place of the addresses that this store handed out, in every string of
  // `value`. Other strings, addresses it does not know included, are left as they are.
  void restore(json::Value& value) const;
  // The picture behind a token, decoded; nullopt for an unknown token or a data URL that is not
  // Base64.
  std::optional<Picture> picture(std::string_view token) const;
  // The document will ask for nothing more: pictures no other live document was handed go.
  void document_ended(uint64_t document);
  size_t size() const;

 private:
  struct Kept {
    std::shared_ptr<const std::string> url;
    std::set<uint64_t> documents;
  };
  // Tells pictures apart without reading megabytes: the length and three samples. Equal ones are
  // then compared whole.
  struct Fingerprint {
    size_t operator()(std::string_view url) const;
  };
  std::string address_for(std::string_view url, std::span<const uint64_t> documents);  // mutex_ held

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Kept> kept_;  // by token
  // The same picture, one token; the keys view the kept URLs.
  std::unordered_map<std::string_view, std::string, Fingerprint> tokens_;
  std::set<uint64_t> ended_;
};

}  // namespace norvix::shell::previews
