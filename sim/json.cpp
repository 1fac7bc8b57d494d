#include "json.h"

#include "stats.h"

namespace sim::json {

const Value* Value::find(std::string_view key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

namespace {

void quote(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void writeTo(std::string& out, const Value& v, int indent) {
  switch (v.kind) {
    case Value::Kind::kNull:
      out += "null";
      return;
    case Value::Kind::kInteger:
      out += toDecimal(v.integer);
      return;
    case Value::Kind::kText:
      quote(out, v.text);
      return;
    case Value::Kind::kArray:
      out += '[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i > 0) out += ',';
        writeTo(out, v.items[i], indent);
      }
      out += ']';
      return;
    case Value::Kind::kObject:
      out += '{';
      for (size_t i = 0; i < v.members.size(); ++i) {
        out += i > 0 ? ",\n" : "\n";
        out.append(static_cast<size_t>(indent + 2), ' ');
        quote(out, v.members[i].first);
        out += ": ";
        writeTo(out, v.members[i].second, indent + 2);
      }
      if (!v.members.empty()) {
        out += '\n';
        out.append(static_cast<size_t>(indent), ' ');
      }
      out += '}';
      return;
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::optional<Value> document(std::string& error) {
    std::optional<Value> v = value(0);
    if (v) {
      blanks();
      if (at_ != s_.size()) v = fail("unexpected text after the end");
    }
    if (!v) error = "line " + std::to_string(line_) + ": " + error_;
    return v;
  }

 private:
  std::optional<Value> fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return std::nullopt;
  }
  void blanks() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) {
      if (s_[at_] == '\n') ++line_;
      ++at_;
    }
  }
  bool eat(char c) {
    blanks();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  std::optional<Value> value(int depth) {
    if (depth > 16) return fail("nested too deeply");
    blanks();
    if (at_ >= s_.size()) return fail("unexpected end of the text");
    const char c = s_[at_];
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"') {
      std::optional<std::string> t = text();
      if (!t) return std::nullopt;
      return Value::string(std::move(*t));
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    if (s_.substr(at_, 4) == "null") {
      at_ += 4;
      return Value::null();
    }
    return fail("unexpected character '" + std::string(1, c) + "'");
  }
  std::optional<Value> number() {
    const bool negative = s_[at_] == '-';
    if (negative) ++at_;
    const size_t first = at_;
    unsigned __int128 v = 0;
    constexpr unsigned __int128 kMax = ~static_cast<unsigned __int128>(0) >> 1;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
      const unsigned d = static_cast<unsigned>(s_[at_] - '0');
      if (v > (kMax - d) / 10) return fail("a number out of range");
      v = v * 10 + d;
      ++at_;
    }
    if (at_ == first) return fail("a sign without digits");
    if (at_ < s_.size() && (s_[at_] == '.' || s_[at_] == 'e' || s_[at_] == 'E'))
      return fail("a number that is not whole");
    const __int128 x = static_cast<__int128>(v);
    return Value::number(negative ? -x : x);
  }
  std::optional<std::string> text() {
    ++at_;  // the opening quote
    std::string t;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c == '\n') {
        fail("a line end inside a text");
        return std::nullopt;
      }
      if (c == '\\') {
        if (at_ >= s_.size()) break;
        c = s_[at_++];
        if (c == 'u' && at_ + 4 <= s_.size()) {
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = s_[at_++];
            code = code * 16 + static_cast<unsigned>(h >= 'a' ? h - 'a' + 10
                                                     : h >= 'A' ? h - 'A' + 10
                                                                : h - '0');
          }
          if (code > 0x7F) {
            fail("a text escape outside ASCII");
            return std::nullopt;
          }
          c = static_cast<char>(code);
        } else if (c == 'n') {
          c = '\n';
        } else if (c == 't') {
          c = '\t';
        } else if (c != '"' && c != '\\' && c != '/') {
          fail("a bad escape in a text");
          return std::nullopt;
        }
      }
      t += c;
    }
    if (at_ >= s_.size()) {
      fail("a text without its closing quote");
      return std::nullopt;
    }
    ++at_;
    return t;
  }
  std::optional<Value> array(int depth) {
    ++at_;
    Value a = Value::array();
    if (eat(']')) return a;
    do {
      std::optional<Value> v = value(depth + 1);
      if (!v) return std::nullopt;
      a.items.push_back(std::move(*v));
    } while (eat(','));
    if (!eat(']')) return fail("expected ',' or ']'");
    return a;
  }
  std::optional<Value> object(int depth) {
    ++at_;
    Value o = Value::object();
    if (eat('}')) return o;
    do {
      blanks();
      if (at_ >= s_.size() || s_[at_] != '"') return fail("expected a member name");
      std::optional<std::string> key = text();
      if (!key) return std::nullopt;
      if (!eat(':')) return fail("expected ':'");
      std::optional<Value> v = value(depth + 1);
      if (!v) return std::nullopt;
      o.members.push_back(Member{std::move(*key), std::move(*v)});
    } while (eat(','));
    if (!eat('}')) return fail("expected ',' or '}'");
    return o;
  }

  std::string_view s_;
  size_t at_ = 0;
  int line_ = 1;
  std::string error_;
};

}  // namespace

std::string write(const Value& v) {
  std::string out;
  writeTo(out, v, 0);
  out += '\n';
  return out;
}

std::optional<Value> parse(std::string_view text, std::string& error) {
  return Parser(text).document(error);
}

}  // namespace sim::json
