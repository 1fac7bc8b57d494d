#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "session.h"

namespace session {

namespace {

constexpr std::chrono::milliseconds kSyncPause{500};

std::string reason(const std::string& path, int err) { return path + ": " + std::strerror(err); }

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates `dir` and its missing parents (mode 0700: a player's state is
// their own).
bool makeDirectories(const std::string& dir, std::string& error) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    error = dir + ": not a directory";
    return false;
  }
  const std::string parent = directoryOf(dir);
  if (parent != dir && !makeDirectories(parent, error)) return false;
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = reason(dir, errno);
    return false;
  }
  return true;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void syncDirectory(const std::string& dir) {
  const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return;
  ::fsync(d);
  ::close(d);
}

// A new file beside `path` holding `content`, synced when `sync`; returns its
// descriptor (open for appending) and name, or -1 with `error` set.
int writeTemporary(const std::string& path, std::string_view content, bool sync, mode_t mode,
                   std::string& name, std::string& error) {
  if (!makeDirectories(directoryOf(path), error)) return -1;
  std::vector<char> templ(path.begin(), path.end());
  const std::string_view suffix = ".tmp-XXXXXX";
  templ.insert(templ.end(), suffix.begin(), suffix.end());
  templ.push_back('\0');
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC | O_APPEND);
  if (fd < 0) {
    error = reason(path, errno);
    return -1;
  }
  name = templ.data();
  if (::fchmod(fd, mode) != 0 || !writeAll(fd, content) || (sync && ::fdatasync(fd) != 0)) {
    error = reason(path, errno);
    ::close(fd);
    ::unlink(name.c_str());
    return -1;
  }
  return fd;
}

}  // namespace

std::string journalPath() {
  std::string base;
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : ".") + "/.local/state";
  }
  return base + "/quibelo/last-session.quibelo";
}

bool readFile(const std::string& path, std::string& out, std::string& error, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = reason(path, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = reason(path, errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = path + ": is a directory, not a session file";
    ::close(fd);
    return false;
  }
  std::string text;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = reason(path, errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > limit) {
      error = path + ": too large for a session file";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  out = std::move(text);
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error) {
  std::string temp;
  const int fd = writeTemporary(path, content, true, 0644, temp, error);
  if (fd < 0) return false;
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = reason(path, errno);
    ::unlink(temp.c_str());
    return false;
  }
  syncDirectory(directoryOf(path));
  return true;
}

// -------------------------------------------------------------------- Journal

Journal::Journal(std::string path) : path_(std::move(path)) {}

Journal::~Journal() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (syncer_.joinable()) syncer_.join();
  closeFd();
}

void Journal::closeFd() {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  if (dirty_) ::fdatasync(fd_);
  ::close(fd_);
  fd_ = -1;
  dirty_ = false;
}

bool Journal::replace(std::string_view content, std::string& error) {
  // Written and renamed here, synced by the journal's thread: after the
  // rename a killed window finds the new journal, and the player does not
  // wait for the disk.
  std::string temp;
  const int fd = writeTemporary(path_, content, false, 0600, temp, error);
  if (fd < 0) return false;
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    error = reason(path_, errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    dirty_ = true;
    dirDirty_ = true;
    if (!syncer_.joinable()) syncer_ = std::thread([this] { syncLoop(); });
  }
  wake_.notify_one();
  return true;
}

bool Journal::append(std::string_view lines, std::string& error) {
  if (fd_ < 0) {
    error = path_ + ": the journal is not open";
    return false;
  }
  if (!writeAll(fd_, lines)) {
    error = reason(path_, errno);
    return false;
  }
  wakeSync();
  return true;
}

void Journal::wakeSync() {
  {
    std::lock_guard lock(mutex_);
    if (dirty_) return;  // the thread has not yet synced the last write: it will take this one too
    dirty_ = true;
  }
  wake_.notify_one();
}

void Journal::syncLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || dirty_; });
    if (stop_) return;
    // The descriptor may be replaced meanwhile: the thread syncs its own copy.
    const int fd = ::dup(fd_);
    const bool dir = dirDirty_;
    dirty_ = dirDirty_ = false;
    lock.unlock();
    if (fd >= 0) {
      ::fdatasync(fd);
      ::close(fd);
    }
    if (dir) syncDirectory(directoryOf(path_));
    lock.lock();
    // The writes of the next moment are synced together: a player enters a
    // few numbers a second, a draw or a backtest thousands, and neither
    // should pay a sync each.
    wake_.wait_for(lock, kSyncPause, [this] { return stop_; });
  }
}

void Journal::finish() {
  if (fd_ < 0) return;
  std::string line(kEndMark);
  line += '\n';
  writeAll(fd_, line);
  closeFd();
}

std::optional<Journal::Found> Journal::read(const std::string& path) {
  Found f;
  std::string error;
  if (!readFile(path, f.text, error)) return std::nullopt;
  // Ended normally when the last complete line is the end mark.
  std::string_view t = f.text;
  t = t.substr(0, t.rfind('\n') == std::string_view::npos ? 0 : t.rfind('\n'));
  const size_t nl = t.rfind('\n');
  const std::string_view last = nl == std::string_view::npos ? t : t.substr(nl + 1);
  f.endedNormally = last == kEndMark;
  return f;
}

}  // namespace session
