#pragma once
// The document builder behind json.cpp's reader, shared by the reading of a
// text in memory (json.cpp) and of a sealed stream (seal.cpp, which alone
// needs the digest and so OpenSSL).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json.h"

namespace sim::json::detail {

// A 128-bit whole number as the binary value that holds it.
Document bigInteger(__int128 v);
// A whole number's text ("-" and digits) as a 128-bit integer; nullopt
// beyond 128 bits or when the text is not whole.
std::optional<__int128> wholeNumber(std::string_view s);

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
    if (open_.back()->contains(k)) return fail("the member " + script::quoted(k) + " given twice");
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

}  // namespace sim::json::detail
