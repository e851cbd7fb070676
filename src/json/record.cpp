/*
 * Does the non-template half of the JSON layer: escaping strings and writing parsed values for the
 * record writer, and building, describing and depth-checking generic values. append_string copies
 * text in runs and hands text that is not UTF-8 to append_value. read_any pulls tokens from a
 * TextReader and calls itself for nested elements and members, whereas check_nesting keeps its own
 * stack.
 */
#include "json/record.hpp"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "support/text.hpp"

namespace norvix::json {

namespace detail {

void append_value(std::string& out, const Value& v, bool pretty, unsigned indent) {
  // The serializer is driven directly because Value::dump starts at indentation zero; with pretty
  // and indent 4, nested members land at 6 and the closing bracket at 4.
  nlohmann::detail::serializer<Value> s(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                        Value::error_handler_t::replace);
  s.dump(v, pretty, false, 2, indent);
}

void append_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Taken before the opening quote, so that the non-UTF-8 path can drop everything written here so
  // far and start over.
  const size_t mark = out.size();
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  const char* const data = s.data();
  const size_t n = s.size();
  size_t plain = 0;  // start of the bytes not yet copied
  size_t i = 0;
  while (i < n) {
    i = text::json_plain_end(s, i);
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(data[i]);
    if (c >= 0x80) {
      const size_t len = text::utf8_sequence(s, i);
      if (len == 0) {
        // Not UTF-8: the parsed-value writer replaces it exactly as it always did.
        out.resize(mark);
        append_value(out, Value(std::string(s)), false, 0);
        return;
      }
      // plain stays behind, so a valid multi-byte sequence is copied later with the run around it.
      i += len;
      continue;
    }
    out.append(data + plain, i - plain);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(esc, 6);
      }
    }
    plain = ++i;
  }
  out.append(data + plain, n - plain);
  out += '"';
}

}  // namespace detail

Value read_any(TextReader& r) {
  using K = TextReader::Kind;
  switch (r.peek_kind()) {
    case K::Null:
      r.read_null();
      return Value(nullptr);
    case K::Bool:
      return Value(r.read_bool());
    case K::String:
      return Value(r.read_string());
    case K::Number: {
      const NumberToken t = r.read_number();
      // Negative integers are tried as int64_t, others as uint64_t; one that does not fit, such as
      // 18446744073709551616, falls through to the double below.
      if (t.integral) {
        if (t.negative) {
          if (auto v = parse_integer<int64_t>(t.text)) return Value(*v);
        } else if (auto v = parse_integer<uint64_t>(t.text)) {
          return Value(*v);
        }
      }
      double d = 0;
      std::from_chars(t.text.data(), t.text.data() + t.text.size(), d);
      return Value(d);
    }
    case K::Array: {
      Value arr = Value::array();
      r.begin_array();
      while (r.next_element()) arr.push_back(read_any(r));
      return arr;
    }
    case K::Object: {
      Value obj = Value::object();
      r.begin_object();
      std::string key;
      while (r.next_key(key)) {
        // A generic value is no record: a repeated key keeps its last value.
        obj[key] = read_any(r);
      }
      return obj;
    }
    case K::End:
      break;
  }
  r.fail("EOF while parsing a value");
}

// redact in record.hpp searches for these prefixes and their closing backtick or quote; changing
// the wording here would let user values through to the log.
std::string describe(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Value::value_t::number_integer:
      return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Value::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Value::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case Value::value_t::string:
      return "string \"" + v.get_ref<const std::string&>() + "\"";
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Status check_nesting(const Value& v, size_t limit) {
  std::vector<std::pair<const Value*, size_t>> pending{{&v, 0}};
  while (!pending.empty()) {
    // Copied, not referenced, since pop_back destroys the entry.
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    // With limit 1, [1] passes at depth 0, while the inner array of [[1]] sits at depth 1 and is
    // refused.
    if (depth + 1 > limit) return err("argument nested deeper than " + std::to_string(limit) + " levels");
    for (const auto& child : *value) pending.emplace_back(&child, depth + 1);
  }
  return {};
}

}  // namespace norvix::json
