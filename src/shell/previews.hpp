#pragma once
// Pictures kept by the shell for its pages. A capture's preview travels as a data URL of
// megabytes; a library of screenshots, given whole to each page, left every web process holding
// and parsing a copy of every picture. Instead a page is handed an address on our own origin for
// each picture field (kFields) holding a big image data URL, fetches the picture from there when
// it draws it, and the addresses in the picture fields it sends back become the data URLs again
// before any command sees them. Any other text, a data URL a user keeps as a snippet included,
// reaches the page as it is. Commands, files and the command runner keep the data URLs.
//
// A page may still send back any picture it holds: the store keeps, for each live document, the
// pictures of what it was handed last of each kind (the library, a capture's reply) and of the one
// before (a save it sent before it took the newer one names those); the pictures of the library
// as last read or written and of the one before it, whichever page was handed them; and each
// capture's picture until a library holding it is handed out (its save was written), at most
// kPendingCaptures of them per document. The rest go.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/record.hpp"

namespace norvix::shell::previews {

// The path below our origin where a page fetches a picture by its token.
inline constexpr const char* kPath = "/.preview/";
// Image data URLs shorter than this stay inline: an address saves nothing on a small icon.
inline constexpr size_t kMinBytes = size_t{8} * 1024;
// The fields that hold pictures: a clip's preview and a capture's.
inline constexpr std::string_view kFields[] = {"image_preview", "data_url"};
// Captures a page may hold unsaved, each kept until a save holding it has been written.
inline constexpr size_t kPendingCaptures = 16;

// What a text handed to a page is, for keeping its pictures: the command it answers or the event
// it carries. The library's event is its load's reply sent unasked, one kind with it.
std::string kind_of_reply(std::string_view command);
std::string kind_of_event(std::string_view event);

struct Picture {
  std::string mime;  // "image/png"
  std::string body;  // the decoded bytes
};

// Any thread.
class Store {
 public:
  // `text` (a JSON text) with each big image data URL in a picture field replaced by its address,
  // handed to each of `documents` as their latest of `kind` (an address belongs to its picture, so
  // every page gets the same text); nullopt when there was none, so a caller keeps its text as is.
  std::optional<std::string> offload(std::string_view text, std::span<const uint64_t> documents,
                                     const std::string& kind);
  std::optional<std::string> offload(std::string_view text, uint64_t document, const std::string& kind) {
    return offload(text, std::span<const uint64_t>(&document, 1), kind);
  }
  // The data URLs back in place of the addresses that this store holds, in the picture fields of
  // `value`; other strings are left as they are. False when an address is one it does not hold
  // and never handed out as text (the value must then not be written anywhere: it would hold an
  // address where the page had its picture).
  [[nodiscard]] bool restore(json::Value& value) const;
  // The picture behind a token, decoded; nullopt for an unknown token or a data URL that is not
  // Base64.
  std::optional<Picture> picture(std::string_view token) const;
  // The document will ask for nothing more: pictures no other live document holds go.
  void document_ended(uint64_t document);
  // Pictures kept, and their data URLs' bytes.
  size_t size() const;
  size_t bytes() const;

 private:
  struct Kept {
    std::shared_ptr<const std::string> url;
    size_t holders = 0;  // the document kinds' generations that hold it
  };
  // What one document holds of one kind: the pictures of what it was handed last, and before.
  struct Held {
    std::vector<std::string> latest;
    std::vector<std::string> before;
  };
  // Tells pictures apart without reading megabytes: the length and three samples. Equal ones are
  // then compared whole.
  struct Fingerprint {
    size_t operator()(std::string_view url) const;
  };
  std::string token_for(std::string_view url);  // mutex_ held
  void hold(const std::vector<std::string>& tokens);
  void drop(const std::vector<std::string>& tokens);
  void hand(uint64_t document, const std::string& kind, const std::vector<std::string>& tokens);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Kept> kept_;  // by token
  // The same picture, one token; the keys view the kept URLs.
  std::unordered_map<std::string_view, std::string, Fingerprint> tokens_;
  std::map<uint64_t, std::map<std::string, Held>> held_;  // by document, then kind
  Held library_;                                          // the library's, whoever was handed it
  std::map<uint64_t, std::deque<std::string>> pending_;   // captures not yet saved, by document
  std::set<uint64_t> ended_;
  std::set<std::string> inherited_;  // addresses handed out as text, not as pictures
};

}  // namespace norvix::shell::previews
