#include "shell/previews.hpp"

#include <algorithm>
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

// Whether the string value opening at `open` (its quote) is a picture field's: the key before its
// colon is one of kFields. In valid JSON a quote after a colon, a comma or a brace is the text's
// own, never inside a string, so the key is read back from there.
bool in_picture_field(std::string_view text, size_t open) {
  size_t i = open;
  while (i > 0 && is_space(text[i - 1])) --i;
  if (i == 0 || text[i - 1] != ':') return false;
  --i;
  while (i > 0 && is_space(text[i - 1])) --i;
  if (i == 0 || text[i - 1] != '"') return false;
  const std::string_view before = text.substr(0, i - 1);
  for (const std::string_view field : kFields) {
    if (!before.ends_with(field) || before.size() == field.size()) continue;
    const size_t quote = before.size() - field.size() - 1;
    if (text[quote] != '"' || quote == 0) continue;
    const char c = text[quote - 1];
    if (c == '{' || c == ',' || is_space(c)) return true;
  }
  return false;
}

bool is_picture_field(std::string_view key) {
  for (const std::string_view field : kFields) {
    if (key == field) return true;
  }
  return false;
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

std::string kind_of_reply(std::string_view command) {
  return command == "load_clipboard_library" ? "library" : "reply:" + std::string(command);
}

std::string kind_of_event(std::string_view event) {
  return event == "clipboard-library-updated" ? "library" : "event:" + std::string(event);
}

std::string Store::token_for(std::string_view url) {
  auto found = tokens_.find(url);
  if (found == tokens_.end()) {
    auto kept = std::make_shared<const std::string>(url);
    found = tokens_.emplace(std::string_view(*kept), assets::random_token()).first;
    kept_.emplace(found->second, Kept{std::move(kept), 0});
  }
  return found->second;
}

void Store::hold(const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) ++kept_.at(token).holders;
}

void Store::drop(const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) {
    auto it = kept_.find(token);
    if (it == kept_.end() || --it->second.holders > 0) continue;
    tokens_.erase(*it->second.url);
    kept_.erase(it);
  }
}

void Store::hand(uint64_t document, const std::string& kind, const std::vector<std::string>& tokens) {
  auto by_kind = held_.find(document);
  if (tokens.empty() && (by_kind == held_.end() || by_kind->second.count(kind) == 0)) return;
  Held& held = held_[document][kind];
  // The same pictures again (the library's event, then the page's reload): nothing older goes.
  if (tokens == held.latest) return;
  hold(tokens);
  drop(held.before);
  held.before = std::move(held.latest);
  held.latest = tokens;
}

std::optional<std::string> Store::offload(std::string_view text, std::span<const uint64_t> documents,
                                          const std::string& kind) {
  // Found before the lock: a library of screenshots is a hundred megabytes.
  std::vector<std::pair<size_t, size_t>> found;  // each picture's opening and closing quote
  size_t from = 0;
  for (size_t open = text.find(kStart); open != std::string_view::npos; open = text.find(kStart, from)) {
    from = open + 1;
    if (!opens_string(text, open)) continue;
    const size_t close = data_url_end(text, open);
    if (close == std::string_view::npos) continue;
    from = close + 1;
    if (close - open - 1 >= kMinBytes && in_picture_field(text, open)) found.emplace_back(open, close);
  }

  // Addresses a page is handed as text (a library an older build wrote them into): sent back,
  // they pass as they are, since they never stood for a picture this store let go.
  std::vector<std::string> inherited;
  const std::string quoted_prefix = "\"" + address("");
  for (size_t at = text.find(quoted_prefix); at != std::string_view::npos; at = text.find(quoted_prefix, at + 1)) {
    const size_t close = text.find('"', at + 1);
    if (close == std::string_view::npos) break;
    if (opens_string(text, at) && in_picture_field(text, at))
      inherited.emplace_back(text.substr(at + 1, close - at - 1));
  }

  std::lock_guard lock(mutex_);
  for (auto& a : inherited) inherited_.insert(std::move(a));
  // A text made after its page has gone is never read; nothing is kept for that page.
  std::vector<uint64_t> live;
  for (const uint64_t document : documents) {
    if (ended_.count(document) == 0) live.push_back(document);
  }
  if (live.empty()) return std::nullopt;
  std::vector<std::string> tokens;
  std::string out;
  if (!found.empty()) out.reserve(text.size() < (size_t{1} << 20) ? text.size() : (size_t{1} << 20));
  size_t copied = 0;  // text before this is in `out`
  for (const auto& [open, close] : found) {
    std::string token = token_for(text.substr(open + 1, close - open - 1));
    out.append(text.substr(copied, open + 1 - copied));
    out += address(token);
    copied = close;
    if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(std::move(token));
  }
  for (const uint64_t document : live) hand(document, kind, tokens);
  if (kind == kind_of_reply("load_clipboard_library")) {
    // The library as last read or written: any page may still send these back.
    if (tokens != library_.latest) {
      hold(tokens);
      drop(library_.before);
      library_.before = std::move(library_.latest);
      library_.latest = tokens;
    }
    // A capture in the library now has been saved.
    for (auto& [document, waiting] : pending_) {
      std::vector<std::string> saved;
      std::erase_if(waiting, [&](const std::string& token) {
        if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) return false;
        saved.push_back(token);
        return true;
      });
      drop(saved);
    }
  } else {
    // A capture's picture, which the page sends back once it has made it a clip.
    for (const uint64_t document : live) {
      std::deque<std::string>& waiting = pending_[document];
      for (const std::string& token : tokens) {
        if (std::find(waiting.begin(), waiting.end(), token) != waiting.end()) continue;
        hold({token});
        waiting.push_back(token);
      }
      while (waiting.size() > kPendingCaptures) {
        drop({waiting.front()});
        waiting.pop_front();
      }
    }
  }
  if (found.empty()) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

bool Store::restore(json::Value& value) const {
  const std::string prefix = address("");
  bool whole = true;
  const auto walk = [&](auto& self, json::Value& v) -> void {
    if (v.is_array()) {
      for (auto& child : v) self(self, child);
      return;
    }
    if (!v.is_object()) return;
    for (auto it = v.begin(); it != v.end(); ++it) {
      json::Value& child = it.value();
      if (!child.is_string()) {
        self(self, child);
        continue;
      }
      const auto& s = child.get_ref<const std::string&>();
      if (!is_picture_field(it.key()) || !s.starts_with(prefix)) continue;
      std::lock_guard lock(mutex_);
      if (auto found = kept_.find(s.substr(prefix.size())); found != kept_.end())
        child = *found->second.url;
      else if (inherited_.count(s) == 0)
        whole = false;
    }
  };
  walk(walk, value);
  return whole;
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
  if (auto waiting = pending_.find(document); waiting != pending_.end()) {
    drop({waiting->second.begin(), waiting->second.end()});
    pending_.erase(waiting);
  }
  auto by_kind = held_.find(document);
  if (by_kind == held_.end()) return;
  for (const auto& [kind, held] : by_kind->second) {
    drop(held.latest);
    drop(held.before);
  }
  held_.erase(by_kind);
  // No page is left to send the library's pictures back.
  if (held_.empty()) {
    drop(library_.latest);
    drop(library_.before);
    library_ = {};
  }
}

size_t Store::size() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

size_t Store::bytes() const {
  std::lock_guard lock(mutex_);
  size_t total = 0;
  for (const auto& [token, kept] : kept_) total += kept.url->size();
  return total;
}

}  // namespace norvix::shell::previews
