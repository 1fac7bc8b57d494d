// The digest that seals a result, and the reading of a sealed result in
// pieces: the part of the JSON that needs OpenSSL's SHA-256.
#include <openssl/evp.h>

#include <cstring>
#include <istream>
#include <streambuf>

#include "json.h"
#include "json_builder.h"

namespace sim::json {

namespace {

std::string hex(const unsigned char* bytes, unsigned length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xF];
  }
  return text;
}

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
  uint64_t nulAt = 0;  // the place of a NUL byte (from 1), 0: none
  // The place (from 1) where a string ran past kLongestString bytes, 0:
  // none. A result's strings are its keys and its digest: a longer one is
  // no result, and is stopped before the reader gathers it in memory.
  uint64_t longStringAt = 0;
  static constexpr uint64_t kLongestString = 1024;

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
    if (tooLarge || unreadable || nulAt || longStringAt) return traits_type::eof();
    const ptrdiff_t n = source_.read(buffer_, sizeof buffer_);
    if (n < 0) {
      unreadable = true;
      return traits_type::eof();
    }
    if (n == 0) return traits_type::eof();
    // A NUL byte ends the text: no JSON holds one, and the reader would
    // take it for the end of its input.
    if (const void* nul = std::memchr(buffer_, '\0', static_cast<size_t>(n))) {
      nulAt = read_ + static_cast<uint64_t>(static_cast<const char*>(nul) - buffer_) + 1;
      return traits_type::eof();
    }
    if (const size_t cut = stringsWithin(static_cast<size_t>(n)); cut < static_cast<size_t>(n)) {
      longStringAt = read_ + cut + 1;
      return traits_type::eof();
    }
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
  // Follows the strings through the n bytes just read: where one first runs
  // past kLongestString bytes, or n.
  size_t stringsWithin(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const char c = buffer_[i];
      if (!inString_) {
        if (c == '"') inString_ = true, stringBytes_ = 0;
        continue;
      }
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        inString_ = false;
        continue;
      }
      if (++stringBytes_ > kLongestString) return i;
    }
    return n;
  }

  void update(std::string_view bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1)
      hashFailed_ = true;
  }

  script::Source& source_;
  EVP_MD_CTX* context_ = nullptr;
  bool hashFailed_ = false;
  uint64_t read_ = 0;
  bool inString_ = false, escaped_ = false;
  uint64_t stringBytes_ = 0;
  std::string held_;
  char buffer_[65536];
};

}  // namespace

using detail::Builder;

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
  } else if (buffer.nulAt) {
    why = StreamError::kNotJson;
    error = "a NUL byte at byte " + std::to_string(buffer.nulAt) + ": not a text";
  } else if (buffer.longStringAt) {
    why = StreamError::kNotJson;
    error = "a string longer than " + std::to_string(SealedBuffer::kLongestString) +
            " bytes at byte " + std::to_string(buffer.longStringAt);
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
