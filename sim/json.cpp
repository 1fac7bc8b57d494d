/*
 * Turns documents into canonical text and text back into documents. The two sides meet in the
 * binary value: bigInteger() stores a wide integer as 16 bytes with no subtype, pairList() stores
 * finished text under kVerbatim, and writeTo() uses the subtype to choose between printing digits
 * and copying bytes. parse() passes the library's reading events to a Builder, which uses
 * wholeNumber() and bigInteger() for numbers past 64 bits.
 */
#include "json.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "json_builder.h"
#include "stats.h"

namespace sim::json {

namespace {

using Binary = Document::binary_t;

// The subtype of a binary value that holds text to be written as it stands.
constexpr std::uint64_t kVerbatim = 1;

// `indent` is the column of the closing brace. Arrays pass it on unchanged, so an object inside an
// array is laid out as if it stood in the array's place.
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
      // An empty object stays "{}", with no line end inside.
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
      if (v.get_binary().has_subtype() && v.get_binary().subtype() == kVerbatim) {
        out.append(v.get_binary().begin(), v.get_binary().end());
        return;
      }
      // A binary value without the verbatim subtype must be 16 bytes long, since the result is
      // dereferenced unchecked.
      out += toDecimal(*toInteger(v));
      return;
    default:
      out += v.dump(-1, ' ', false, Document::error_handler_t::replace);
      return;
  }
}

}  // namespace

namespace detail {

Document bigInteger(__int128 v) {
  std::vector<std::uint8_t> bytes(sizeof v);
  std::memcpy(bytes.data(), &v, sizeof v);
  return Document::binary(std::move(bytes));
}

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
    // Tests v * 10 + d <= limit without overflowing. For a negative number the limit ends in 5728:
    // after the digits up to 572, an 8 passes and a 9 is refused.
    if (v > (limit - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return negative ? static_cast<__int128>(static_cast<UInt128>(0) - v) : static_cast<__int128>(v);
}

}  // namespace detail

using detail::bigInteger;
using detail::Builder;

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
      // The subtype matters as well as the size: the verbatim list [[1,2],[3,4567]] is also 16
      // bytes long.
      if (bytes.size() != sizeof n || bytes.has_subtype()) return std::nullopt;
      std::memcpy(&n, bytes.data(), sizeof n);
      return n;
    }
    default:
      return std::nullopt;
  }
}

Document pairList(const std::vector<std::pair<int64_t, uint64_t>>& pairs) {
  // Written straight into the value's bytes, measured first: the list is
  // most of a large result, and is not to be held twice.
  auto entry = [](char* buf, size_t size, bool first, int64_t value, uint64_t count) {
    return std::snprintf(buf, size, "%s[%lld,%llu]", first ? "" : ",",
                         static_cast<long long>(value), static_cast<unsigned long long>(count));
  };
  // The longest entry takes 44 characters, two 20-character numbers and four marks, plus the final
  // NUL.
  char buf[48];
  // Starts at 2 for the outer brackets. The pairs (-1,3) and (0,5) add 6 each, the second with its
  // comma, giving 14.
  size_t length = 2;
  for (size_t i = 0; i < pairs.size(); ++i)
    length += static_cast<size_t>(entry(buf, sizeof buf, i == 0, pairs[i].first, pairs[i].second));
  Binary::container_type bytes;
  bytes.reserve(length);
  bytes.push_back('[');
  for (size_t i = 0; i < pairs.size(); ++i) {
    const int n = entry(buf, sizeof buf, i == 0, pairs[i].first, pairs[i].second);
    bytes.insert(bytes.end(), buf, buf + n);
  }
  bytes.push_back(']');
  return Document::binary(std::move(bytes), kVerbatim);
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
    // The builder keeps the first error it met, so a refusal of its own is reported in its own
    // words.
    error = builder.error.empty() ? "not JSON" : builder.error;
    return std::nullopt;
  }
  return std::move(builder.root);
}

}  // namespace sim::json
