#pragma once
// The session journal and the session files, without a toolkit.
//
// The journal is the current session written as it happens: every player
// action is appended with one write(2) as soon as it is shown, so a killed
// window (even by SIGKILL) loses nothing the player saw. Getting the data
// onto the disk (fdatasync) is left to a thread of the journal's own, so the
// player never waits for the disk; it syncs at most every 50 ms, so a power
// cut loses at most the actions of the last moment. When the session changes other than at its end (an undo, a
// correction, an opened file) the journal is written anew and put in place
// by a rename, so it is never seen half written.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace session {

// $XDG_STATE_HOME/quibelo/last-session.quibelo, or under ~/.local/state
// when the variable is unset or not an absolute path.
std::string journalPath();

// The whole file at `path`. False with `error` set ("PATH: reason") when it
// cannot be read: missing, unreadable, a directory, larger than `limit`.
bool readFile(const std::string& path, std::string& out, std::string& error,
              size_t limit = size_t{256} << 20);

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
  std::mutex mutex_;
  std::condition_variable wake_;
  bool dirty_ = false;     // data written since the last sync
  bool dirDirty_ = false;  // a rename since the last sync of the directory
  bool stop_ = false;
  std::thread syncer_;
};

}  // namespace session
