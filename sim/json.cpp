#include "json.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "stats.h"

namespace sim::json {

namespace {

using Binary = Document::binary_t;

Document bigInteger(__int128 v) {
  std::vector<std::uint8_t> bytes(sizeof v);
  std::memcpy(bytes.data(), &v, sizeof v);
  return Document::binary(std::move(bytes));
}

// A whole number's text ("-" and digits) as a 128-bit integer; nullopt
// beyond 128 bits or when the text is not whole.
std::optional<__int128> wholeNumber(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  // The magnitude in unsigned arithmetic: -2^127 has no positive twin.
  constexpr UInt128 kLimitPositive = ~static_cast<UInt128>(0) >> 1;
  const UInt128 limit = negative ? kLimitPositive + 1 : kLimitPositive;
  UInt128 v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned d = static_cast<unsigned>(c - '0');
    if (v > (limit - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return negative ? static_cast<__int128>(static_cast<UInt128>(0) - v) : static_cast<__int128>(v);
}

void writeTo(std::string& out, const Document& v, int indent) {
  switch (v.type()) {
    case Document::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        out += first ? "\n" : ",\n";
        first = false;
        out.append(static_cast<size_t>(indent + 2), ' ');
        out += Document(key).dump();
        out += ": ";
        writeTo(out, member, indent + 2);
      }
      if (!first) {
        out += '\n';
        out.append(static_cast<size_t>(indent), ' ');
      }
      out += '}';
      return;
    }
    case Document::value_t::array: {
      out += '[';
      bool first = true;
      for (const Document& item : v) {
        if (!first) out += ',';
        first = false;
        writeTo(out, item, indent);
      }
      out += ']';
      return;
    }
    case Document::value_t::binary:
      out += toDecimal(*toInteger(v));
      return;
    default:
      out += v.dump(-1, ' ', false, Document::error_handler_t::replace);
      return;
  }
}

// Builds the document from nlohmann-json's reading events: its own
// document builder, but with exact numbers beyond 64 bits, duplicate
// members refused and a bound on nesting.
class Builder final : public nlohmann::json_sax<Document> {
 public:
  Document root;
  std::string error;

  bool null() override { return value(Document()); }
  bool boolean(bool v) override { return value(Document(v)); }
  bool number_integer(number_integer_t v) override { return value(Document(v)); }
  bool number_unsigned(number_unsigned_t v) override { return value(Document(v)); }
  bool number_float(number_float_t v, const string_t& text) override {
    // The library reads a whole number past 64 bits as a double; it is
    // taken exactly from its text instead.
    if (text.find_first_of(".eE") == string_t::npos) {
      const std::optional<__int128> n = wholeNumber(text);
      if (!n) return fail("a number out of range");
      return value(bigInteger(*n));
    }
    return value(Document(v));
  }
  bool string(string_t& v) override { return value(Document(std::move(v))); }
  bool binary(binary_t& v) override { return value(Document::binary(std::move(v))); }
  bool start_object(std::size_t) override { return open(Document::object()); }
  bool key(string_t& k) override {
    if (open_.back()->contains(k)) return fail("the member \"" + k + "\" given twice");
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Document::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    std::string message = ex.what();
    if (const size_t at = message.find("] "); message.starts_with("[") && at != std::string::npos)
      message.erase(0, at + 2);
    if (message.starts_with("parse error at ")) message.erase(0, 15);
    return fail(message);
  }

 private:
  static constexpr size_t kDepth = 16;

  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  // Places a value where the reading stands; returns where it now lives.
  // The builder holds pointers only along the path being read: adding to
  // a container may move its earlier members, which are complete by then,
  // never the container itself, whose own parent is not touched meanwhile.
  Document* place(Document v) {
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    Document& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    Document& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }
  bool value(Document v) {
    place(std::move(v));
    return true;
  }
  bool open(Document v) {
    if (open_.size() >= kDepth) return fail("nested too deeply");
    open_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Document*> open_;
  string_t key_;
};

}  // namespace

Document integer(__int128 v) {
  if (v >= INT64_MIN && v <= INT64_MAX) return Document(static_cast<int64_t>(v));
  if (v > 0 && v <= UINT64_MAX) return Document(static_cast<uint64_t>(v));
  return bigInteger(v);
}

std::optional<__int128> toInteger(const Document& v) {
  switch (v.type()) {
    case Document::value_t::number_integer:
      return v.get<int64_t>();
    case Document::value_t::number_unsigned:
      return v.get<uint64_t>();
    case Document::value_t::binary: {
      const Binary& bytes = v.get_binary();
      __int128 n = 0;
      if (bytes.size() != sizeof n || bytes.has_subtype()) return std::nullopt;
      std::memcpy(&n, bytes.data(), sizeof n);
      return n;
    }
    default:
      return std::nullopt;
  }
}

std::string write(const Document& v) {
  std::string out;
  writeTo(out, v, 0);
  out += '\n';
  return out;
}

std::optional<Document> parse(std::string_view text, std::string& error) {
  Builder builder;
  if (!Document::sax_parse(text.begin(), text.end(), &builder)) {
    error = builder.error.empty() ? "not JSON" : builder.error;
    return std::nullopt;
  }
  return std::move(builder.root);
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    return {};  // never matches a digest read back
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

std::string writeSealed(Document v) {
  v[std::string(kDigestKey)] = sha256Hex(write(v));
  return write(v);
}

Seal unseal(Document& v) {
  const std::string key(kDigestKey);
  if (!v.is_object() || !v.contains(key) || !v[key].is_string()) return Seal::kMissing;
  const std::string digest = v[key].get<std::string>();
  v.erase(key);
  const std::string expected = sha256Hex(write(v));
  return !expected.empty() && digest == expected ? Seal::kIntact : Seal::kBroken;
}

}  // namespace sim::json
