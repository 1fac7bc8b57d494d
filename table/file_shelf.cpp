/*
 * Keeps the session in play, the sessions before it and the player's files on disk, by passing
 * calls on to the session functions and to one owned Journal. Whether journal_ is set steers
 * nearly every journal method: a null one means that no journal is kept, and reading or keeping it
 * then succeeds with nothing done. The constructors and inFolder() settle that once, and trouble_
 * holds the reason when a claim failed.
 */
#include "file_shelf.h"

#include <sys/stat.h>

#include "journal.h"

namespace table {

namespace {

// "a/b.txt" gives "a"; a bare "b.txt" gives ".", the current folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// How large a journal may be before it is taken for something else: a whole
// session of many sheets is a few megabytes.
constexpr size_t kLargestJournal = size_t{256} << 20;

}  // namespace

FileShelf::FileShelf() = default;

FileShelf::FileShelf(const std::string& journalPath) {
  if (journalPath.empty()) return;
  journal_ = std::make_unique<session::Journal>(journalPath);
  // A journal written without its lock may be written by another window
  // too, each over the other's game: without the lock there is none.
  std::string why;
  switch (journal_->claim(why)) {
    case session::Journal::Claim::kOurs:
      return;
    case session::Journal::Claim::kTaken:
      trouble_ = journalPath + ": in use by another window";
      break;
    case session::Journal::Claim::kFailed:
      trouble_ = why;
      break;
  }
  // Dropping the Journal makes the other methods act as on a shelf without one; trouble_ stays for
  // journalTrouble().
  journal_.reset();
}

std::unique_ptr<FileShelf> FileShelf::inFolder(const std::string& dir) {
  auto shelf = std::make_unique<FileShelf>();
  shelf->journal_ = session::claimJournal(dir, shelf->trouble_);
  // trouble_ went in as the error text of the claim, so it is emptied once a journal is held: it
  // must speak only when none is kept.
  if (shelf->journal_) shelf->trouble_.clear();
  return shelf;
}

// Defined here because the header only declares Journal, and unique_ptr needs the whole type to
// delete it.
FileShelf::~FileShelf() = default;

const std::string& FileShelf::journalPath() const {
  // The result is a reference, so the empty name must outlive the call.
  static const std::string none;
  return journal_ ? journal_->path() : none;
}

bool FileShelf::readJournal(std::optional<JournalFound>& found, std::string& error) {
  found.reset();
  if (!journal_ || !session::exists(journal_->path())) return true;
  std::string text;
  // Read first for its error text and the size limit; the text itself is dropped, and
  // Journal::read() then supplies what is returned.
  if (!session::readFile(journal_->path(), text, error, kLargestJournal)) return false;
  const std::optional<session::Journal::Found> f = session::Journal::read(journal_->path());
  if (!f) {
    error = journal_->path() + ": cannot be read";
    return false;
  }
  found = JournalFound{f->text, f->endedNormally};
  return true;
}

bool FileShelf::journalOpen() const { return journal_ && journal_->isOpen(); }

bool FileShelf::rewriteJournal(std::string_view whole, std::string& error) {
  return journal_ && journal_->replace(whole, error);
}

bool FileShelf::appendJournal(std::string_view lines, std::string& error) {
  return journal_ && journal_->append(lines, error);
}

void FileShelf::finishJournal() {
  if (journal_) journal_->finish();
}

bool FileShelf::keepJournal(std::string& error) {
  if (!journal_) return true;
  // An empty error is the only sign of success here, so text left by the caller must go first.
  error.clear();
  session::keepPrevious(journal_->path(), error);
  return error.empty();
}

std::string FileShelf::putJournalAside(std::string& error) {
  return journal_ ? session::putAside(journal_->path(), error) : std::string();
}

std::string FileShelf::journalName() const { return journal_ ? journal_->path() : std::string(); }

std::vector<Kept> FileShelf::previous() {
  std::vector<Kept> out;
  if (!journal_) return out;
  for (const std::string& path : session::previousSessions(folderOf(journal_->path()))) {
    Kept k;
    k.id = path;
    struct stat st {};
    // A file that stat() or the read fails on is still listed; its time then stays 0.
    if (::stat(path.c_str(), &st) == 0) k.when = static_cast<int64_t>(st.st_mtime);
    std::string ignored;
    session::readFile(path, k.text, ignored, kLargestJournal);
    out.push_back(std::move(k));
  }
  return out;
}

void FileShelf::dropPrevious(const std::string& id) { session::dropKept(id); }

bool FileShelf::readFile(const std::string& name, std::string& out, std::string& error,
                         const Progress& progress) {
  return session::readFile(name, out, error, size_t{256} << 20, progress);
}

bool FileShelf::writeFile(const std::string& name, std::string_view content, std::string& error) {
  return session::writeFileAtomically(name, content, error);
}

std::string FileShelf::displayName(const std::string& name) const {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace table
