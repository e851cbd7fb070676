/*
 * Works on raw bytes taken as UTF-8: checking, repairing, scanning, trimming and lower-casing,
 * plus error texts and Base64. One strict decoder, valid_seq(), decides what counts as a
 * character, and the validation, trimming and case functions step through text by the length it
 * answers. Bad input is reported or passed over without an exception of its own. The two scanners
 * skip plain runs in blocks so that the slower per-character work starts only where it is needed.
 */
#include "support/text.hpp"

#include <sodium.h>

#include <locale.h>
#include <wctype.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwctype>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norvix::text {

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0 when it is invalid.
size_t valid_seq(std::string_view s, size_t i, uint32_t* cp_out = nullptr) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    if (cp_out) *cp_out = b0;
    return 1;
  }
  size_t len;
  uint32_t cp;
  uint32_t min;
  // The lead byte gives the length and the smallest code point that needs it. C0 and C1 are left
  // out because they could only start overlong forms, and F5 and above would pass U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this also keeps the loop below inside
  // the view.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past the Unicode range. E0 80 80 decodes to 0,
  // below its minimum of 0x800; ED A0 80 decodes to the surrogate 0xD800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp_out) *cp_out = cp;
  return len;
}

// Length of the maximal prefix of an invalid sequence (replaced by one U+FFFD).
size_t invalid_len(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t want = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF)
    want = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF)
    want = 3;
  else if (b0 >= 0xF0 && b0 <= 0xF4)
    want = 4;
  else
    return 1;
  // Starts at 1, so a caller that skips this many bytes moves forward. For E2 82 41 the count
  // reaches 2 and stops at 41: one replacement character, and the "A" is kept.
  size_t k = 1;
  while (k < want && i + k < s.size()) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) break;
    // Second-byte range limits, as in the standard's "maximal subpart" rule.
    if (k == 1) {
      // With E0 80 the second byte can belong to no valid sequence, so the answer is 1 and the 80
      // is then replaced on its own.
      if (b0 == 0xE0 && b < 0xA0) break;
      if (b0 == 0xED && b > 0x9F) break;
      if (b0 == 0xF0 && b < 0x90) break;
      if (b0 == 0xF4 && b > 0x8F) break;
    }
    ++k;
  }
  return k;
}

bool is_unicode_space(uint32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The range ends at U+200A, so the zero-width space U+200B is not trimmed.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}
}  // namespace

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC gives E2 82 AC: the top 4 bits go in the lead byte, then two groups of 6.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t json_plain_end(std::string_view bytes, size_t from) {
  const char* const data = bytes.data();
  const size_t n = bytes.size();
  size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes a compare: as signed bytes, both the control characters and every byte of 0x80
  // and above are below 0x20.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i stop =
        _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    // The mask has one bit for each byte, lowest address first, so counting trailing zeros gives
    // the offset of the first stop within the block.
    if (const int mask = _mm_movemask_epi8(stop); mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
#else
  constexpr uint64_t ones = 0x0101010101010101ULL;
  constexpr uint64_t highs = 0x8080808080808080ULL;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    // memcpy reads the word without any alignment demand on the data.
    std::memcpy(&w, data + i, 8);
    // XOR with the repeated character turns each matching byte into zero, which the test below can
    // detect.
    const uint64_t quote = w ^ (ones * '"');
    const uint64_t backslash = w ^ (ones * '\\');
    // A byte below 0x20 borrows into its own high bit; a zero byte of quote or backslash as well.
    const uint64_t look = (w - ones * 0x20) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | w;
    // The word only tells that a stop is somewhere in these 8 bytes, as a borrow can also mark a
    // neighbour; the byte loop below finds the exact place.
    if ((look & highs) != 0) break;
  }
#endif
  // Handles the tail shorter than a block, by the same conditions as the block test.
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
  }
  return i;
}

size_t ascii_end(std::string_view bytes, size_t from) {
  const char* const data = bytes.data();
  const size_t n = bytes.size();
  size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (const int mask = _mm_movemask_epi8(v); mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
#else
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    if ((w & 0x8080808080808080ULL) != 0) break;
  }
#endif
  while (i < n && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i;
}

size_t utf8_sequence(std::string_view bytes, size_t i) {
  return valid_seq(bytes, i);
}

bool is_valid_utf8(std::string_view bytes) {
  // ASCII runs at memory speed: data files are mostly ASCII, and may be a hundred megabytes.
  for (size_t i = ascii_end(bytes, 0); i < bytes.size(); i = ascii_end(bytes, i)) {
    // ascii_end() stopped on a byte of 0x80 or above, so this is a multi-byte sequence or an
    // invalid one.
    const size_t n = valid_seq(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  // Only a starting size: a single invalid byte becomes three bytes of output, so the string may
  // still grow.
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = valid_seq(bytes, i);
    if (n > 0) {
      out.append(bytes.data() + i, n);
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      i += invalid_len(bytes, i);
    }
  }
  return out;
}

// The answer is a view into the caller's bytes and must not outlive them. Text made only of white
// space gives an empty view, as begin reaches the end and the second loop does not run.
std::string_view trim(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    uint32_t cp = 0;
    const size_t n = valid_seq(s, begin, &cp);
    // An invalid byte stops the trimming and stays in the result.
    if (n == 0 || !is_unicode_space(cp)) break;
    begin += n;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last character.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    uint32_t cp = 0;
    const size_t n = valid_seq(s, start, &cp);
    // The character must end exactly at `end`. For a space followed by a stray 80, the step back
    // lands on the space, whose length 1 does not reach the end, so nothing is cut.
    if (n == 0 || start + n != end || !is_unicode_space(cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const size_t n = valid_seq(s, i, &cp);
    if (n == 0) {
      // Invalid bytes are copied as they are, so the result is valid UTF-8 only if the input was.
      out += s[i];
      ++i;
      continue;
    }
    if (n == 1) {
      out += static_cast<char>((cp >= 'A' && cp <= 'Z') ? cp + 32 : cp);
    } else if (cp == 0x130) {
      out += "i\xCC\x87";  // capital I with dot: "i" and a combining dot above
    } else {
      // The process's locale (plain "C" unless a toolkit set one) would map nothing beyond ASCII.
      static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
      const auto lower =
          static_cast<uint32_t>(utf8 != static_cast<locale_t>(nullptr) ? ::towlower_l(static_cast<wint_t>(cp), utf8)
                                                                       : std::towlower(static_cast<wint_t>(cp)));
      uint32_t l = lower;
      // Covers the Latin-1 capitals when the mapping above left them unchanged: U+00C9 + 32 is
      // U+00E9. U+00D7 is the multiplication sign and has no lower case.
      if (l == cp && ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))) l = cp + 32;
      append_utf8(out, l);
    }
    i += n;
  }
  return out;
}

std::string os_error(int errnum) {
  char buf[256];
  // This is the GNU form of strerror_r: the text is at the returned pointer, which need not be
  // buf.
  const char* msg = strerror_r(errnum, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(errnum) + ")";
}

std::optional<std::string> base64_decode_strict(std::string_view text) {
  // sodium_init() answers 1 when the library was already initialized, so only a negative value is
  // a failure. The static runs it once, even with several threads.
  static const bool sodium_ready = sodium_init() >= 0;
  if (!sodium_ready) return std::nullopt;
  // Room for whatever the text holds, so a wrong length is told apart from bad Base64.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  // Given an end pointer, the decoder stops at the first character it cannot use and may still
  // report success. "TQ==x" decodes to "M" with end at the "x", and is refused here.
  if (end != text.data() + text.size()) return std::nullopt;
  // Shrinks the buffer to the real length: "TQ==" gets room for 6 bytes and keeps 1.
  out.resize(len);
  return out;
}

}  // namespace norvix::text
