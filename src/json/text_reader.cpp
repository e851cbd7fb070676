/*
 * Strict recursive-descent parsing of JSON text, driven by the caller one value at a time. The
 * reading methods share one cursor, `pos_`: each skips white space, checks the byte under it and
 * leaves it just past what was consumed, while a failure first moves it to the offending byte so
 * that the thrown Error reports that place. Containers are walked by a begin call followed by
 * repeated next calls, and the caller must read or skip exactly one value after each next that
 * answers true. One separator flag and one depth counter serve all nesting levels. Skipping a
 * value walks it with the same grammar checks as reading.
 */
#include "json/text_reader.hpp"

#include <cstring>

#include "support/memory.hpp"
#include "support/text.hpp"

namespace norvix::json {

namespace {
// Objects and arrays count together: 128 open containers are accepted and the 129th fails. This
// also bounds the recursion of skip_value_inner.
constexpr int kMaxDepth = 128;

bool is_ws(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
}  // namespace

std::string TextReader::position_text(size_t pos) const {
  size_t line = 1;
  size_t column = 0;
  const size_t end = pos < text_.size() ? pos + 1 : text_.size();
  for (size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string TextReader::field_text() const {
  if (path_.empty()) return {};
  std::string out = "field `";
  for (size_t i = 0; i < path_.size(); ++i) {
    // An empty name marks a sequence element, which is written as its index in brackets with no
    // dot before it.
    if (!path_[i].name.empty()) {
      if (i > 0) out += '.';
      out += path_[i].name;
    } else {
      out += "[" + std::to_string(path_[i].index) + "]";
    }
  }
  return out + "`: ";
}

// The position comes from `pos_`, so a caller that scans ahead with its own index must store it
// there before failing.
void TextReader::fail(const std::string& message) const {
  throw Error(field_text() + message + position_text(pos_));
}

// Moves past the white space first, so the error points at the value and not at the gap before it.
void TextReader::fail_at_value(const std::string& message) {
  skip_ws();
  fail(message);
}

void TextReader::skip_ws() {
  while (!at_end() && is_ws(text_[pos_])) ++pos_;
}

std::string describe(const NumberToken& t) {
  return std::string(t.integral ? "integer `" : "floating point `") + std::string(t.text) + "`";
}

// Decides from the first byte alone: `t` answers Bool and a lone `-` answers Number, and the
// matching read method refuses them later if the rest does not fit.
TextReader::Kind TextReader::peek_kind() {
  skip_ws();
  if (at_end()) return Kind::End;
  switch (text_[pos_]) {
    case 'n':
      return Kind::Null;
    case 't':
    case 'f':
      return Kind::Bool;
    case '"':
      return Kind::String;
    case '[':
      return Kind::Array;
    case '{':
      return Kind::Object;
    default:
      break;
  }
  const char c = text_[pos_];
  if (c == '-' || (c >= '0' && c <= '9')) return Kind::Number;
  fail("expected value");
}

void TextReader::expect_literal(std::string_view lit) {
  if (text_.substr(pos_, lit.size()) != lit) {
    // Point at the first byte that differs, as a grammar error.
    size_t i = 0;
    while (pos_ + i < text_.size() && i < lit.size() && text_[pos_ + i] == lit[i]) ++i;
    // `nulx` stops on the `x` and fails as a wrong word, while `nul` at the end of the text fails
    // as an early end.
    pos_ += i;
    if (at_end()) fail("EOF while parsing a value");
    fail("expected ident");
  }
  pos_ += lit.size();
}

void TextReader::read_null() {
  if (peek_kind() != Kind::Null) fail("invalid type: " + describe_next() + ", expected unit");
  expect_literal("null");
}

bool TextReader::read_bool() {
  skip_ws();
  if (current() == 't') {
    expect_literal("true");
    return true;
  }
  if (current() == 'f') {
    expect_literal("false");
    return false;
  }
  fail("expected a boolean");
}

// Only checks the grammar and marks the token; no conversion happens, so no value can overflow
// here. The token's text is a view into the reader's input and is valid only as long as that
// input. `-1.5e3` comes back whole, negative and not integral.
NumberToken TextReader::read_number() {
  skip_ws();
  NumberToken tok;
  const size_t start = pos_;
  if (current() == '-') {
    tok.negative = true;
    ++pos_;
  }
  if (at_end()) fail("EOF while parsing a value");
  if (current() == '0') {
    ++pos_;
    // A leading zero must stand alone: `0` and `0.5` pass, `01` does not. At the end of the text
    // current() gives a zero byte, which ends this test and the digit loops without a bounds
    // check.
    if (current() >= '0' && current() <= '9') fail("invalid number");
  } else if (current() >= '1' && current() <= '9') {
    while (current() >= '0' && current() <= '9') ++pos_;
  } else {
    fail("invalid number");
  }
  if (current() == '.') {
    tok.integral = false;
    ++pos_;
    if (!(current() >= '0' && current() <= '9')) {
      if (at_end()) fail("EOF while parsing a value");
      fail("invalid number");
    }
    while (current() >= '0' && current() <= '9') ++pos_;
  }
  if (current() == 'e' || current() == 'E') {
    // An exponent alone makes the token non-integral, so `1e3` counts as floating point although
    // its value is whole.
    tok.integral = false;
    ++pos_;
    if (current() == '+' || current() == '-') ++pos_;
    if (!(current() >= '0' && current() <= '9')) {
      if (at_end()) fail("EOF while parsing a value");
      fail("invalid number");
    }
    while (current() >= '0' && current() <= '9') ++pos_;
  }
  tok.text = text_.substr(start, pos_ - start);
  return tok;
}

// `at` is the index of the first digit. On success `pos_` is untouched and the caller advances its
// own index; only a failure moves it. `00e9` gives 0xE9.
unsigned TextReader::read_hex4(size_t at) {
  if (at + 4 > text_.size()) {
    pos_ = text_.size();
    fail("EOF while parsing a string");
  }
  unsigned v = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = text_[at + i];
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      v |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      v |= static_cast<unsigned>(c - 'A' + 10);
    else {
      pos_ = at + i;
      fail("invalid escape");
    }
  }
  return v;
}

// The length of the multi-byte UTF-8 sequence starting at i, refusing overlong forms, surrogates
// and code points above U+10FFFF.
size_t TextReader::utf8_checked(size_t i) {
  const auto b0 = static_cast<unsigned char>(text_[i]);
  size_t len = 0;
  unsigned min = 0;
  unsigned cp = 0;
  // The ranges leave out bytes that can start no valid sequence: 0x80 to 0xBF are continuations,
  // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    min = 0x80;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    min = 0x800;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    min = 0x10000;
    cp = b0 & 0x07;
  } else {
    pos_ = i;
    fail("invalid unicode code point");
  }
  if (i + len > text_.size()) {
    pos_ = text_.size();
    fail("EOF while parsing a string");
  }
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text_[i + k]);
    if ((b & 0xC0) != 0x80) {
      pos_ = i + k;
      fail("invalid unicode code point");
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte cannot rule out everything: E0 80 80 has a valid shape but decodes to 0, below
  // the 0x800 minimum for three bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    pos_ = i;
    fail("invalid unicode code point");
  }
  return len;
}

std::string TextReader::read_string() {
  return read_string_text(false);
}

// A dropped value only has to be well-formed JSON, where an escaped lone surrogate is allowed;
// such a surrogate is left out of the (discarded) text.
std::string TextReader::read_string_text(bool lone_surrogates_ok) {
  skip_ws();
  if (current() != '"') fail("expected a string");
  size_t i = pos_ + 1;
  // The text is copied in whole runs between escapes, checked in place first: a picture's text is
  // megabytes without one escape, copied once.
  size_t plain = i;  // start of the bytes not yet copied
  std::string out;
  for (;;) {
    i = text::json_plain_end(text_, i);
    if (i >= text_.size()) {
      pos_ = text_.size();
      fail("EOF while parsing a string");
    }
    const auto c = static_cast<unsigned char>(text_[i]);
    if (c == '"') {
      pos_ = i + 1;
      // Nothing has been copied yet, so this last run is the whole result and its exact size is
      // known before allocating.
      if (out.empty()) {
        memory::reserve(out, i - plain);
        out.append(text_.data() + plain, i - plain);
        return out;
      }
      out.append(text_.data() + plain, i - plain);
      return out;
    }
    if (c < 0x20) {
      pos_ = i;
      fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      // `plain` stays where it is, so the checked bytes remain in the current run and are copied
      // with it later.
      i += utf8_checked(i);
      continue;
    }
    // Escape.
    out.append(text_.data() + plain, i - plain);
    // Every other case was handled above, so the byte at `i` is taken to be a backslash; this
    // relies on json_plain_end stopping at no other kind of byte.
    if (i + 1 >= text_.size()) {
      pos_ = text_.size();
      fail("EOF while parsing a string");
    }
    const char e = text_[i + 1];
    i += 2;
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        unsigned cp = read_hex4(i);
        i += 4;
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
          // Leaves the switch with nothing appended; `i` is already past the four digits, so
          // reading goes on after the dropped escape.
          if (lone_surrogates_ok) break;
          pos_ = i;
          fail("lone leading surrogate in hex escape");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (i + 1 >= text_.size() || text_[i] != '\\' || text_[i + 1] != 'u') {
            if (lone_surrogates_ok) break;
            pos_ = i;
            fail("unexpected end of hex escape");
          }
          // `i` is still on the second backslash here and moves past the pair only once the low
          // half is accepted.
          const unsigned lo = read_hex4(i + 2);
          if (lo < 0xDC00 || lo > 0xDFFF) {
            // The next escape is read on its own.
            if (lone_surrogates_ok) break;
            pos_ = i + 2;
            fail("lone leading surrogate in hex escape");
          }
          i += 6;
          // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        text::append_utf8(out, cp);
        break;
      }
      default:
        // Steps back from just past the escape letter to the letter itself, so the error points at
        // it.
        pos_ = i - 1;
        fail("invalid escape");
    }
    // The next run starts after the escape, whose source bytes must not be copied as text.
    plain = i;
  }
}

void TextReader::enter() {
  if (++depth_ > kMaxDepth) fail("recursion limit exceeded");
}

// Every container opened here must be closed through next_in_container or leave_array_early, or
// the depth count stays raised.
void TextReader::begin_container(char open, const char* expected) {
  skip_ws();
  if (current() != open) fail(expected);
  ++pos_;
  enter();
  first_in_container_ = true;
}

// Consumes the separator before the next member, or the closing bracket (answering false).
bool TextReader::next_in_container(char close, const char* eof_message, const char* separator_message) {
  skip_ws();
  if (at_end()) fail(eof_message);
  if (current() == close) {
    ++pos_;
    leave();
    // The flag now speaks for the enclosing container, which has just received a member. In
    // `[[],1]` the outer array must therefore demand the comma after the inner one.
    first_in_container_ = false;
    return false;
  }
  if (!first_in_container_) {
    if (current() != ',') fail(separator_message);
    ++pos_;
    skip_ws();
    if (current() == close) fail("trailing comma");
  }
  first_in_container_ = false;
  return true;
}

void TextReader::begin_object() {
  begin_container('{', "expected an object");
}

bool TextReader::next_key(std::string& key) {
  return next_key(key, false);
}

bool TextReader::next_key(std::string& key, bool lone_surrogates_ok) {
  if (!next_in_container('}', "EOF while parsing an object", "expected `,` or `}`")) return false;
  // Reached when the text ends right after a comma; an end before the comma was already refused.
  if (at_end()) fail("EOF while parsing an object");
  if (current() != '"') fail("key must be a string");
  key = read_string_text(lone_surrogates_ok);
  skip_ws();
  if (at_end()) fail("EOF while parsing an object");
  if (current() != ':') fail("expected `:`");
  ++pos_;
  return true;
}

void TextReader::begin_array() {
  begin_container('[', "expected an array");
}

bool TextReader::next_element() {
  return next_in_container(']', "EOF while parsing a list", "expected `,` or `]`");
}

// For a caller that has read all the elements it wants and will not call next_element again. After
// two elements, `[1,2]` closes normally, while `[1,2,3]` fails with the position on the `3`.
void TextReader::leave_array_early() {
  skip_ws();
  if (at_end()) fail("EOF while parsing a list");
  if (current() == ']') {
    ++pos_;
    leave();
    first_in_container_ = false;
    return;
  }
  if (current() == ',') {
    ++pos_;
    skip_ws();
  }
  fail("trailing characters");
}

void TextReader::skip_value_inner() {
  switch (peek_kind()) {
    case Kind::Null:
      expect_literal("null");
      return;
    case Kind::Bool:
      (void)read_bool();
      return;
    case Kind::Number:
      (void)read_number();
      return;
    case Kind::String:
      (void)read_string_text(true);
      return;
    case Kind::Array:
      begin_array();
      while (next_element()) skip_value_inner();
      return;
    case Kind::Object: {
      begin_object();
      std::string key;
      while (next_key(key, true)) skip_value_inner();
      return;
    }
    case Kind::End:
      fail("EOF while parsing a value");
  }
}

void TextReader::skip_value() {
  // Nested containers reset the separator state; restore it for the caller's container.
  skip_value_inner();
  first_in_container_ = false;
}

void TextReader::expect_end() {
  skip_ws();
  if (!at_end()) fail("trailing characters");
}

// Looks ahead without consuming: the cursor returns to the start of the value. Containers are
// named from their bracket alone, but numbers and strings are really read, so a malformed one
// throws its own error instead of being described.
std::string TextReader::describe_next() {
  const Kind k = peek_kind();
  const size_t save = pos_;
  const int save_depth = depth_;
  const bool save_first = first_in_container_;
  std::string out;
  switch (k) {
    case Kind::Null:
      out = "null";
      break;
    case Kind::Bool:
      out = std::string("boolean `") + (current() == 't' ? "true" : "false") + "`";
      break;
    case Kind::Number:
      out = describe(read_number());
      break;
    case Kind::String:
      out = "string \"" + read_string() + "\"";
      break;
    case Kind::Array:
      out = "sequence";
      break;
    case Kind::Object:
      out = "map";
      break;
    case Kind::End:
      out = "end of input";
      break;
  }
  pos_ = save;
  depth_ = save_depth;
  first_in_container_ = save_first;
  return out;
}

}  // namespace norvix::json
