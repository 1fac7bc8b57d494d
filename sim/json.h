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

struct Value {
  enum class Kind : uint8_t { kNull, kInteger, kText, kArray, kObject };
  Kind kind = Kind::kNull;
  __int128 integer = 0;
  std::string text;
  std::vector<Value> items;                            // array
  std::vector<std::pair<std::string, Value>> members;  // object, in order

  static Value null() { return {}; }
  static Value number(__int128 v) {
    Value x;
    x.kind = Kind::kInteger;
    x.integer = v;
    return x;
  }
  static Value string(std::string s) {
    Value x;
    x.kind = Kind::kText;
    x.text = std::move(s);
    return x;
  }
  static Value array() {
    Value x;
    x.kind = Kind::kArray;
    return x;
  }
  static Value object() {
    Value x;
    x.kind = Kind::kObject;
    return x;
  }
  Value& add(std::string key, Value v) {
    members.emplace_back(std::move(key), std::move(v));
    return *this;
  }
  Value& push(Value v) {
    items.push_back(std::move(v));
    return *this;
  }
  // The member KEY of an object, or nullptr.
  const Value* find(std::string_view key) const;
};

// The canonical text: objects one member per line, indented; arrays of
// numbers and of short arrays on one line.
std::string write(const Value& v);

// Parses a whole text; on an error returns nullopt with `error` set.
std::optional<Value> parse(std::string_view text, std::string& error);

}  // namespace sim::json
