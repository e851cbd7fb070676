#pragma once
// The JSON shape of a declared type, for the page's copy of the command surface: a type
// description, the records it names (collected once each), and a check that a value reads as it.
//
// Type descriptions: "string", "boolean", "u32", "u64", "i32", "i64", "f32", "f64", "any", "null",
// {"optional": T}, {"array": T}, {"tuple": [T, ...]}, {"record": NAME}.
#include <array>
#include <map>
#include <string>
#include <type_traits>

#include "json/record.hpp"

namespace norvix::json {

// Records met while describing types, by name, each as {"fields": [...]}.
using RecordTable = std::map<std::string, Value>;

template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
Value describe_type(RecordTable& records);

// A record's fields in order: name, type, and whether the key may be left out.
template <class T>
Value describe_fields(RecordTable& records) {
  Value fields = Value::array();
  std::apply(
      [&](const auto&... f) {
        ((fields.push_back([&] {
           using M = std::remove_cvref_t<decltype(static_cast<const T*>(nullptr)->*(f.member))>;
           Value field = Value::object();
           field["name"] = std::string(f.name);
           field["type"] = describe_type<M>(records);
           field["required"] = !IsOptional<M>::value && !f.has_default;
           return field;
         }())),
         ...);
      },
      fields_of<T>());
  return fields;
}

template <class T>
Value describe_type(RecordTable& records) {
  if constexpr (std::is_void_v<T>) {
    return "null";
  } else if constexpr (IsRecord<T>) {
    const std::string name(name_of<T>());
    if (!records.contains(name)) {
      records[name] = Value::object();  // placed first: a record may name itself
      records[name]["fields"] = describe_fields<T>(records);
    }
    return Value{{"record", name}};
  } else if constexpr (IsOptional<T>::value) {
    return Value{{"optional", describe_type<typename T::value_type>(records)}};
  } else if constexpr (IsVector<T>::value) {
    return Value{{"array", describe_type<typename T::value_type>(records)}};
  } else if constexpr (IsArray<T>::value) {
    Value items = Value::array();
    for (size_t i = 0; i < std::tuple_size_v<T>; ++i) items.push_back(describe_type<typename T::value_type>(records));
    return Value{{"tuple", items}};
  } else if constexpr (std::is_same_v<T, Value>) {
    return "any";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else {
    return expecting<T>();  // the numbers: u32, i64, f32...
  }
}

// Whether `v` reads as T, with the reader's own message when it does not.
template <class T>
Status check_type(const Value& v) {
  if constexpr (std::is_void_v<T>) {
    if (!v.is_null()) return err("invalid type: " + describe(v) + ", expected null");
    return {};
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) return {};
    return check_type<typename T::value_type>(v);
  } else if constexpr (IsArray<T>::value) {
    auto items = from_value<std::vector<typename T::value_type>>(v);
    if (!items) return err(items.error());
    if (items->size() != std::tuple_size_v<T>) {
      return err("invalid length " + std::to_string(items->size()) + ", expected " +
                 std::to_string(std::tuple_size_v<T>) + " elements");
    }
    return {};
  } else {
    auto read = from_value<T>(v);
    if (!read) return err(read.error());
    return {};
  }
}

}  // namespace norvix::json
