#pragma once
// The JSON that quibelo-sim writes and merge reads back, on nlohmann-json's
// ordered documents (members keep the order they were added in).
//
// Two things the library does not do by itself:
// - whole numbers of any size up to 128 bits: the sums of a run may pass 64
//   bits. nlohmann-json reads a number beyond 64 bits as a double and loses
//   its digits, so the reader here takes it exactly from its text and keeps
//   it as a 16-byte binary value (which no JSON text can otherwise produce);
//   `integer()` and `toInteger()` hide that.
// - one canonical layout, so that equal values give equal bytes: objects one
//   member per line, indented by two; arrays on one line.
//
// A result carries a SHA-256 digest of its own content as its last member,
// so that a file changed after quibelo-sim wrote it (by hand, by a disk, by a
// transfer cut short) is told from a genuine one.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "script.h"

namespace sim::json {

using Document = nlohmann::ordered_json;

// A whole number as a document value: a plain JSON number within 64 bits,
// the exact binary form beyond.
Document integer(__int128 v);
// The whole number a value holds, or nullopt (not a whole number).
std::optional<__int128> toInteger(const Document& v);

// A list of (value, count) pairs as a document value that the writer puts
// out as its text, "[[v,c],...]", kept as that text rather than as a
// document per pair (which costs ten times more).
Document pairList(const std::vector<std::pair<int64_t, uint64_t>>& pairs);

// The canonical text, with a final line end.
std::string write(const Document& v);

// Parses a whole text: numbers must fit 128 bits, a member may not be given
// twice, nesting is at most 16 deep. On an error returns nullopt with
// `error` set ("line L, column C: ...").
std::optional<Document> parse(std::string_view text, std::string& error);

// The member that holds the digest.
inline constexpr std::string_view kDigestKey = "sha256";

// SHA-256 of `text`, 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view text);

// The canonical text of the object `v` with its digest added as the last
// member: SHA-256 of the canonical text of `v` without it.
std::string writeSealed(Document v);

enum class Seal : uint8_t { kIntact, kMissing, kBroken };
// Checks the digest of an object written by writeSealed() and takes the
// member off, so that `v` is again what was sealed.
Seal unseal(Document& v);

// A sealed text read in pieces, in memory proportional to its size and
// never past a bound on its bytes.
//
// The seal is checked over the bytes themselves: a sealed text ends with
// its digest member, and the digest is that of the text before it, closed as
// the canonical text closes ("\n}\n"). So what was read is what was sealed,
// without writing it again, and trailing blanks aside nothing may differ.
//
// The lists of (value, count) pairs that make up most of a result, the
// members `plans[i].KEY` for KEY in `pairKeys`, are kept as 16-byte pairs
// rather than as documents (which cost ten times their text); the document
// holds an empty array in their place. Everything else must stay small: a
// document of more than a few thousand values is refused.
struct PairList {
  std::vector<std::pair<int64_t, uint64_t>> pairs;
  bool malformed = false;  // an entry that is no [whole number, count] within 64 bits
};

struct Streamed {
  Document doc;  // without its digest member
  std::map<std::pair<size_t, std::string>, PairList> lists;  // by (plan index, key)
};

struct StreamRules {
  std::vector<std::string> pairKeys;
  // Bytes allowed until `bound` says otherwise.
  uint64_t headBytes = 65536;
  // Called each time a member of the top object is complete, with the
  // document so far: may set `limit` (the most bytes the whole text may
  // have) or return false with `error` set, to stop the reading there.
  std::function<bool(const Document& top, uint64_t& limit, std::string& error)> bound;
};

enum class StreamError : uint8_t { kNone, kUnreadable, kTooLarge, kNotJson, kRefused };

// Reads and checks a sealed object from `source`. On an error returns
// nullopt with `why` and `error` set; kTooLarge once the bytes pass the
// limit, with nothing more read.
std::optional<Streamed> readSealedStream(script::Source& source, const StreamRules& rules,
                                         Seal& seal, StreamError& why, std::string& error);

}  // namespace sim::json
