#include "shell/previews.hpp"

#include <cstring>
#include <functional>
#include <vector>

#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "support/text.hpp"

namespace norvix::shell::previews {

namespace {

constexpr std::string_view kStart = "\"data:image/";
constexpr std::string_view kBase64 = ";base64,";

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool is_subtype_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

std::string address(std::string_view token) {
  return std::string(bridge::kOrigin) + kPath + std::string(token);
}

// The end (the closing quote) of an image data URL string in Base64 opening at `open` (its
// quote); npos when it is anything else. Without a backslash the string's text is its value, so
// the address stands for it exactly. Read at memchr's pace: an event goes through this on the UI
// thread once per page, and a library of screenshots is a hundred megabytes.
size_t data_url_end(std::string_view text, size_t open) {
  size_t i = open + kStart.size();
  while (i < text.size() && is_subtype_char(text[i])) ++i;
  if (i == open + kStart.size() || text.substr(i, kBase64.size()) != kBase64) return std::string_view::npos;
  i += kBase64.size();
  const size_t close = text.find('"', i);
  if (close == std::string_view::npos || std::memchr(text.data() + i, '\\', close - i) != nullptr) {
    return std::string_view::npos;
  }
  return close;
}

// Where a string opens in valid JSON: after a bracket, a brace, a comma, a colon or space.
bool opens_string(std::string_view text, size_t quote) {
  if (quote == 0) return true;
  const char before = text[quote - 1];
  return before == '[' || before == '{' || before == ',' || before == ':' || is_space(before);
}

// An object's key is followed by a colon: keys stay as they are.
bool is_key(std::string_view text, size_t close) {
  size_t i = close + 1;
  while (i < text.size() && is_space(text[i])) ++i;
  return i < text.size() && text[i] == ':';
}

}  // namespace

size_t Store::Fingerprint::operator()(std::string_view url) const {
  const size_t sample = 256;
  size_t h = std::hash<size_t>{}(url.size());
  for (const size_t at : {size_t{0}, url.size() / 2, url.size() > sample ? url.size() - sample : 0}) {
    h ^= std::hash<std::string_view>{}(url.substr(at, sample)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  }
  return h;
}

std::string Store::address_for(std::string_view url, std::span<const uint64_t> documents) {
  auto found = tokens_.find(url);
  if (found == tokens_.end()) {
    auto kept = std::make_shared<const std::string>(url);
    found = tokens_.emplace(std::string_view(*kept), assets::random_token()).first;
    kept_.emplace(found->second, Kept{std::move(kept), {}});
  }
  kept_.at(found->second).documents.insert(documents.begin(), documents.end());
  return found->second;
}

std::optional<std::string> Store::offload(std::string_view text, std::span<const uint64_t> documents) {
  std::vector<uint64_t> live;
  std::string out;
  size_t copied = 0;  // text before this is in `out`
  size_t from = 0;
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  for (size_t open = text.find(kStart); open != std::string_view::npos; open = text.find(kStart, from)) {
    from = open + 1;
    if (!opens_string(text, open)) continue;
    const size_t close = data_url_end(text, open);
    if (close == std::string_view::npos) continue;
    from = close + 1;
    if (close - open - 1 < kMinBytes || is_key(text, close)) continue;
    if (!lock.owns_lock()) {
      lock.lock();
      // A text made after its page has gone is never read; nothing is kept for that page.
      for (const uint64_t document : documents) {
        if (ended_.count(document) == 0) live.push_back(document);
      }
      if (live.empty()) return std::nullopt;
      out.reserve(text.size() < (size_t{1} << 20) ? text.size() : (size_t{1} << 20));
    }
    out.append(text.substr(copied, open + 1 - copied));
    out += address(address_for(text.substr(open + 1, close - open - 1), live));
    copied = close;
  }
  if (!lock.owns_lock()) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

void Store::restore(json::Value& value) const {
  const std::string prefix = address("");
  const auto walk = [&](auto& self, json::Value& v) -> void {
    if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      if (!s.starts_with(prefix)) return;
      std::lock_guard lock(mutex_);
      if (auto it = kept_.find(s.substr(prefix.size())); it != kept_.end()) v = *it->second.url;
    } else if (v.is_array() || v.is_object()) {
      for (auto& child : v) self(self, child);
    }
  };
  walk(walk, value);
}

std::optional<Picture> Store::picture(std::string_view token) const {
  std::shared_ptr<const std::string> url;
  {
    std::lock_guard lock(mutex_);
    auto it = kept_.find(std::string(token));
    if (it == kept_.end()) return std::nullopt;
    url = it->second.url;
  }
  // "data:" mime ";base64," data
  const std::string_view text(*url);
  const size_t comma = text.find(kBase64);
  auto body = text::base64_decode_strict(text.substr(comma + kBase64.size()));
  if (!body) return std::nullopt;
  return Picture{std::string(text.substr(5, comma - 5)), std::move(*body)};
}

void Store::document_ended(uint64_t document) {
  std::lock_guard lock(mutex_);
  ended_.insert(document);
  for (auto it = kept_.begin(); it != kept_.end();) {
    it->second.documents.erase(document);
    if (!it->second.documents.empty()) {
      ++it;
      continue;
    }
    tokens_.erase(*it->second.url);
    it = kept_.erase(it);
  }
}

size_t Store::size() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

}  // namespace norvix::shell::previews
