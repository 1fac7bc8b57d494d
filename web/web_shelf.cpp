/*
 * Keeps the journal and the previous sessions in memory and pairs a change with an operation in
 * one queue, which the page must carry out in order. The journal's methods first look at broken_:
 * once it holds a reason, they change nothing, queue nothing and report that reason. A journal
 * leaves through keepJournal, which makes it the newest previous session, or through
 * putJournalAside; both close it.
 */
#include "web_shelf.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "journal.h"
#include "session.h"

namespace web {

// Sorted at each hand-over, so the page may restore sessions in any order. keepJournal relies on
// the result: it reads the newest order from the front and drops from the back.
void WebShelf::restoreKept(std::string id, int64_t when, std::string text) {
  kept_.push_back({std::move(id), when, std::move(text)});
  // Newest first by the order each records, whatever the clock said when it
  // was kept; among those that record none (kept by an older edition), by
  // time, then by id (made from the time in milliseconds).
  std::sort(kept_.begin(), kept_.end(), [](const table::Kept& a, const table::Kept& b) {
    const uint64_t oa = session::keptOrder(a.text), ob = session::keptOrder(b.text);
    if (oa != ob) return oa > ob;
    return a.when != b.when ? a.when > b.when : a.id > b.id;
  });
}

// The queue is left empty, so an operation is handed out once.
std::vector<StorageOp> WebShelf::takeOperations() { return std::exchange(ops_, {}); }

bool WebShelf::readJournal(std::optional<table::JournalFound>& found, std::string& error) {
  found.reset();
  if (!broken_.empty()) {
    error = broken_;
    return false;
  }
  // No journal is not an error: the answer is true with nothing found.
  if (!journal_ || journal_->empty()) return true;
  const std::string end = std::string(session::kEndMark) + "\n";
  // The flag says whether the text closes with the end mark line that finishJournal adds.
  found = table::JournalFound{*journal_, journal_->ends_with(end)};
  return true;
}

bool WebShelf::rewriteJournal(std::string_view whole, std::string& error) {
  if (!broken_.empty()) {
    error = broken_;
    return false;
  }
  journal_ = std::string(whole);
  open_ = true;
  ops_.push_back({StorageOp::Kind::kRewrite, {}, 0, std::string(whole)});
  return true;
}

bool WebShelf::appendJournal(std::string_view lines, std::string& error) {
  if (!broken_.empty()) {
    error = broken_;
    return false;
  }
  // Added in place: a copy of the whole journal at every number would grow
  // with the session.
  if (!journal_) journal_.emplace();
  journal_->append(lines);
  ops_.push_back({StorageOp::Kind::kAppend, {}, 0, std::string(lines)});
  return true;
}

void WebShelf::finishJournal() {
  std::string ignored;
  // There is no way to report a failure from here, so the reason is dropped; the journal counts as
  // closed either way.
  appendJournal(std::string(session::kEndMark) + "\n", ignored);
  open_ = false;
}

std::string WebShelf::freshId(const std::string& prefix) const {
  // The time in milliseconds, of a fixed width: later ids sort after earlier ones.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::string digits = std::to_string(ms);
  // Today's 13 digits get two zeros in front, making 15.
  digits.insert(0, digits.size() < 15 ? 15 - digits.size() : 0, '0');
  const std::string base = prefix + digits;
  std::string id = base;
  // Two ids made in the same millisecond would clash: the second gets "-2", the next "-3", until
  // neither list holds it.
  for (int n = 2;; ++n) {
    const bool taken = std::any_of(kept_.begin(), kept_.end(), [&](const table::Kept& k) { return k.id == id; }) ||
                       std::find(aside_.begin(), aside_.end(), id) != aside_.end();
    if (!taken) return id;
    id = base + "-" + std::to_string(n);
  }
}

bool WebShelf::keepJournal(std::string& error) {
  if (!broken_.empty()) {
    error = broken_;
    return false;
  }
  if (!journal_ || !session::holdsSession(*journal_)) {
    journal_.reset();
    open_ = false;
    return true;
  }
  const int64_t when = static_cast<int64_t>(std::time(nullptr));
  // Read before the new session goes in; markKept gets it to place this session after the newest
  // one, or 0 when there is none.
  const uint64_t newest = kept_.empty() ? 0 : session::keptOrder(kept_.front().text);
  table::Kept k{freshId("previous-"), when, session::markKept(std::move(*journal_), newest)};
  journal_.reset();
  open_ = false;
  // Queued while k still holds its text, since the next line moves it away.
  ops_.push_back({StorageOp::Kind::kKeep, k.id, k.when, k.text});
  kept_.insert(kept_.begin(), std::move(k));
  // The oldest go first, and their drops follow the keep in the queue.
  while (kept_.size() > session::kKeptSessions) {
    ops_.push_back({StorageOp::Kind::kDrop, kept_.back().id, 0, {}});
    kept_.pop_back();
  }
  return true;
}

std::string WebShelf::putJournalAside(std::string& error) {
  if (!broken_.empty()) {
    error = broken_;
    return {};
  }
  const std::string id = freshId("unreadable-");
  // Without a journal an empty text is put aside, and an id is still returned; an empty id means
  // failure.
  ops_.push_back({StorageOp::Kind::kAside, id, static_cast<int64_t>(std::time(nullptr)), journal_.value_or("")});
  aside_.push_back(id);
  journal_.reset();
  open_ = false;
  return id;
}

void WebShelf::dropPrevious(const std::string& id) {
  const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const table::Kept& k) { return k.id == id; });
  // An unknown id changes nothing and queues nothing.
  if (it == kept_.end()) return;
  kept_.erase(it);
  ops_.push_back({StorageOp::Kind::kDrop, id, 0, {}});
}

// The page reads the player's files itself and hands them over in pieces.
bool WebShelf::readFile(const std::string& name, std::string&, std::string& error, const table::Progress&) {
  error = displayName(name) + ": the page reads files itself";
  return false;
}

bool WebShelf::writeFile(const std::string& name, std::string_view content, std::string&) {
  // True means queued, not saved: the page reports the outcome later.
  ops_.push_back({StorageOp::Kind::kFile, name, 0, std::string(content)});
  return true;
}

std::string WebShelf::displayName(const std::string& name) const {
  // Either separator counts, so "C:\games\a.txt" and "games/a.txt" both show as "a.txt".
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace web
