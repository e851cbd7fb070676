/*
 * Answers requests for the page's files out of a table of brotli-compressed assets. A request path
 * is resolved to a key of that table, the asset is unpacked whole into memory, and its MIME type
 * is taken from the asset or, when that is empty, from the key's extension. For HTML, the nonce
 * placeholders in the body are filled in and the content security policy is built from the same
 * numbers, so body and policy must be delivered together. Nonces come from the source the caller
 * passes in; the functions keep no state between requests.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/text.hpp"

namespace norvix::shell::assets {

namespace {

// Answers -1 for a character that is no hex digit, which the decoder takes as a sign to leave the
// "%" as it stands.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool has(const AppDescription& d, const std::string& key) {
  return d.assets.count(key) != 0;
}

// Only s is lowered, and only in ASCII, so the suffix must be given in lower case.
bool ends_with_ci(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// Each occurrence of the placeholder gets its own nonce; answers the source expressions.
std::vector<std::string> replace_nonces(std::string& html, std::string_view placeholder, const NonceSource& nonce) {
  std::vector<std::string> sources;
  size_t at = 0;
  while ((at = html.find(placeholder, at)) != std::string::npos) {
    const std::string value = std::to_string(nonce());
    html.replace(at, placeholder.size(), value);
    // The search resumes after the inserted digits, so text already replaced is not scanned again.
    at += value.size();
    sources.push_back("'nonce-" + value + "'");
  }
  return sources;
}

void add_sources(std::vector<Directive>& policy, const std::string& name, const std::vector<std::string>& extra) {
  // With nothing to add the policy stays as it is; an empty directive of its own would allow no
  // source of that kind.
  if (extra.empty()) return;
  for (auto& d : policy) {
    if (d.name == name) {
      d.sources.insert(d.sources.end(), extra.begin(), extra.end());
      return;
    }
  }
  // A directive of its own replaces default-src for that kind, so it starts from default-src's sources.
  Directive added{name, {}};
  // With "default-src 'self'" and the extra 'nonce-7', a missing style-src becomes "style-src
  // 'self' 'nonce-7'".
  for (const auto& d : policy) {
    if (d.name == "default-src") added.sources = d.sources;
  }
  added.sources.insert(added.sources.end(), extra.begin(), extra.end());
  policy.push_back(std::move(added));
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" at the
    // end or "%zz" is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  // The check for valid UTF-8 waits until all bytes are joined, since one character may span
  // several escapes.
  return text::utf8_lossy(bytes);
}

// Keys start with "/". One trailing slash goes before decoding and one leading slash after it, so
// "/" ends up as "/index.html".
std::optional<std::string> resolve(const AppDescription& description, std::string_view request_path) {
  std::string_view p = request_path;
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);
  std::string path = percent_decode_lossy(p);
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // The exact name wins: "/settings" tries "/settings", then "/settings.html", then
  // "/settings/index.html".
  for (const std::string& candidate : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
    if (has(description, candidate)) return candidate;
  }
  // An unknown path gets the main page, so nothing is answered only when the table has no
  // "/index.html" either.
  if (has(description, "/index.html")) return std::string("/index.html");
  return std::nullopt;
}

std::string mime_for(std::string_view path) {
  struct Entry {
    std::string_view ext;
    std::string_view mime;
  };
  static constexpr Entry kTable[] = {
      {".html", "text/html"},        {".htm", "text/html"},        {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},         {".json", "application/json"},
      {".svg", "image/svg+xml"},     {".png", "image/png"},        {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},        {".webp", "image/webp"},
      {".ico", "image/x-icon"},      {".woff", "font/woff"},       {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},          {".otf", "font/otf"},         {".txt", "text/plain"},
      {".wasm", "application/wasm"}, {".map", "application/json"},
  };
  // Each extension includes its dot, so "a.mjs" does not match ".js".
  for (const auto& e : kTable) {
    if (ends_with_ci(path, e.ext)) return std::string(e.mime);
  }
  return "application/octet-stream";
}

uint64_t random_nonce() {
  unsigned char buf[8];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal; the loop keeps
  // what it has and asks for the rest.
  while (got < sizeof buf) {
    const ssize_t n = getrandom(buf + got, sizeof buf - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (got < sizeof buf) {
    // Kernels without getrandom: the same source through its device.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && got < sizeof buf) {
      const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    if (fd >= 0) ::close(fd);
  }
  if (got < sizeof buf) std::abort();  // no randomness at all: never hand out a guessable nonce
  uint64_t value = 0;
  std::memcpy(&value, buf, sizeof value);
  return value;
}

std::string random_token() {
  // Two 64-bit numbers at 16 zero-padded hex digits each, plus the terminating NUL: 33.
  char token[33];
  std::snprintf(token, sizeof token, "%016llx%016llx", static_cast<unsigned long long>(random_nonce()),
                static_cast<unsigned long long>(random_nonce()));
  return token;
}

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> out;
  size_t start = 0;
  // The last part sets start to size + 1, which ends the loop; empty parts, as after a trailing
  // ";", yield no directive.
  while (start <= policy.size()) {
    size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view part = policy.substr(start, end - start);
    Directive d;
    size_t i = 0;
    while (i < part.size()) {
      while (i < part.size() && (part[i] == ' ' || part[i] == '\t' || part[i] == '\n' || part[i] == '\r')) ++i;
      size_t j = i;
      while (j < part.size() && part[j] != ' ' && part[j] != '\t' && part[j] != '\n' && part[j] != '\r') ++j;
      if (j > i) {
        // The first word of a part is the directive's name, the remaining words its sources, in
        // order.
        if (d.name.empty()) {
          d.name = std::string(part.substr(i, j - i));
        } else {
          d.sources.emplace_back(part.substr(i, j - i));
        }
      }
      i = j;
    }
    if (!d.name.empty()) out.push_back(std::move(d));
    start = end + 1;
  }
  return out;
}

std::string format_policy(const std::vector<Directive>& directives) {
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

// Changes html in place and returns the policy that matches it. When a complete flag is off, that
// kind's placeholders and directive are left untouched.
std::string complete_page(const AppDescription& description, std::string& html, const NonceSource& nonce) {
  std::vector<Directive> policy = parse_policy(description.csp);
  if (description.complete_script_src) {
    std::vector<std::string> sources = replace_nonces(html, kScriptNoncePlaceholder, nonce);
    // The digests are added even when the page holds no script placeholder.
    sources.insert(sources.end(), description.script_digests.begin(), description.script_digests.end());
    add_sources(policy, "script-src", sources);
  }
  if (description.complete_style_src) {
    add_sources(policy, "style-src", replace_nonces(html, kStyleNoncePlaceholder, nonce));
  }
  return format_policy(policy);
}

Result<std::string> decompress(std::string_view compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return err("brotli: out of memory");
  std::string out;
  size_t avail_in = compressed.size();
  const uint8_t* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  // This starting value only lets the loop run its first round.
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  uint8_t chunk[64 * 1024];
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t avail_out = sizeof chunk;
    uint8_t* next_out = chunk;
    r = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // avail_out is what the decoder left unused, so only the filled part of the chunk is appended.
    out.append(reinterpret_cast<char*>(chunk), sizeof chunk - avail_out);
  }
  BrotliDecoderDestroyInstance(state);
  // All input was handed over at once, so a decoder still asking for more means a truncated asset,
  // and that fails here too.
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return err("brotli: corrupt asset");
  return out;
}

Result<Served> serve(const AppDescription& description, std::string_view request_path, const NonceSource& nonce) {
  const std::optional<std::string> key = resolve(description, request_path);
  if (!key) return err("no asset for " + std::string(request_path));
  // resolve only answers keys it found in the table, so at() does not throw.
  const Asset& asset = description.assets.at(*key);
  auto body = decompress(asset.compressed);
  if (!body) return err(body.error() + " (" + *key + ")");
  Served served{*key, asset.mime.empty() ? mime_for(*key) : asset.mime, std::move(body).value(), std::nullopt};
  // The resolved key decides, not the request: "/settings" served from "/settings.html" gets its
  // policy, while other assets leave csp empty.
  if (ends_with_ci(*key, ".html")) served.csp = complete_page(description, served.body, nonce);
  return served;
}

}  // namespace norvix::shell::assets
