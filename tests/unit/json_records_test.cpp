// The record layer: strict reading from text and from parsed values, and the writer's exact bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "config/config.hpp"
#include "json/record.hpp"
#include "support/harness.hpp"

namespace norvix {
namespace {

using json::from_text;
using json::from_value;
using json::Value;

// The main test record: two required fields and two optional ones, which may be missing or null.
// Its four fields cover a string, a boolean and an unsigned number with a limited range.
struct Sample {
  std::string name;
  bool flag = false;
  std::optional<uint32_t> count;
  std::optional<std::string> note;
};
// The order given here matters. It is the order of positions in the array form, of keys in the
// written text, and of the search for the first missing field.
NORVIX_RECORD(Sample, name, flag, count, note)

struct Numbers {
  uint32_t u32 = 0;
  int64_t i64 = 0;
  int32_t i32 = 0;
  float f32 = 0;
  double f64 = 0;
};
// Registers one field for each numeric type, so that the range limits can be tested separately.
NORVIX_RECORD(Numbers, u32, i64, i32, f32, f64)

struct WithDefault {
  std::string version;
  std::vector<std::string> assets;
};
// Written out by hand instead of through the macro, because one field needs a default. The pointer
// parameter only selects the overload for this type and is never read.
inline constexpr std::string_view norvix_record_name(const WithDefault*) {
  return "WithDefault";
}
inline constexpr auto norvix_record_fields(const WithDefault*) {
  // Only assets may be left out; version is registered as a plain field and stays required.
  return std::make_tuple(json::field("version", &WithDefault::version),
                         json::field_with_default("assets", &WithDefault::assets));
}

// One text with the verdict it must get. For accepted texts the error part is empty and is not
// looked at.
struct TextCase {
  const char* label;
  std::string text;
  bool ok;
  const char* error_part;  // expected substring of the error
};

TEST(RecordTextReader, AcceptsAndRefusesByTheRules) {
  // Unknown keys may repeat and hold any well-formed value, while a known key may appear once,
  // even if its first value was null. Numbers are not converted: 48.0 is refused for a u32
  // although it is whole. An array one element too long fails as trailing characters, because the
  // reader expects the closing bracket after the fourth element.
  const std::vector<TextCase> cases = {
      {"minimal object", R"({"name":"a","flag":true})", true, ""},
      {"optional null reads absent", R"({"name":"a","flag":false,"count":null,"note":null})", true, ""},
      {"unknown keys dropped, repeated unknown ok", R"({"x":[1,{"y":null}],"x":2,"name":"a","flag":true})", true, ""},
      {"array form with all positions", R"(["a",true,null,"n"])", true, ""},
      {"array form too short", R"(["a",true,null])", false, "invalid length 3, expected struct Sample with 4 elements"},
      {"array form too long", R"(["a",true,null,"n",1])", false, "trailing characters"},
      {"missing required names the first in order", R"({"note":"x"})", false, "missing field `name`"},
      {"repeated known key", R"({"name":"a","name":"a","flag":true})", false, "duplicate field `name`"},
      {"repeated key after null", R"({"note":null,"note":"x","name":"a","flag":true})", false,
       "duplicate field `note`"},
      {"null for required", R"({"name":null,"flag":true})", false, "invalid type: null, expected a string"},
      {"string for boolean", R"({"name":"a","flag":"true"})", false, "expected a boolean"},
      {"number for boolean", R"({"name":"a","flag":1})", false, "invalid type: integer `1`, expected a boolean"},
      {"fraction for u32", R"({"name":"a","flag":true,"count":48.0})", false, "floating point `48.0`, expected u32"},
      {"exponent for u32", R"({"name":"a","flag":true,"count":1e2})", false, "expected u32"},
      {"negative for u32", R"({"name":"a","flag":true,"count":-1})", false, "invalid value: integer `-1`"},
      {"overflow for u32", R"({"name":"a","flag":true,"count":4294967296})", false, "invalid value"},
      {"u32 upper bound", R"({"name":"a","flag":true,"count":4294967295})", true, ""},
      {"trailing white space", "{\"name\":\"a\",\"flag\":true} \t\r\n", true, ""},
      {"trailing characters", R"({"name":"a","flag":true} x)", false, "trailing characters at line 1 column 26"},
      {"second document", R"({"name":"a","flag":true}{})", false, "trailing characters"},
      {"byte-order mark", "\xEF\xBB\xBF{\"name\":\"a\",\"flag\":true}", false, "expected value"},
      {"form feed is not white space", "\f{\"name\":\"a\",\"flag\":true}", false, "expected value"},
      {"invalid UTF-8 in string", "{\"name\":\"\xC3\x28\",\"flag\":true}", false, "invalid unicode"},
      {"overlong UTF-8", "{\"name\":\"\xC0\xAF\",\"flag\":true}", false, "invalid unicode"},
      {"lone surrogate escape", R"({"name":"\ud800","flag":true})", false, "hex escape"},
      {"lone surrogates in a dropped value",
       R"({"x":["\ud800","a\udc00b",{"\ud800k":"\ud800\u0041"}],"name":"a","flag":true})", true, ""},
      {"bad escape in a dropped value", R"({"x":"\ud800\uZZ","name":"a","flag":true})", false, "escape"},
      {"escaped key matches", R"({"n\u0061me":"a","flag":true})", true, ""},
      {"key case matters", R"({"Name":"a","flag":true})", false, "missing field `name`"},
      {"not a record", R"("text")", false, "expected struct Sample"},
      {"empty text", "", false, "EOF while parsing a value"},
      {"trailing comma", R"({"name":"a","flag":true,})", false, "trailing comma"},
      {"raw control char in string", "{\"name\":\"a\tb\",\"flag\":true}", false, "control character"},
  };
  for (const auto& c : cases) {
    auto r = from_text<Sample>(c.text);
    // The error is added to the message only when there is one, so a row that was wrongly refused
    // shows its reason.
    EXPECT_EQ(r.ok(), c.ok) << c.label << (r.ok() ? "" : ": " + r.error());
    if (!c.ok && !r.ok()) {
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.label << ": " << r.error();
    }
  }
}

// The wrong value sits on the third line of the text. The column is left open, as only the line
// count is being tested.
TEST(RecordTextReader, ErrorsCarryLineAndColumn) {
  auto r = from_text<Sample>("{\n  \"name\": \"a\",\n  \"flag\": 3\n}");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("at line 3 column"), std::string::npos) << r.error();
}

// The full error quotes the offending string, which helps at the point of failure but must not
// reach a log. The redacted form drops the value and keeps the kind, the expectation and the
// position.
TEST(RecordTextReader, RedactedErrorsLeaveStringValuesOut) {
  auto r = from_text<Sample>(R"({"name":"a","flag":"my-secret-token"})");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("my-secret-token"), std::string::npos);
  const std::string redacted = json::redact(r.error());
  EXPECT_EQ(redacted.find("my-secret-token"), std::string::npos) << redacted;
  EXPECT_NE(redacted.find("invalid type: string, expected a boolean at line 1"), std::string::npos) << redacted;
}

// Compares the redacted messages whole, so that the field name, the kind and the position are all
// shown to survive.
TEST(RecordTextReader, ErrorsNameTheFieldAndTheirLogFormLeavesValuesOut) {
  struct Case {
    const char* label;
    std::string text;
    std::string logged;  // the whole redacted message
    const char* value;   // what the file held, absent from the redacted message
  };
  // The column depends on the failure. A number read for a numeric field is reported just after
  // its end: -5 fills columns 33 and 34, and the message says 35. A value of the wrong kind is
  // reported at its first character, so 12345 given for a string is placed at column 9, where it
  // starts.
  const std::vector<Case> cases = {
      {"negative for u32", R"({"name":"a","flag":true,"count":-5})",
       "field `count`: invalid value: integer, expected u32 at line 1 column 35", "-5"},
      {"fraction for u32", R"({"name":"a","flag":true,"count":12345.5})",
       "field `count`: invalid type: floating point, expected u32 at line 1 column 40", "12345"},
      {"number for a string", R"({"name":12345,"flag":true})",
       "field `name`: invalid type: integer, expected a string at line 1 column 9", "12345"},
      {"boolean for a string", R"({"name":"a","flag":true,"note":true})",
       "field `note`: invalid type: boolean, expected a string at line 1 column 32", "true"},
      {"string for a boolean", R"({"name":"a","flag":"tok-12345"})",
       "field `flag`: invalid type: string, expected a boolean at line 1 column 20", "tok-12345"},
      {"positional form", R"(["a",7,null,null])",
       "field `flag`: invalid type: integer, expected a boolean at line 1 column 6", "7"},
      {"top level", R"(12345)", "invalid type: integer, expected struct Sample at line 1 column 1", "12345"},
  };
  for (const auto& c : cases) {
    auto r = from_text<Sample>(c.text);
    // Fatal, because asking a successful result for its error would make no sense on the next
    // line.
    ASSERT_FALSE(r.ok()) << c.label;
    EXPECT_EQ(json::redact(r.error()), c.logged) << c.label << ": " << r.error();
  }

  // Nested records and sequences: the path from the top, with each element's index.
  const std::string settings =
      R"({"theme":"glass","auto_hide":false,"bar_position":"bottom","icon_size":-5,"workspaces":[]})";
  // The -5 ends at column 73, so the same rule gives 74 in a real settings record. The missing
  // pomodoro setting does not get in the way.
  EXPECT_EQ(json::redact(from_text<AppConfig>(settings).error()),
            "field `icon_size`: invalid value: integer, expected u32 at line 1 column 74");
  const std::string nested =
      R"({"theme":"glass","auto_hide":false,"bar_position":"bottom","workspaces":[)"
      R"({"id":"a","name":"A","color":"#fff","pinned_apps":[],"widgets":[]},)"
      R"({"id":"b","name":"B","color":"#fff","pinned_apps":[],"widgets":[{"id":"w","widget_type":"clock","size":12345}]}]})";
  const auto error = from_text<AppConfig>(nested).error();
  // Indexes start at zero, so the second workspace and its first widget read as
  // workspaces[1].widgets[0]. Only the beginning is compared, which leaves the wording of the
  // expectation open.
  EXPECT_EQ(error.rfind("field `workspaces[1].widgets[0].size`: invalid type: integer `12345`, expected ", 0), 0u)
      << error;
  EXPECT_EQ(json::redact(error).find("12345"), std::string::npos) << json::redact(error);
  // Where no value was read, the message stays whole.
  EXPECT_EQ(json::redact(from_text<Sample>(R"({"flag":true})").error()), "missing field `name` at line 1 column 13");
}

// A missing list with a default reads as an empty one. The second text shows that the default does
// not spread to the record's other field.
TEST(RecordTextReader, DefaultedFieldTakesItsDefaultWhenMissing) {
  auto r = from_text<WithDefault>(R"({"version":"1.0"})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->assets.empty());
  EXPECT_FALSE(from_text<WithDefault>(R"({"assets":[]})").ok());
}

TEST(RecordTextReader, NumbersOfEveryWidth) {
  // The lowest 64-bit value checks that the minus sign is applied without overflowing: its
  // magnitude is one larger than the largest positive value.
  auto r = from_text<Numbers>(R"({"u32":7,"i64":-9223372036854775808,"i32":-5,"f32":0.5,"f64":1e300})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->i64, INT64_MIN);
  EXPECT_EQ(r->i32, -5);
  // Each of these texts is exactly one past the upper limit of its type, 2^63 for i64 and 2^31 for
  // i32, and must be refused rather than wrapped around.
  EXPECT_FALSE(from_text<Numbers>(R"({"u32":1,"i64":9223372036854775808,"i32":0,"f32":0,"f64":0})").ok());
  EXPECT_FALSE(from_text<Numbers>(R"({"u32":1,"i64":0,"i32":2147483648,"f32":0,"f64":0})").ok());
}

// Runs the same record through the reader for parsed values, and each row a second time through
// from_value_taken, which must agree in verdict, record and error text.
TEST(RecordValueReader, ParsedArgumentsFollowTheSameTypes) {
  struct Case {
    const char* label;
    const char* json;
    bool ok;
    const char* error_part;
  };
  // A parsed array knows its size, so one element too many is reported as length 5 and not as
  // trailing characters. These messages have no line or column, since the source text is gone by
  // then.
  const std::vector<Case> cases = {
      {"object", R"({"name":"a","flag":true})", true, ""},
      {"array form", R"(["a",true,3,null])", true, ""},
      {"array too long", R"(["a",true,3,null,1])", false, "invalid length 5, expected fewer elements in array"},
      {"array too short", R"(["a"])", false, "invalid length 1, expected struct Sample with 4 elements"},
      {"missing", R"({"flag":true})", false, "missing field `name`"},
      {"fraction", R"({"name":"a","flag":true,"count":1.5})", false, "floating point"},
      {"negative", R"({"name":"a","flag":true,"count":-3})", false, "invalid value: integer `-3`, expected u32"},
      {"wrong kind", R"(5)", false, "invalid type: integer `5`, expected struct Sample"},
  };
  for (const auto& c : cases) {
    auto r = from_value<Sample>(Value::parse(c.json));
    EXPECT_EQ(r.ok(), c.ok) << c.label << (r.ok() ? "" : ": " + r.error());
    if (!c.ok && !r.ok()) {
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.label << ": " << r.error();
    }
    // Taking the strings out of a value the caller hands over reads the same.
    Value handed = Value::parse(c.json);
    // Works on a freshly parsed copy, because taking empties the strings of the value it is given.
    auto taken = json::from_value_taken<Sample>(handed);
    // Both verdicts must agree before either result is opened, or the branches below would read a
    // record or an error that is not there.
    ASSERT_EQ(taken.ok(), r.ok()) << c.label;
    if (r.ok()) {
      EXPECT_EQ(json::to_compact(*taken), json::to_compact(*r)) << c.label;
    } else {
      EXPECT_EQ(taken.error(), r.error()) << c.label;
    }
  }
  // A parsed argument has already collapsed a repeated key to its last value.
  auto last = from_value<Sample>(Value::parse(R"({"name":"a","name":"b","flag":true})"));
  ASSERT_TRUE(last.ok());
  // The parser keeps the last of two equal keys, so the record reader cannot notice the
  // repetition. The text reader sees both keys and refuses the same input.
  EXPECT_EQ(last->name, "b");
}

// Zero written with a minus sign is zero in both readers; a fraction or a negative number is not.
TEST(RecordReaders, NegativeZeroReadsAlikeThroughBothReaders) {
  struct Case {
    const char* label;
    std::string text;
    bool ok;
  };
  // What counts is how the number is written, not its value. -0 is an integer and fits a u32,
  // while -0.0 and -0e0 are floating point and are refused, just like 48.0.
  const std::vector<Case> cases = {
      {"-0 for u32", R"({"name":"a","flag":true,"count":-0})", true},
      {"0 for u32", R"({"name":"a","flag":true,"count":0})", true},
      {"-0 in the array form", R"(["a",true,-0,null])", true},
      {"-0.0 for u32", R"({"name":"a","flag":true,"count":-0.0})", false},
      {"-0e0 for u32", R"({"name":"a","flag":true,"count":-0e0})", false},
      {"-1 for u32", R"({"name":"a","flag":true,"count":-1})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto from_file = from_text<Sample>(c.text);
    const auto from_argument = from_value<Sample>(Value::parse(c.text));
    EXPECT_EQ(from_file.ok(), c.ok);
    EXPECT_EQ(from_argument.ok(), c.ok);
    // Guards the dereferences, so a row with a wrong verdict fails its own check without ending
    // the loop.
    if (from_file.ok() && from_argument.ok()) {
      EXPECT_EQ(from_file->count, 0u);
      EXPECT_EQ(from_argument->count, 0u);
    }
  }
  // Every integer width, and a whole settings record.
  const std::string numbers = R"({"u32":-0,"i64":-0,"i32":-0,"f32":-0,"f64":-0})";
  EXPECT_TRUE(from_text<Numbers>(numbers).ok());
  EXPECT_TRUE(from_value<Numbers>(Value::parse(numbers)).ok());
  const std::string config =
      R"({"theme":"g","auto_hide":false,"bar_position":"b","icon_size":-0,"pomodoro_minutes":-0,"workspaces":[]})";
  const auto config_file = from_text<AppConfig>(config);
  const auto config_argument = from_value<AppConfig>(Value::parse(config));
  ASSERT_TRUE(config_file.ok()) << config_file.error();
  ASSERT_TRUE(config_argument.ok()) << config_argument.error();
  // Comparing the records field by field shows that the two readers agree on the whole settings
  // record, not only on whether they accept it.
  EXPECT_EQ(*config_file, *config_argument);
  EXPECT_EQ(config_file->icon_size, 0u);
}

// "[[...]]" or {"a":{"a":...}} nested `depth` levels; 0 gives a scalar.
std::string nested(size_t depth, bool objects) {
  std::string out;
  // Opens all levels first, then places the scalar, then closes as many. Two levels of objects
  // give {"a":{"a":0}}, and building the text in loops lets the depth reach tens of thousands.
  for (size_t i = 0; i < depth; ++i) out += objects ? "{\"a\":" : "[";
  out += "0";
  for (size_t i = 0; i < depth; ++i) out += objects ? "}" : "]";
  return out;
}

// The check walks an already parsed value, and 50000 levels show that it copes with depths at
// which a function calling itself for each level could exhaust the stack.
TEST(RecordValueReader, NestingIsBoundedWithoutRecursion) {
  struct Case {
    size_t depth;
    bool ok;
  };
  // The limit itself passes and one level more fails, which fixes the boundary exactly. The scalar
  // at depth 0 counts as no nesting at all.
  const std::vector<Case> cases = {
      {0, true}, {1, true}, {json::kMaxNesting, true}, {json::kMaxNesting + 1, false}, {50000, false}};
  // Arrays and objects are counted alike, so every depth is tried with both.
  for (const bool objects : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.depth) + (objects ? " objects" : " arrays"));
      const Value v = Value::parse(nested(c.depth, objects));  // the parser itself does not recurse
      const Status s = json::check_nesting(v);
      EXPECT_EQ(s.ok(), c.ok);
      if (!s.ok()) {
        EXPECT_EQ(s.error(), "argument nested deeper than 512 levels");
      }
    }
  }
  // The text reader has its own, lower bound.
  const auto deep = from_text<Value>(nested(50000, false));
  // The text reader turns excessive depth into an ordinary error with its own wording, so callers
  // handle it like any other malformed text.
  ASSERT_FALSE(deep.ok());
  EXPECT_NE(deep.error().find("recursion limit exceeded"), std::string::npos);
}

TEST(RecordWriter, ExactBytes) {
  // Covers each way a character can be written: the short escapes, a four-digit escape with
  // lower-case hex for 01 and 1b, and characters copied as they are, which include the solidus, 7f
  // and the accented letter.
  Sample s{"a\"b\\c/d\x7f\n\t\b\f\r\x01\x1b é", true, std::nullopt, std::string("")};
  EXPECT_EQ(
      json::to_compact(s),
      "{\"name\":\"a\\\"b\\\\c/d\x7f\\n\\t\\b\\f\\r\\u0001\\u001b é\",\"flag\":true,\"count\":null,\"note\":\"\"}");
  struct Nested {
    std::vector<Sample> items;
    std::vector<Sample> empty;
  };
  // The pretty form indents by two spaces for each level and writes an absent optional as null
  // instead of dropping its key.
  EXPECT_EQ(json::to_pretty(std::vector<Sample>{{"x", false, 3, std::nullopt}}),
            "[\n  {\n    \"name\": \"x\",\n    \"flag\": false,\n    \"count\": 3,\n    \"note\": null\n  }\n]");
  // An empty list stays on one line even in the pretty form.
  EXPECT_EQ(json::to_pretty(std::vector<Sample>{}), "[]");
}

// Numbers are written with the fewest digits that read back to the same value, and whole numbers
// keep ".0" so that they remain floating point for the next reader.
TEST(RecordWriter, FloatsShortestRoundTrip) {
  const std::vector<std::pair<float, const char*>> f32 = {
      {0.1f, "0.1"}, {1.0f, "1.0"}, {12.5f, "12.5"}, {33.333332f, "33.333332"}, {0.0f, "0.0"}, {100.0f, "100.0"}};
  // The float must be shortened as a float. Widened to a double first, 0.1f would need about
  // seventeen digits, 0.10000000149011612, and the text would change on every settings file that
  // holds it.
  for (const auto& [v, text] : f32) EXPECT_EQ(json::dump_compact(json::to_value(v)), text) << v;
  EXPECT_EQ(json::dump_compact(json::to_value(0.1)), "0.1");
  EXPECT_EQ(json::dump_compact(json::to_value(2.0)), "2.0");
}

// A stray byte in a string, for example from a file name, must not stop a record from being saved.
// It is replaced by U+FFFD, which takes three bytes in UTF-8, and the rest of the string stays.
TEST(RecordWriter, InvalidUtf8IsReplacedNotThrown) {
  Sample s{"ok\xff", false, std::nullopt, std::nullopt};
  std::string out;
  EXPECT_NO_THROW(out = json::to_compact(s));
  EXPECT_NE(out.find("ok\xEF\xBF\xBD"), std::string::npos);
}

// Records are written straight to text; the bytes must stay those of the parsed-value writer
// (the data files and the pages read them), whatever the strings hold.
struct AnyField {
  // Puts together what Sample lacks: a field of arbitrary JSON, a list of records and an optional
  // list of records.
  std::string name;
  Value extra;
  std::vector<Numbers> numbers;
  std::optional<std::vector<Sample>> samples;
};
NORVIX_RECORD(AnyField, name, extra, numbers, samples)

// A value handed over has its strings moved out, nested ones included, and reads as a copy would.
TEST(RecordValueReader, AHandedValueIsReadByTakingItsStrings) {
  Value handed =
      Value::parse(R"({"name":"n","extra":{"k":"v"},"numbers":[],"samples":[{"name":"s","flag":true,"note":"t"}]})");
  // The copying read has to come first. It leaves the value intact, while the second read takes
  // its strings, and in the opposite order both names would no longer match.
  const auto copied = from_value<AnyField>(handed);
  const auto taken = json::from_value_taken<AnyField>(handed);
  ASSERT_TRUE(copied.ok() && taken.ok());
  EXPECT_EQ(json::to_compact(*taken), json::to_compact(*copied));
  // The source keeps its shape and keys, but its strings are left empty, here inside a nested
  // record and at the top. A caller must not use the value's texts after handing it over.
  EXPECT_EQ(handed["samples"][0]["note"], "");
  EXPECT_EQ(handed["name"], "");
}

// The reference is the long way round: turn the record into a value and write that. The direct
// writer must match it byte for byte in both the compact and the pretty form.
TEST(RecordWriter, SameBytesAsTheParsedValueWriter) {
  std::string controls;
  // Appends single characters, because the first one is a zero byte, which would end an ordinary
  // string literal.
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += "\x7f";
  // The rows aim at the places where copying plain runs in one go could slip: an escape after 1001
  // plain characters, quotation marks with gaps growing from one to seven, and invalid bytes at
  // the middle, end and beginning of a text.
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"empty", ""},
      {"plain", "texto simples"},
      {"control characters", controls},
      {"quotation mark, reverse solidus, solidus", "\"\\/"},
      {"accents and a four-byte character", "ação \xF0\x9F\x98\x80 fim"},
      {"escape after a long plain run", std::string(1001, 'a') + "\n" + std::string(7, 'b')},
      {"escape at every offset of a word", "\"a\"bc\"def\"ghij\"klmno\"pqrstu\"vwxyzAB\""},
      {"lone continuation byte", "a\x80z"},
      {"truncated sequence at the end", "abc\xC3"},
      {"overlong form", "\xC0\xAF"},
      {"surrogate", "x\xED\xA0\x80y"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"valid then invalid", "é\n\xFF\"é"},
  };
  for (const auto& [label, text] : texts) {
    // The text goes in twice, as a plain string and as an optional one, so both ways to write a
    // string are compared.
    const Sample sample{text, true, 7, text};
    EXPECT_EQ(json::to_compact(sample), json::dump_compact(json::to_value(sample))) << label;
    EXPECT_EQ(json::to_pretty(sample), json::dump_pretty(json::to_value(sample))) << label;
  }

  // Mixes nested and empty containers, an escape inside the arbitrary value, and a NaN. JSON has
  // no number for NaN, so both writers must settle on the same substitute.
  AnyField any{"x",
               Value::parse(R"({"a":[1,2.5,{"b":null,"c":[]}],"d":{},"e":"f\u0001"})"),
               {{1, -2, 3, 0.1f, std::nan("")}, {}},
               std::vector<Sample>{{"s", false, std::nullopt, std::nullopt}}};
  // The opposite extreme: a null value, an empty list and an absent optional list.
  AnyField none{"", Value(), {}, std::nullopt};
  for (const AnyField& v : {any, none}) {
    EXPECT_EQ(json::to_compact(v), json::dump_compact(json::to_value(v)));
    EXPECT_EQ(json::to_pretty(v), json::dump_pretty(json::to_value(v)));
  }
  // Closes with the default settings, a complete record of the kind that is actually stored.
  const AppConfig defaults = AppConfig::default_config();
  EXPECT_EQ(json::to_pretty(defaults), json::dump_pretty(json::to_value(defaults)));
  EXPECT_EQ(json::to_compact(defaults), json::dump_compact(json::to_value(defaults)));
}

// Workspace records: the expecting texts that the rejection of save_config shows.
TEST(WorkspaceRecords, ReadingRulesAndMessages) {
  // The common beginning of a workspace, cut off right after the key pinned_apps. Each row
  // supplies the list of apps, the widgets and the closing brace.
  const std::string ws = R"({"id":"w","name":"n","color":"#000000","pinned_apps":)";
  // Each text goes through both readers, which share the expected fragment except where an array
  // is too long. Objects and arrays may be mixed freely, so a widget in array form can sit inside
  // a workspace in object form.
  const struct {
    const char* label;
    std::string text;
    const char* error_part;  // empty: reads
  } cases[] = {
      {"widget as an array", ws + R"([],"widgets":[["clock-1","clock","tile","Relógio"]]})", ""},
      {"widget array one short", ws + R"([],"widgets":[["clock-1","clock","tile"]]})",
       "invalid length 3, expected struct DockWidget with 4 elements"},
      {"widget array one over", ws + R"([],"widgets":[["clock-1","clock","tile","R","x"]]})", "trailing characters"},
      {"app without name and icon_name", ws + R"([{"id":"a","exec_path":"x","is_running":true}],"widgets":[]})",
       "missing field `name`"},
      {"unknown key in an app",
       ws + R"([{"id":"a","name":"","exec_path":"","icon_name":"","is_running":false,"pinned":1}],"widgets":[]})", ""},
      {"is_running as 1", ws + R"([["a","n","x","i",1]],"widgets":[]})", "expected a boolean"},
      {"is_running as text", ws + R"([["a","n","x","i","true"]],"widgets":[]})", "expected a boolean"},
      {"is_running null", ws + R"([["a","n","x","i",null]],"widgets":[]})", "expected a boolean"},
      {"text as a number", ws + R"([],"widgets":[["clock-1",5,"tile","R"]]})", "expected a string"},
      {"list element a number", ws + R"([5],"widgets":[]})", "expected struct PinnedApp"},
      {"list element a string", ws + R"([],"widgets":["clock"]})", "expected struct DockWidget"},
      {"list null", ws + R"(null,"widgets":[]})", "expected a sequence"},
      {"workspace array one short", R"(["w","n","c",[]])", "expected struct Workspace with 5 elements"},
  };
  for (const auto& c : cases) {
    auto text = from_text<Workspace>(c.text);
    // Parsing is asked not to throw, so broken text in a row would show up as a failed expectation
    // and not end the test with an exception.
    auto value = from_value<Workspace>(Value::parse(c.text, nullptr, false));
    // Goes through the two results by address, which lets the branch below tell which reader
    // produced the one at hand.
    for (const auto* r : {&text, &value}) {
      if (*c.error_part == '\0') {
        EXPECT_TRUE(r->ok()) << c.label << ": " << (r->ok() ? "" : r->error());
      } else if (std::string(c.error_part) == "trailing characters" && r == &value) {
        // The text "trailing characters" is only right for the reader that works on text, and the
        // one row concerned has a widget of five elements, hence the length 5.
        ASSERT_FALSE(r->ok()) << c.label;  // a parsed array reports its length instead
        EXPECT_NE(r->error().find("invalid length 5, expected fewer elements in array"), std::string::npos)
            << r->error();
      } else {
        ASSERT_FALSE(r->ok()) << c.label;
        EXPECT_NE(r->error().find(c.error_part), std::string::npos) << c.label << ": " << r->error();
      }
    }
  }
  // Unknown widget types and repeated ids are kept as they are.
  auto odd = from_text<Workspace>(
      ws + R"([["a","n","x","i",true],["a","n","x","i",true]],"widgets":[["x","sparkles","wide","?"]]})");
  ASSERT_TRUE(odd.ok()) << odd.error();
  // The apps and the widget were given as arrays but are written as objects with named keys, so
  // the short form does not survive saving. Both apps keep the id "a", and the type "sparkles"
  // passes through unchecked.
  EXPECT_EQ(
      json::to_compact(*odd),
      R"({"id":"w","name":"n","color":"#000000","pinned_apps":[{"id":"a","name":"n","exec_path":"x","icon_name":"i","is_running":true},)"
      R"({"id":"a","name":"n","exec_path":"x","icon_name":"i","is_running":true}],"widgets":[{"id":"x","widget_type":"sparkles","size":"wide","title":"?"}]})");
}

// Whatever the writer produces for the default settings must be accepted by the strict reader and
// give an equal record, in the pretty form as well as the compact one.
TEST(RecordRoundTrip, SamplesSurviveBothForms) {
  const AppConfig defaults = AppConfig::default_config();
  for (const std::string& text : {json::to_pretty(defaults), json::to_compact(defaults)}) {
    auto back = from_text<AppConfig>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, defaults);
  }
}

// The JSON test suite's y_/n_ files: every y_ parses as a generic value and every n_ fails.
TEST(RecordTextReader, JsonTestSuiteConformance) {
  const std::filesystem::path dir = testing::test_data_path("jsontestsuite/test_parsing");
  int checked = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    // The size is tested before the second character is read, so a very short name cannot cause an
    // access past its end.
    if (e.path().extension() != ".json" || name.size() < 2 || name[1] != '_') continue;
    const char kind = name[0];
    // Files with another letter in front of the underscore are passed over, since the suite leaves
    // it to each parser whether to accept them.
    if (kind != 'y' && kind != 'n') continue;
    // Reading into a generic value applies the syntax rules alone, without any field or type
    // expectations of a record.
    auto r = from_text<Value>(testing::read_file(e.path()));
    if (kind == 'y') {
      EXPECT_TRUE(r.ok()) << name << ": " << (r.ok() ? "" : r.error());
    }
    if (kind == 'n') {
      EXPECT_FALSE(r.ok()) << name;
    }
    ++checked;
  }
  // Without this, a folder holding no matching files would let the test pass without having read
  // anything.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace norvix
