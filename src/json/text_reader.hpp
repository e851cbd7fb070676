#pragma once
// Strict pull reader over JSON text. Records read themselves through it field by field,
// so a repeated key can be refused per record and errors carry the line and column.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace norvix::json {

// One failed read: the message already holds the position when text was read, and the field
// where it arose ("field `a.b[2].c`: ...") when that is inside a record.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A number token exactly as written, classified for the strict numeric rules.
struct NumberToken {
  std::string_view text;
  bool negative = false;
  bool integral = true;  // no fraction and no exponent
};

// "integer `5`" or "floating point `1.5`", as invalid-type messages name a number.
std::string describe(const NumberToken& t);

class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  enum class Kind { Null, Bool, Number, String, Array, Object, End };

  // Kind of the next value after white space (End when the text is exhausted).
  Kind peek_kind();

  [[noreturn]] void fail(const std::string& message) const;
  [[noreturn]] void fail_at_value(const std::string& message);

  void read_null();
  bool read_bool();
  NumberToken read_number();
  std::string read_string();
  void skip_value();

  // Structure: begin_* consume the opening bracket; next_* consume separators
  // and answer false at the closing bracket (which they consume too).
  void begin_object();
  bool next_key(std::string& key);
  void begin_array();
  bool next_element();
  void leave_array_early();  // fails when another element follows

  // Only white space may follow the value.
  void expect_end();

  // Describes the next value for an invalid-type message ("integer `5`", "map").
  std::string describe_next();

  // The field being read, named in failures: a record's field by its name (which must outlive
  // the reader), a sequence's element by its index. Each enter_* is paired with leave_field.
  void enter_field(std::string_view name) { path_.push_back({name, 0}); }
  void enter_element(size_t index) { path_.push_back({{}, index}); }
  void leave_field() { path_.pop_back(); }

 private:
  void skip_ws();
  void begin_container(char open, const char* expected);
  bool next_in_container(char close, const char* eof_message, const char* separator_message);
  char current() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool at_end() const { return pos_ >= text_.size(); }
  void expect_literal(std::string_view lit);
  void enter();
  void leave() { --depth_; }
  std::string position_text(size_t pos) const;
  std::string field_text() const;
  void skip_value_inner();
  std::string read_string_text(bool lone_surrogates_ok);
  bool next_key(std::string& key, bool lone_surrogates_ok);
  size_t utf8_checked(size_t i);
  unsigned read_hex4(size_t at);

  std::string_view text_;
  size_t pos_ = 0;
  int depth_ = 0;
  bool first_in_container_ = false;
  struct PathPart {
    std::string_view name;  // empty for a sequence element
    size_t index;
  };
  std::vector<PathPart> path_;
};

}  // namespace norvix::json
