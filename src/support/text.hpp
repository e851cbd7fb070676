#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvix::text {

// Decodes bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// The first index at or after `from` whose byte is a control character, '"', '\\' or not ASCII
// (what a JSON string must look at); the size when there is none. Sixteen bytes at a time.
size_t json_plain_end(std::string_view bytes, size_t from);
// The first index at or after `from` whose byte is not ASCII; the size when there is none.
size_t ascii_end(std::string_view bytes, size_t from);
// Length of the valid UTF-8 sequence that starts at bytes[i] (i < size), or 0 when none does.
size_t utf8_sequence(std::string_view bytes, size_t i);
// Appends one code point (at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, uint32_t code_point);

// Trims Unicode white space from both ends.
std::string_view trim(std::string_view s);
inline std::string trimmed(std::string_view s) {
  return std::string(trim(s));
}

// Unicode lower-casing, the same whatever the process's locale.
std::string to_lower(std::string_view s);

// "Text (os error N)", as the operating system's error text is shown to users.
std::string os_error(int errnum);

// Standard Base64 (RFC 4648 alphabet, padding required, zero trailing bits), whole text.
std::optional<std::string> base64_decode_strict(std::string_view text);

}  // namespace norvix::text
