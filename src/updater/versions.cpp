/*
 * Checks and compares dotted version numbers. Both public functions split with for_each_part, but
 * one demands an exact form while the other reads leniently and never fails, so untrusted text
 * should pass the strict test before it is compared.
 */
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/text.hpp"
#include "updater/updater.hpp"

namespace norvix {

namespace {

// Splits at every "."; every part counts, also an empty one.
template <class F>
void for_each_part(std::string_view s, F&& f) {
  size_t start = 0;
  for (;;) {
    const size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      f(s.substr(start));
      return;
    }
    f(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// Decimal digits with one optional leading "+"; anything else, or above u32, counts as 0.
uint32_t lenient_number(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return 0;
  uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so value never exceeds 42949672959 and cannot overflow 64 bits.
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

std::array<uint32_t, 3> version_numbers(std::string_view text) {
  std::string_view s = text::trim(text);
  while (!s.empty() && (s.front() == 'v' || s.front() == 'V')) s.remove_prefix(1);
  // Drops any pre-release suffix: "v1.2.0-beta.3" is read as 1.2.0 and so equals the final 1.2.0.
  s = s.substr(0, s.find('-'));
  std::array<uint32_t, 3> out{0, 0, 0};
  size_t i = 0;
  for_each_part(s, [&](std::string_view part) {
    // Missing parts stay 0 and parts after the third are ignored.
    if (i < out.size()) out[i] = lenient_number(part);
    ++i;
  });
  return out;
}

}  // namespace

bool UpdaterService::is_strict_semver(std::string_view version) {
  size_t parts = 0;
  bool ok = true;
  for_each_part(version, [&](std::string_view part) {
    ++parts;
    // Nine digits always fit in 32 bits, so lenient_number keeps an accepted part's value.
    if (part.empty() || part.size() > 9) ok = false;
    for (char c : part) ok = ok && c >= '0' && c <= '9';
  });
  return ok && parts == 3;
}

bool UpdaterService::is_newer_version(std::string_view current, std::string_view candidate) {
  // Arrays compare from the left as numbers, so 1.10.0 is newer than 1.9.9.
  return version_numbers(candidate) > version_numbers(current);
}

}  // namespace norvix
