#pragma once
// Where the table keeps sessions: the journal of the session in play, the
// previous sessions that new ones replaced, journals put aside because they
// could not be read back, and the player's own files. The window keeps them
// on disk (FileShelf); the web page keeps them in the browser's storage. The
// table decides what happens to them; a shelf only stores.
//
// Every operation that can fail returns false (or an empty name) with
// `error` set to one readable line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// A session the shelf keeps besides the journal.
struct Kept {
  std::string id;    // how the shelf names it (a path, a storage key)
  int64_t when = 0;  // when it was last played, seconds since 1970 (UTC)
  std::string text;  // its journal
};

// What the journal said when the table started.
struct JournalFound {
  std::string text;
  bool endedNormally = false;
};

// How a long read tells its progress: bytes done and in all. Returning false
// stops the read (the player cancelled).
using Progress = std::function<bool(size_t done, size_t total)>;

class Shelf {
 public:
  virtual ~Shelf() = default;

  // ---- the journal
  // Whether a journal is kept at all.
  virtual bool keepsJournal() const = 0;
  // Why no journal is kept though one was wanted (its lock could not be
  // taken): one readable line; empty when there is nothing to tell.
  virtual std::string journalTrouble() const { return {}; }
  // What the journal holds, as the last run left it: nothing when there is
  // no journal; false with `error` when it is there but cannot be read at
  // all (not a file, too large).
  virtual bool readJournal(std::optional<JournalFound>& found, std::string& error) = 0;
  // Whether this run has written its journal yet.
  virtual bool journalOpen() const = 0;
  // The journal becomes `whole`, atomically, and stays open for appending.
  virtual bool rewriteJournal(std::string_view whole, std::string& error) = 0;
  virtual bool appendJournal(std::string_view lines, std::string& error) = 0;
  // The session ended normally: the journal says so and is closed.
  virtual void finishJournal() = 0;
  // The journal's session joins the previous sessions, as the newest; the
  // oldest beyond five go, never the one just kept. Nothing happens when it
  // holds no session. False with `error` when it is there but could not be
  // kept: the journal is then as it was.
  virtual bool keepJournal(std::string& error) = 0;
  // The journal, unreadable, is moved where nothing overwrites it; returns
  // where, or "" with `error`.
  virtual std::string putJournalAside(std::string& error) = 0;
  // A name for the journal in messages.
  virtual std::string journalName() const = 0;

  // ---- previous sessions, newest first
  virtual std::vector<Kept> previous() = 0;
  // A kept session resumed: it is the journal's now.
  virtual void dropPrevious(const std::string& id) = 0;

  // ---- the player's files
  // False with `error` ("NAME: reason") when it cannot be read.
  virtual bool readFile(const std::string& name, std::string& out, std::string& error,
                        const Progress& progress) = 0;
  // Written whole or not at all.
  virtual bool writeFile(const std::string& name, std::string_view content, std::string& error) = 0;
  // Whether writeFile() only takes a file in, which the front end writes
  // after the command has handed it over (a page writes the player's files
  // itself): a session file counts as saved once the front end says it is.
  virtual bool writesLater() const { return false; }
  // The name a title or a message shows for a file: its last part.
  virtual std::string displayName(const std::string& name) const = 0;
};

}  // namespace table
