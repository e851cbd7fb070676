#pragma once
// Records declare their fields once, in order; reading (from text or from an
// already parsed value) and writing (pretty or compact) all come from that list.
//
//   struct Point { std::string name; std::optional<uint32_t> x; };
//   NORVIX_RECORD(Point, name, x)          // in Point's namespace
//
// Field types: std::string, bool, uint32_t, uint64_t, int32_t, int64_t, float,
// double, json::Value (any JSON), std::optional<T> (optional: a missing key or
// null reads as absent, absent writes null), std::vector<T>, and other records.
// A field whose missing key takes its default-constructed value is declared with
// json::field_with_default in a hand-written norvix_record_fields overload.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/text_reader.hpp"
#include "support/memory.hpp"
#include "support/result.hpp"

namespace norvix::json {

using Value = nlohmann::ordered_json;

template <class T, class M>
struct FieldDesc {
  std::string_view name;
  M T::*member;
  bool has_default;
};

template <class T, class M>
constexpr FieldDesc<T, M> field(std::string_view name, M T::*member) {
  return {name, member, false};
}
template <class T, class M>
constexpr FieldDesc<T, M> field_with_default(std::string_view name, M T::*member) {
  return {name, member, true};
}

template <class T>
concept IsRecord = requires(const T* p) {
  norvix_record_fields(p);
  norvix_record_name(p);
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
constexpr auto fields_of() {
  return norvix_record_fields(static_cast<const T*>(nullptr));
}
template <class T>
constexpr std::string_view name_of() {
  return norvix_record_name(static_cast<const T*>(nullptr));
}
template <class T>
constexpr size_t field_count() {
  return std::tuple_size_v<decltype(fields_of<T>())>;
}

// ---------------------------------------------------------------- writing

// 32-bit floats are written with the digits of their own shortest form.
inline Value float_value(float f) {
  if (!std::isfinite(f)) return Value(nullptr);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return Value(d);
}

template <class T>
Value to_value(const T& v);

template <class T>
Value to_value(const T& v) {
  if constexpr (IsRecord<T>) {
    Value obj = Value::object();
    std::apply([&](const auto&... f) { ((obj[std::string(f.name)] = to_value(v.*(f.member))), ...); }, fields_of<T>());
    return obj;
  } else if constexpr (IsOptional<T>::value) {
    return v ? to_value(*v) : Value(nullptr);
  } else if constexpr (IsVector<T>::value) {
    Value arr = Value::array();
    for (const auto& e : v) arr.push_back(to_value(e));
    return arr;
  } else if constexpr (std::is_same_v<T, Value>) {
    return v;
  } else if constexpr (std::is_same_v<T, float>) {
    return float_value(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return std::isfinite(v) ? Value(v) : Value(nullptr);
  } else {
    return Value(v);
  }
}

// Replies and event payloads: no white space. Invalid UTF-8 is replaced, never thrown.
inline std::string dump_compact(const Value& v) {
  return v.dump(-1, ' ', false, Value::error_handler_t::replace);
}
// Data files: two-space indentation, no line feed at the end.
inline std::string dump_pretty(const Value& v) {
  return v.dump(2, ' ', false, Value::error_handler_t::replace);
}

// Records are written straight to text, with the bytes dump_compact/dump_pretty would give for
// their to_value tree: a library of screenshots is a hundred megabytes, and building the tree
// first copies all of it and escapes it a byte at a time.
namespace detail {
// `s` as a JSON string: quotation mark, reverse solidus and control characters escaped, everything
// else (non-ASCII included) as it is; text that is not UTF-8 goes through the parsed-value writer.
void append_string(std::string& out, std::string_view s);
// Any parsed value, at `indent` spaces when pretty.
void append_value(std::string& out, const Value& v, bool pretty, unsigned indent);
}  // namespace detail

template <class T>
void write_text(std::string& out, const T& v, bool pretty, unsigned indent);

template <class M>
void write_member(std::string& out, std::string_view name, const M& value, bool pretty, unsigned indent, bool last) {
  if (pretty) out.append(indent + 2, ' ');
  out += '"';
  out += name;  // field names are identifiers: nothing to escape
  out += pretty ? "\": " : "\":";
  write_text(out, value, pretty, indent + 2);
  if (!last)
    out += pretty ? ",\n" : ",";
  else if (pretty)
    out += '\n';
}

template <class T>
void write_text(std::string& out, const T& v, bool pretty, unsigned indent) {
  if constexpr (IsRecord<T>) {
    constexpr size_t n = field_count<T>();
    if constexpr (n == 0) {
      out += "{}";
    } else {
      out += pretty ? "{\n" : "{";
      size_t i = 0;
      std::apply([&](const auto&... f) { (write_member(out, f.name, v.*(f.member), pretty, indent, ++i == n), ...); },
                 fields_of<T>());
      if (pretty) out.append(indent, ' ');
      out += '}';
    }
  } else if constexpr (IsOptional<T>::value) {
    if (v)
      write_text(out, *v, pretty, indent);
    else
      out += "null";
  } else if constexpr (IsVector<T>::value) {
    if (v.empty()) {
      out += "[]";
      return;
    }
    out += pretty ? "[\n" : "[";
    for (size_t i = 0; i < v.size(); ++i) {
      if (pretty) out.append(indent + 2, ' ');
      write_text<typename T::value_type>(out, v[i], pretty, indent + 2);
      if (i + 1 < v.size())
        out += pretty ? ",\n" : ",";
      else if (pretty)
        out += '\n';
    }
    if (pretty) out.append(indent, ' ');
    out += ']';
  } else if constexpr (std::is_same_v<T, std::string>) {
    detail::append_string(out, v);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_same_v<T, Value>) {
    detail::append_value(out, v, pretty, indent);
  } else {
    detail::append_value(out, to_value(v), pretty, indent);  // numbers
  }
}

// About the size of the pretty text of `v` when nothing needs escaping (an unknown value counts
// little): reserved once up front (in 2 MiB pages when that big), a library of screenshots is not
// copied again each time the text outgrows its buffer, nor faulted in 4 KiB at a time.
template <class T>
size_t text_size_hint(const T& v, unsigned indent) {
  if constexpr (IsRecord<T>) {
    size_t n = indent + 4;
    std::apply(
        [&](const auto&... f) { ((n += indent + 8 + f.name.size() + text_size_hint(v.*(f.member), indent + 2)), ...); },
        fields_of<T>());
    return n;
  } else if constexpr (IsOptional<T>::value) {
    return v ? text_size_hint(*v, indent) : 4;
  } else if constexpr (IsVector<T>::value) {
    size_t n = indent + 4;
    for (const auto& e : v) n += indent + 4 + text_size_hint(e, indent + 2);
    return n;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.size() + 2;
  } else {
    return 24;
  }
}

template <class T>
std::string to_compact(const T& v) {
  std::string out;
  memory::reserve(out, text_size_hint(v, 0));
  write_text(out, v, false, 0);
  return out;
}
template <class T>
std::string to_pretty(const T& v) {
  std::string out;
  memory::reserve(out, text_size_hint(v, 0));
  write_text(out, v, true, 0);
  return out;
}

// ---------------------------------------------------------------- reading: shared

// A read error fit for a log record: the field and the reason stay, the values of the text read
// go (a string's text, a number's digits, a boolean), so that nothing of a user's file reaches
// the log.
inline std::string redact(const std::string& message) {
  std::string out = message;
  // A string first: its text may hold anything, also what looks like the rest of a message.
  const std::string open = "invalid type: string \"";
  if (const auto start = out.find(open); start != std::string::npos) {
    const auto end = out.rfind("\", expected ");
    if (end != std::string::npos && end >= start + open.size() - 1) {
      out = out.substr(0, start) + "invalid type: string" + out.substr(end + 1);
    }
  }
  for (const std::string_view kind : {"integer `", "floating point `", "boolean `"}) {
    for (auto at = out.find(kind); at != std::string::npos; at = out.find(kind, at)) {
      const auto tick = at + kind.size() - 1;
      const auto close = out.find('`', tick + 1);
      if (close == std::string::npos) break;
      out.erase(tick - 1, close - tick + 2);  // " `value`"
    }
  }
  return out;
}

template <class T>
std::string expecting() {
  if constexpr (IsRecord<T>) {
    return "struct " + std::string(name_of<T>());
  } else if constexpr (IsOptional<T>::value) {
    return "option";
  } else if constexpr (IsVector<T>::value) {
    return "a sequence";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "a string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "a boolean";
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return "u32";
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return "u64";
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return "i32";
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return "i64";
  } else if constexpr (std::is_same_v<T, float>) {
    return "f32";
  } else if constexpr (std::is_same_v<T, double>) {
    return "f64";
  } else {
    return "any valid JSON value";
  }
}

// Integer from its decimal text, or nullopt when it does not fit T.
template <class T>
std::optional<T> parse_integer(std::string_view digits) {
  T out{};
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
  return out;
}

// ---------------------------------------------------------------- reading: text

// Any JSON value, read with the same strict grammar.
Value read_any(TextReader& r);

template <class T>
void read(TextReader& r, T& out);

template <class T>
void read_record_text(TextReader& r, T& out) {
  constexpr auto fields = fields_of<T>();
  constexpr size_t n = field_count<T>();
  const auto kind = r.peek_kind();
  if (kind == TextReader::Kind::Object) {
    r.begin_object();
    bool seen[n == 0 ? 1 : n] = {};
    std::string key;
    while (r.next_key(key)) {
      bool matched = false;
      size_t index = 0;
      std::apply(
          [&](const auto&... f) { ((matched || (f.name == key ? (matched = true, true) : (++index, false))), ...); },
          fields);
      if (!matched) {
        r.skip_value();
        continue;
      }
      if (seen[index]) r.fail("duplicate field `" + key + "`");
      seen[index] = true;
      size_t i = 0;
      std::apply(
          [&](const auto&... f) {
            ((i++ == index ? (r.enter_field(f.name), read(r, out.*(f.member)), r.leave_field()) : void()), ...);
          },
          fields);
    }
    // First missing required key in declaration order.
    size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             using M = std::remove_cvref_t<decltype(out.*(f.member))>;
             if (!seen[i] && !IsOptional<M>::value && !f.has_default) {
               r.fail("missing field `" + std::string(f.name) + "`");
             }
             if (!seen[i]) {
               if constexpr (IsOptional<M>::value)
                 out.*(f.member) = std::nullopt;
               else if (f.has_default)
                 out.*(f.member) = M{};
             }
             ++i;
           }()),
           ...);
        },
        fields);
    return;
  }
  if (kind == TextReader::Kind::Array) {
    r.begin_array();
    size_t count = 0;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             if (!r.next_element()) {
               r.fail("invalid length " + std::to_string(count) + ", expected struct " + std::string(name_of<T>()) +
                      " with " + std::to_string(n) + " elements");
             }
             r.enter_field(f.name);
             read(r, out.*(f.member));
             r.leave_field();
             ++count;
           }()),
           ...);
        },
        fields);
    r.leave_array_early();
    return;
  }
  if (kind == TextReader::Kind::End) r.fail("EOF while parsing a value");
  r.fail_at_value("invalid type: " + r.describe_next() + ", expected " + expecting<T>());
}

template <class T>
void read(TextReader& r, T& out) {
  using K = TextReader::Kind;
  const K kind = r.peek_kind();
  if (kind == K::End) r.fail("EOF while parsing a value");
  auto wrong = [&]() { r.fail_at_value("invalid type: " + r.describe_next() + ", expected " + expecting<T>()); };
  if constexpr (IsRecord<T>) {
    read_record_text(r, out);
  } else if constexpr (IsOptional<T>::value) {
    if (kind == K::Null) {
      r.read_null();
      out = std::nullopt;
    } else {
      typename T::value_type v{};
      read(r, v);
      out = std::move(v);
    }
  } else if constexpr (IsVector<T>::value) {
    if (kind != K::Array) wrong();
    out.clear();
    r.begin_array();
    for (size_t index = 0; r.next_element(); ++index) {
      typename T::value_type v{};
      r.enter_element(index);
      read(r, v);
      r.leave_field();
      out.push_back(std::move(v));
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (kind != K::String) wrong();
    out = r.read_string();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (kind != K::Bool) wrong();
    out = r.read_bool();
  } else if constexpr (std::is_integral_v<T>) {
    if (kind != K::Number) wrong();
    const NumberToken t = r.read_number();
    if (!t.integral) r.fail("invalid type: " + describe(t) + ", expected " + expecting<T>());
    // "-0" is the integer zero, as the parsed-value reader (which never sees the sign) takes it.
    auto v = parse_integer<T>(t.text == "-0" ? std::string_view("0") : t.text);
    if (!v) r.fail("invalid value: " + describe(t) + ", expected " + expecting<T>());
    out = *v;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (kind != K::Number) wrong();
    const NumberToken t = r.read_number();
    double d = 0;
    std::from_chars(t.text.data(), t.text.data() + t.text.size(), d);
    out = static_cast<T>(d);
  } else if constexpr (std::is_same_v<T, Value>) {
    out = read_any(r);
  }
}

// Whole text: one value and nothing but white space after it.
template <class T>
Result<T> from_text(std::string_view text) {
  try {
    TextReader r(text);
    T out{};
    read(r, out);
    r.expect_end();
    return out;
  } catch (const Error& e) {
    return err(e.what());
  }
}

// ---------------------------------------------------------------- reading: parsed value

// Arrays and objects nested in a command argument, at most. Copying, reading and writing a value
// recurse once per level; this bound keeps that far from the end of any thread's stack.
constexpr size_t kMaxNesting = 512;

// Refuses a value nested deeper than `limit` levels of arrays and objects (a scalar is level 0).
// It walks the value without recursion, so it is safe on any depth the parser produced.
Status check_nesting(const Value& v, size_t limit = kMaxNesting);

std::string describe(const Value& v);

template <class T>
void read(const Value& v, T& out);

// A record's fields read from an object by `read_field(value, member)`: a missing optional field is
// empty, a missing one with a default takes it, any other missing field is an error.
template <class T, class V, class ReadField>
void read_object_fields(V& v, T& out, ReadField&& read_field) {
  std::apply(
      [&](const auto&... f) {
        (([&] {
           using M = std::remove_cvref_t<decltype(out.*(f.member))>;
           auto it = v.find(std::string(f.name));
           if (it == v.end()) {
             if constexpr (IsOptional<M>::value) {
               out.*(f.member) = std::nullopt;
             } else {
               if (!f.has_default) throw Error("missing field `" + std::string(f.name) + "`");
               out.*(f.member) = M{};
             }
           } else {
             read_field(*it, out.*(f.member));
           }
         }()),
         ...);
      },
      fields_of<T>());
}

template <class T>
void read_record_value(const Value& v, T& out) {
  constexpr auto fields = fields_of<T>();
  constexpr size_t n = field_count<T>();
  if (v.is_object()) {
    read_object_fields(v, out, [](const Value& e, auto& member) { read(e, member); });
    return;
  }
  if (v.is_array()) {
    const size_t len = v.size();
    if (len < n) {
      throw Error("invalid length " + std::to_string(len) + ", expected struct " + std::string(name_of<T>()) +
                  " with " + std::to_string(n) + " elements");
    }
    size_t i = 0;
    std::apply([&](const auto&... f) { ((read(v[i++], out.*(f.member))), ...); }, fields);
    if (len > n) throw Error("invalid length " + std::to_string(len) + ", expected fewer elements in array");
    return;
  }
  throw Error("invalid type: " + describe(v) + ", expected " + expecting<T>());
}

template <class T>
void read(const Value& v, T& out) {
  auto wrong = [&]() { throw Error("invalid type: " + describe(v) + ", expected " + expecting<T>()); };
  if constexpr (IsRecord<T>) {
    read_record_value(v, out);
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) {
      out = std::nullopt;
    } else {
      typename T::value_type x{};
      read(v, x);
      out = std::move(x);
    }
  } else if constexpr (IsVector<T>::value) {
    if (!v.is_array()) wrong();
    out.clear();
    out.reserve(v.size());
    for (const auto& e : v) {
      typename T::value_type x{};
      read(e, x);
      out.push_back(std::move(x));
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) wrong();
    out = v.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) wrong();
    out = v.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        throw Error("invalid value: " + describe(v) + ", expected " + expecting<T>());
      }
      out = static_cast<T>(u);
    } else if (v.is_number_integer()) {
      const auto s = v.get<int64_t>();
      if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
        throw Error("invalid value: " + describe(v) + ", expected " + expecting<T>());
      }
      out = static_cast<T>(s);
    } else {
      wrong();
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) wrong();
    out = v.get<T>();
  } else if constexpr (std::is_same_v<T, Value>) {
    out = v;
  }
}

// The same reading, with the strings taken out of `v` rather than copied: a command's argument may
// be a library of screenshots, a hundred megabytes that the argument no longer needs once read.
template <class T>
void read_taking(Value& v, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return read(std::as_const(v), out);
    out = std::move(v.get_ref<std::string&>());
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) {
      out = std::nullopt;
      return;
    }
    typename T::value_type x{};
    read_taking(v, x);
    out = std::move(x);
  } else if constexpr (IsVector<T>::value) {
    if (!v.is_array()) return read(std::as_const(v), out);
    out.clear();
    out.reserve(v.size());
    for (auto& e : v) {
      typename T::value_type x{};
      read_taking(e, x);
      out.push_back(std::move(x));
    }
  } else if constexpr (IsRecord<T>) {
    if (!v.is_object()) return read(std::as_const(v), out);
    read_object_fields(v, out, [](Value& e, auto& member) { read_taking(e, member); });
  } else {
    read(std::as_const(v), out);
  }
}

template <class T>
Result<T> from_value(const Value& v) {
  try {
    T out{};
    read(v, out);
    return out;
  } catch (const Error& e) {
    return err(e.what());
  } catch (const nlohmann::json::exception& e) {
    return err(e.what());
  }
}

// from_value for a value the caller hands over: its strings are taken, not copied.
template <class T>
Result<T> from_value_taken(Value& v) {
  try {
    T out{};
    read_taking(v, out);
    return out;
  } catch (const Error& e) {
    return err(e.what());
  } catch (const nlohmann::json::exception& e) {
    return err(e.what());
  }
}

}  // namespace norvix::json

// ---------------------------------------------------------------- declaration macro

#define NORVIX_JSON_FIELD_(Type, f) ::norvix::json::field(#f, &Type::f)
#define NORVIX_JSON_EXPAND_(x) x
#define NORVIX_JSON_GET_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, NAME, ...) NAME
#define NORVIX_JSON_F1_(T, a) NORVIX_JSON_FIELD_(T, a)
#define NORVIX_JSON_F2_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F1_(T, __VA_ARGS__))
#define NORVIX_JSON_F3_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F2_(T, __VA_ARGS__))
#define NORVIX_JSON_F4_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F3_(T, __VA_ARGS__))
#define NORVIX_JSON_F5_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F4_(T, __VA_ARGS__))
#define NORVIX_JSON_F6_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F5_(T, __VA_ARGS__))
#define NORVIX_JSON_F7_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F6_(T, __VA_ARGS__))
#define NORVIX_JSON_F8_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F7_(T, __VA_ARGS__))
#define NORVIX_JSON_F9_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F8_(T, __VA_ARGS__))
#define NORVIX_JSON_F10_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F9_(T, __VA_ARGS__))
#define NORVIX_JSON_F11_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F10_(T, __VA_ARGS__))
#define NORVIX_JSON_F12_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F11_(T, __VA_ARGS__))
#define NORVIX_JSON_F13_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F12_(T, __VA_ARGS__))
#define NORVIX_JSON_F14_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F13_(T, __VA_ARGS__))
#define NORVIX_JSON_F15_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F14_(T, __VA_ARGS__))
#define NORVIX_JSON_F16_(T, a, ...) NORVIX_JSON_FIELD_(T, a), NORVIX_JSON_EXPAND_(NORVIX_JSON_F15_(T, __VA_ARGS__))

// Declares the fields of Type, in order; use in Type's own namespace.
#define NORVIX_RECORD(Type, ...)                                                                                   \
  inline constexpr std::string_view norvix_record_name(const Type*) {                                              \
    return #Type;                                                                                                  \
  }                                                                                                                \
  inline constexpr auto norvix_record_fields(const Type*) {                                                        \
    return std::make_tuple(NORVIX_JSON_EXPAND_(NORVIX_JSON_GET_(                                                   \
        __VA_ARGS__, NORVIX_JSON_F16_, NORVIX_JSON_F15_, NORVIX_JSON_F14_, NORVIX_JSON_F13_, NORVIX_JSON_F12_,     \
        NORVIX_JSON_F11_, NORVIX_JSON_F10_, NORVIX_JSON_F9_, NORVIX_JSON_F8_, NORVIX_JSON_F7_, NORVIX_JSON_F6_,    \
        NORVIX_JSON_F5_, NORVIX_JSON_F4_, NORVIX_JSON_F3_, NORVIX_JSON_F2_, NORVIX_JSON_F1_)(Type, __VA_ARGS__))); \
  }
