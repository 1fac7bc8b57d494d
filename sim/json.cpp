#include "json.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <istream>
#include <streambuf>
#include <vector>

#include "stats.h"

namespace sim::json {

namespace {

using Binary = Document::binary_t;

// The subtype of a binary value that holds text to be written as it stands.
constexpr std::uint64_t kVerbatim = 1;

std::string hex(const unsigned char* bytes, unsigned length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xF];
  }
  return text;
}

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
      if (v.get_binary().has_subtype() && v.get_binary().subtype() == kVerbatim) {
        out.append(v.get_binary().begin(), v.get_binary().end());
        return;
      }
      out += toDecimal(*toInteger(v));
      return;
    default:
      out += v.dump(-1, ' ', false, Document::error_handler_t::replace);
      return;
  }
}

// Builds the document from nlohmann-json's reading events: its own
// document builder, but with exact numbers beyond 64 bits, duplicate
// members refused and a bound on nesting. When reading a stream it also
// keeps the lists of pairs apart (see Streamed), counts the values it
// builds and reports each complete member of the top object.
class Builder final : public nlohmann::json_sax<Document> {
 public:
  Document root;
  std::string error;
  bool refused = false;  // stopped by the `bound` of the rules, not by the syntax
  uint64_t* limit = nullptr;
  const StreamRules* rules = nullptr;          // null: a text in memory
  std::map<std::pair<size_t, std::string>, PairList>* lists = nullptr;

  bool null() override { return value(Document()); }
  bool boolean(bool v) override { return value(Document(v)); }
  bool number_integer(number_integer_t v) override {
    if (pairs_) return pairNumber(v);
    return value(Document(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    if (pairs_) return pairNumber(v);
    return value(Document(v));
  }
  bool number_float(number_float_t v, const string_t& text) override {
    // The library reads a whole number past 64 bits as a double; it is
    // taken exactly from its text instead.
    if (text.find_first_of(".eE") == string_t::npos) {
      const std::optional<__int128> n = wholeNumber(text);
      if (!n) return fail("a number out of range");
      if (pairs_) return pairNumber(*n);
      return value(bigInteger(*n));
    }
    if (pairs_) return pairOther();
    return value(Document(v));
  }
  bool string(string_t& v) override {
    if (pairs_) return pairOther();
    return value(Document(std::move(v)));
  }
  bool binary(binary_t& v) override { return value(Document::binary(std::move(v))); }
  bool start_object(std::size_t) override {
    if (pairs_) return pairOpen(false);
    return open(Document::object());
  }
  bool key(string_t& k) override {
    if (pairs_) return true;
    if (open_.back()->contains(k)) return fail("the member \"" + k + "\" given twice");
    key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    if (pairs_) return pairClose();
    return close();
  }
  bool start_array(std::size_t) override {
    if (pairs_) return pairOpen(true);
    // plans[i].KEY: kept as pairs.
    if (rules && open_.size() == 3 && keys_[1] == "plans" && open_[2]->is_object()) {
      for (const std::string& k : rules->pairKeys) {
        if (k != key_) continue;
        const size_t plan = open_[1]->size() - 1;
        pairs_ = &(*lists)[{plan, key_}];
        pairDepth_ = 0;
        return value(Document::array());
      }
    }
    return open(Document::array());
  }
  bool end_array() override {
    if (pairs_) return pairClose();
    return close();
  }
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
  // The values of a result outside its lists of pairs: some fifty per plan.
  static constexpr uint64_t kMaxValues = 4096;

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
  bool counted() {
    if (rules && ++values_ > kMaxValues) return fail("more values than a result of quibelo-sim has");
    return true;
  }
  bool value(Document v) {
    if (!counted()) return false;
    place(std::move(v));
    return topMemberDone(open_.size() == 1);
  }
  bool open(Document v) {
    if (open_.size() >= kDepth) return fail("nested too deeply");
    if (!counted()) return false;
    keys_.push_back(open_.empty() || !open_.back()->is_object() ? std::string() : key_);
    open_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    open_.pop_back();
    keys_.pop_back();
    return topMemberDone(open_.size() == 1);
  }
  bool topMemberDone(bool done) {
    if (!done || !rules || !rules->bound || !root.is_object()) return true;
    std::string why;
    if (rules->bound(root, *limit, why)) return true;
    refused = true;
    return fail(why);
  }

  // Inside a list of pairs: depth 0 is the list, 1 an entry.
  bool pairOpen(bool array) {
    if (++pairDepth_ > kDepth) return fail("nested too deeply");
    if (pairDepth_ == 1 && array) {
      entry_ = 0;
    } else {
      pairs_->malformed = true;
    }
    return true;
  }
  bool pairClose() {
    if (pairDepth_ == 0) {
      pairs_ = nullptr;
      return topMemberDone(open_.size() == 1);
    }
    if (pairDepth_ == 1 && !pairs_->malformed) {
      if (entry_ == 2 && value_ >= INT64_MIN && value_ <= INT64_MAX && count_ >= 0 &&
          count_ <= UINT64_MAX)
        pairs_->pairs.emplace_back(static_cast<int64_t>(value_), static_cast<uint64_t>(count_));
      else
        pairs_->malformed = true;
    }
    --pairDepth_;
    return true;
  }
  bool pairNumber(__int128 n) {
    if (pairDepth_ != 1) {
      pairs_->malformed = true;
    } else if (entry_ == 0) {
      value_ = n;
    } else if (entry_ == 1) {
      count_ = n;
    }
    ++entry_;
    return true;
  }
  bool pairOther() {
    pairs_->malformed = true;
    return true;
  }

  std::vector<Document*> open_;
  std::vector<std::string> keys_;  // the key each open container is under
  string_t key_;
  uint64_t values_ = 0;
  PairList* pairs_ = nullptr;
  size_t pairDepth_ = 0;
  int entry_ = 0;
  __int128 value_ = 0, count_ = 0;
};

// A source read for nlohmann-json's stream reader, byte count bounded, the
// bytes hashed as they pass but for the last few, which may be the seal.
class SealedBuffer final : public std::streambuf {
 public:
  static constexpr size_t kHeld = 256;

  SealedBuffer(script::Source& source, uint64_t bytes) : limit(bytes), source_(source) {
    context_ = EVP_MD_CTX_new();
    if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) hashFailed_ = true;
  }
  ~SealedBuffer() override { EVP_MD_CTX_free(context_); }
  SealedBuffer(const SealedBuffer&) = delete;
  SealedBuffer& operator=(const SealedBuffer&) = delete;

  uint64_t limit;
  bool tooLarge = false;
  bool unreadable = false;

  // After the end of the text: whether the held bytes end with a seal, and
  // whether it matches.
  Seal seal() {
    std::string_view tail = held_;
    while (!tail.empty() && std::string_view(" \t\r\n").find(tail.back()) != std::string_view::npos)
      tail.remove_suffix(1);
    // ,\n  "sha256": "<64 hex digits>"\n}
    const std::string prefix = ",\n  \"" + std::string(kDigestKey) + "\": \"";
    const size_t size = prefix.size() + 64 + 3;
    if (tail.size() < size) return Seal::kMissing;
    const std::string_view seal = tail.substr(tail.size() - size);
    if (!seal.starts_with(prefix) || !seal.ends_with("\"\n}")) return Seal::kMissing;
    const std::string_view digest = seal.substr(prefix.size(), 64);
    if (digest.find_first_not_of("0123456789abcdef") != std::string_view::npos) return Seal::kBroken;
    update(tail.substr(0, tail.size() - size));
    update("\n}\n");
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (hashFailed_ || EVP_DigestFinal_ex(context_, bytes, &length) != 1) return Seal::kBroken;
    return hex(bytes, length) == digest ? Seal::kIntact : Seal::kBroken;
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (tooLarge || unreadable) return traits_type::eof();
    const ptrdiff_t n = source_.read(buffer_, sizeof buffer_);
    if (n < 0) {
      unreadable = true;
      return traits_type::eof();
    }
    if (n == 0) return traits_type::eof();
    read_ += static_cast<uint64_t>(n);
    if (read_ > limit) {
      tooLarge = true;
      return traits_type::eof();
    }
    // Hash all but the last kHeld bytes seen.
    const std::string_view chunk(buffer_, static_cast<size_t>(n));
    if (chunk.size() >= kHeld) {
      update(held_);
      update(chunk.substr(0, chunk.size() - kHeld));
      held_.assign(chunk.substr(chunk.size() - kHeld));
    } else {
      held_.append(chunk);
      if (held_.size() > kHeld) {
        update(std::string_view(held_).substr(0, held_.size() - kHeld));
        held_.erase(0, held_.size() - kHeld);
      }
    }
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  void update(std::string_view bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1)
      hashFailed_ = true;
  }

  script::Source& source_;
  EVP_MD_CTX* context_ = nullptr;
  bool hashFailed_ = false;
  uint64_t read_ = 0;
  std::string held_;
  char buffer_[65536];
};

}  // namespace

std::optional<Streamed> readSealedStream(script::Source& source, const StreamRules& rules,
                                         Seal& seal, StreamError& why, std::string& error) {
  Streamed result;
  SealedBuffer buffer(source, rules.headBytes);
  std::istream in(&buffer);
  Builder builder;
  builder.rules = &rules;
  builder.limit = &buffer.limit;
  builder.lists = &result.lists;
  const bool parsed = Document::sax_parse(in, &builder);
  seal = Seal::kMissing;
  why = StreamError::kNone;
  if (buffer.unreadable) {
    why = StreamError::kUnreadable;
    error = source.error();
  } else if (buffer.tooLarge) {
    why = StreamError::kTooLarge;
    error = "larger than " + std::to_string(buffer.limit) + " bytes";
  } else if (!parsed) {
    why = builder.refused ? StreamError::kRefused : StreamError::kNotJson;
    error = builder.error.empty() ? "not JSON" : builder.error;
  }
  if (why != StreamError::kNone) return std::nullopt;
  seal = buffer.seal();
  result.doc = std::move(builder.root);
  if (seal == Seal::kIntact) {
    const std::string key(kDigestKey);
    if (!result.doc.is_object() || !result.doc.contains(key)) {
      seal = Seal::kMissing;
    } else {
      result.doc.erase(key);
    }
  }
  return result;
}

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

Document pairList(const std::vector<std::pair<int64_t, uint64_t>>& pairs) {
  // Written straight into the value's bytes, measured first: the list is
  // most of a large result, and is not to be held twice.
  auto entry = [](char* buf, size_t size, bool first, int64_t value, uint64_t count) {
    return std::snprintf(buf, size, "%s[%lld,%llu]", first ? "" : ",",
                         static_cast<long long>(value), static_cast<unsigned long long>(count));
  };
  char buf[48];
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
  return hex(digest, length);
}

std::string writeSealed(Document v) {
  // The text with its digest as a last member: the same text as writing the
  // object with that member, without writing it twice.
  std::string text = write(v);
  const std::string digest = sha256Hex(text);
  if (v.empty()) {
    v[std::string(kDigestKey)] = digest;
    return write(v);
  }
  text.resize(text.size() - 3);  // "\n}\n"
  text += ",\n  " + Document(std::string(kDigestKey)).dump() + ": \"" + digest + "\"\n}\n";
  return text;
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
