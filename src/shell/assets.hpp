#pragma once
// Serving the embedded front end: which asset a request path finds, its MIME type, and for a page
// the fresh nonces and the completed content security policy. Free of any toolkit, so both
// backends and the tests share it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/description.hpp"
#include "support/result.hpp"

namespace norvix::shell::assets {

// Placeholders that the page carries where the shell puts a nonce.
inline constexpr std::string_view kScriptNoncePlaceholder = "__NORVIX_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__NORVIX_STYLE_NONCE__";

// Percent-escapes decoded; bytes that are not valid UTF-8 become U+FFFD. A malformed escape stays as is.
std::string percent_decode_lossy(std::string_view text);

// The key of the asset that a request path (without its query) serves, or nullopt when the table
// has neither a match nor "/index.html".
std::optional<std::string> resolve(const AppDescription& description, std::string_view request_path);

// By extension; "application/octet-stream" for an unknown one.
std::string mime_for(std::string_view path);

// 8 bytes from the operating system's random source, as an unsigned number.
uint64_t random_nonce();
// 16 bytes from the same source, as 32 lower-case hexadecimal digits.
std::string random_token();

using NonceSource = std::function<uint64_t()>;

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<Directive> parse_policy(std::string_view policy);
std::string format_policy(const std::vector<Directive>& directives);

// Replaces every script and style placeholder of `html` by its own fresh nonce and answers the
// description's policy completed with those nonces and the script digests.
std::string complete_page(const AppDescription& description, std::string& html, const NonceSource& nonce);

struct Served {
  std::string key;  // the asset that answered, "/index.html"
  std::string mime;
  std::string body;                // uncompressed
  std::optional<std::string> csp;  // set for pages
};

// The whole answer to one request; fails only when the table is empty or an asset is corrupt.
Result<Served> serve(const AppDescription& description, std::string_view request_path,
                     const NonceSource& nonce = random_nonce);

// Brotli, whole buffer.
Result<std::string> decompress(std::string_view compressed);

}  // namespace norvix::shell::assets
