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
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sim::json {

using Document = nlohmann::ordered_json;

// A whole number as a document value: a plain JSON number within 64 bits,
// the exact binary form beyond.
Document integer(__int128 v);
// The whole number a value holds, or nullopt (not a whole number).
std::optional<__int128> toInteger(const Document& v);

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

}  // namespace sim::json
