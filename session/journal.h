#pragma once
// The session journal and the session files, without a toolkit.
//
// The journal is the current session written as it happens: every player
// action is appended with one write(2) as soon as it is shown, so a killed
// window (even by SIGKILL) loses nothing the player saw. Getting the data
// onto the disk (fdatasync) is left to a thread of the journal's own, so the
// player never waits for the disk; it syncs at most every 500 ms, so a power
// cut loses at most the actions of the last half second. When the session
// changes other than at its end (an undo, a correction, an opened file) the
// journal is written anew and put in place by a rename, so it is never seen
// half written.
//
// One window writes one journal: a window holds an OS lock (flock) on its
// journal's lock file for as long as it runs, and a second window started on
// the same state folder takes a journal of its own. The system drops the lock
// when the process ends, however it ends. A session that a new one replaces
// is kept among the previous sessions of the folder; a journal that cannot
// be read back is put aside under a name of its own, never overwritten.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <memory>

namespace session {

// $XDG_STATE_HOME/quibelo, or ~/.local/state/quibelo when the variable is
// unset or not an absolute path: the journals and the kept sessions.
std::string stateDirectory();
// The first window's journal: stateDirectory()/last-session.quibelo.
std::string journalPath();

// How many previous sessions a state folder keeps (the newest ones).
inline constexpr size_t kKeptSessions = 5;

// Whether `text` holds anything of a session: a line that is no comment.
bool holdsSession(std::string_view text);

// Moves the journal at `path`, when it holds a session, among the previous
// sessions of its folder ("previous-<UTC time>.quibelo") as the newest: the
// file records its order after its header ("# previous session N", one more
// than the newest before it), so that the order holds whatever the clock
// said. The oldest beyond kKeptSessions are removed, never the one just
// kept. Returns the kept file, or "" when there was nothing to keep or it
// could not be read or moved (then `error` is set, and the journal is where
// it was).
std::string keepPrevious(const std::string& path, std::string& error);
// The order a kept session records ("# previous session N" after its
// header); 0 for one that records none (kept by an older version), which
// is older than any that does.
uint64_t keptOrder(std::string_view text);
// `text` recording the order that follows `newest`, the highest order among
// the sessions kept beside it: how every shelf orders its previous sessions
// by what they record rather than by a clock that may have been wrong.
std::string markKept(std::string text, uint64_t newest);
// The previous sessions kept in `dir`, newest first, by the order they
// record.
std::vector<std::string> previousSessions(const std::string& dir);
// Removes a kept session (it became the journal of the session resumed).
void dropKept(const std::string& path);
// Moves a journal that cannot be read back out of the way, to
// "unreadable-<UTC time>.quibelo" beside it, which nothing overwrites.
// Returns that name, or "" with `error` set; only a file is moved, never a
// directory, a pipe or a device in the journal's place.
std::string putAside(const std::string& path, std::string& error);
// What can be read of a journal that does not load as a whole: a leading
// byte-order mark dropped, and the lines from the first bad one on left out.
std::string readablePart(std::string_view text);

// The whole file at `path`. False with `error` set ("PATH: reason") when it
// cannot be read: missing, unreadable, larger than `limit`, or no regular
// file (a directory, a named pipe, a device), which is refused at once,
// without waiting for a pipe's writer.
// `progress`, when given, is told the bytes read so far and the file's size
// after every step of reading; when it returns false the reading stops
// there (false, `error` empty).
using Progress = std::function<bool(size_t done, size_t total)>;
bool readFile(const std::string& path, std::string& out, std::string& error,
              size_t limit = size_t{256} << 20, const Progress& progress = {});
// Whether anything is at `path`.
bool exists(const std::string& path);

// Writes `content` to `path` so that the file is either the old one or the
// new one whatever happens meanwhile: a temporary file beside it, written
// and synced, then renamed over it.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error);

class Journal {
 public:
  explicit Journal(std::string path);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  const std::string& path() const { return path_; }

  // Takes the journal for this process alone: an exclusive OS lock on
  // PATH.lock, held until the journal is destroyed or the process ends.
  // kTaken when another window holds it; kFailed (with `error`) when the
  // lock file cannot be made or opened, as in a read-only folder, or left
  // by another user, or when something else stands in its place. Only a
  // journal claimed is ever written.
  enum class Claim { kOurs, kTaken, kFailed };
  Claim claim(std::string& error);
  bool claimed() const { return lockFd_ >= 0; }
  // Open for appending: the session of this run has been written to it.
  bool isOpen() const { return fd_ >= 0; }

  // The journal becomes `content` (the whole session), atomically, and
  // stays open for appending.
  bool replace(std::string_view content, std::string& error);
  // Adds whole lines.
  bool append(std::string_view lines, std::string& error);
  // The session ended normally: the end mark is added and the data synced
  // before returning. The journal is closed.
  void finish();
  // finish() was called: nothing more is written to it.
  bool finished() const { return finished_; }

  // What a journal file says about its session.
  struct Found {
    std::string text;
    bool endedNormally = false;
  };
  // The journal at `path`, if there is one.
  static std::optional<Found> read(const std::string& path);

 private:
  void syncLoop();
  void wakeSync();
  void closeFd();

  std::string path_;
  int fd_ = -1;
  int lockFd_ = -1;
  bool finished_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool dirty_ = false;     // data written since the last sync
  bool dirDirty_ = false;  // a rename since the last sync of the directory
  bool stop_ = false;
  std::thread syncer_;
};

// The journal of a new window in `dir`, claimed: last-session.quibelo, or,
// while other windows hold that one, the first of last-session-2.quibelo,
// last-session-3.quibelo... that none holds. The unfinished journals of
// other numbers that no window holds any more are kept as previous
// sessions (the journal of a second window ended or killed), so that no
// window's game is forgotten. A journal whose lock cannot be made is passed
// by like a held one; when no lock can be made at all, returns null with
// `error` set: the window keeps no journal, and says so.
std::unique_ptr<Journal> claimJournal(const std::string& dir, std::string& error);

}  // namespace session
