#pragma once
// The little JSON that quibelo-sim writes and merge reads back: objects with
// their members in order, arrays, whole numbers of any size (the sums of a
// run may pass 64 bits), texts and null. Written always in one canonical
// layout, so that equal values give equal bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim::json {

struct Member;

struct Value {
  enum class Kind : uint8_t { kNull, kInteger, kText, kArray, kObject };
  Kind kind = Kind::kNull;
  __int128 integer = 0;
  std::string text;
  std::vector<Value> items;                            // array
  // An object's members, in order. Member is complete only after Value: a
  // vector may name it before, a std::pair could not (clang rejects it).
  std::vector<Member> members;

  static Value null();
  static Value number(__int128 v);
  static Value string(std::string s);
  static Value array();
  static Value object();
  Value& add(std::string key, Value v);
  Value& push(Value v);
  // The member KEY of an object, or nullptr.
  const Value* find(std::string_view key) const;
};

struct Member {
  std::string first;  // the key
  Value second;
};

// Defined once Member is complete: each of them builds or destroys a Value.
inline Value Value::null() { return {}; }
inline Value Value::number(__int128 v) {
  Value x;
  x.kind = Kind::kInteger;
  x.integer = v;
  return x;
}
inline Value Value::string(std::string s) {
  Value x;
  x.kind = Kind::kText;
  x.text = std::move(s);
  return x;
}
inline Value Value::array() {
  Value x;
  x.kind = Kind::kArray;
  return x;
}
inline Value Value::object() {
  Value x;
  x.kind = Kind::kObject;
  return x;
}
inline Value& Value::push(Value v) {
  items.push_back(std::move(v));
  return *this;
}
inline Value& Value::add(std::string key, Value v) {
  members.push_back(Member{std::move(key), std::move(v)});
  return *this;
}

// The canonical text: objects one member per line, indented; arrays of
// numbers and of short arrays on one line.
std::string write(const Value& v);

// Parses a whole text; on an error returns nullopt with `error` set.
std::optional<Value> parse(std::string_view text, std::string& error);

}  // namespace sim::json
