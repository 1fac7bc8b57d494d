#include "journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
#include <algorithm>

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

std::string stateDirectory() {
  std::string base;
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : ".") + "/.local/state";
  }
  return base + "/quibelo";
}

std::string journalPath() { return stateDirectory() + "/last-session.quibelo"; }

bool holdsSession(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    for (size_t i = start; i < end; ++i) {
      const char c = text[i];
      if (c == '#') break;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') return true;
    }
    start = end + 1;
  }
  return false;
}

namespace {

constexpr std::string_view kPreviousPrefix = "previous-";
constexpr std::string_view kAsidePrefix = "unreadable-";
constexpr std::string_view kSuffix = ".quibelo";

// "PREFIX20261215T113002.123456789Z.quibelo" beside `path`: the names sort as
// their times do. A name already taken is never replaced (link(2) refuses
// it); the next nanosecond is tried instead.
std::string moveStamped(const std::string& path, std::string_view prefix, std::string& error) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    tm utc{};
    const time_t secs = now.tv_sec;
    gmtime_r(&secs, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02d.%09ldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<long>(now.tv_nsec));
    const std::string name = directoryOf(path) + "/" + std::string(prefix) + stamp + std::string(kSuffix);
    if (::link(path.c_str(), name.c_str()) == 0) {
      ::unlink(path.c_str());
      syncDirectory(directoryOf(path));
      return name;
    }
    if (errno != EEXIST) {
      error = reason(path, errno);
      return {};
    }
    if (++now.tv_nsec >= 1000000000L) {
      now.tv_nsec = 0;
      ++now.tv_sec;
    }
  }
  error = path + ": no free name to keep it under";
  return {};
}

// The files of `dir` named PREFIX...quibelo, newest first.
std::vector<std::string> stamped(const std::string& dir, std::string_view prefix) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() > prefix.size() + kSuffix.size() && n.substr(0, prefix.size()) == prefix &&
        n.substr(n.size() - kSuffix.size()) == kSuffix)
      names.emplace_back(n);
  }
  ::closedir(d);
  std::sort(names.rbegin(), names.rend());
  for (std::string& n : names) n = dir + "/" + n;
  return names;
}

}  // namespace

std::string keepPrevious(const std::string& path, std::string& error) {
  std::string text, ignored;
  if (!readFile(path, text, ignored) || !holdsSession(text)) return {};
  const std::string kept = moveStamped(path, kPreviousPrefix, error);
  if (kept.empty()) return {};
  const std::vector<std::string> all = previousSessions(directoryOf(path));
  for (size_t i = kKeptSessions; i < all.size(); ++i) ::unlink(all[i].c_str());
  return kept;
}

std::vector<std::string> previousSessions(const std::string& dir) {
  return stamped(dir, kPreviousPrefix);
}

void dropKept(const std::string& path) { ::unlink(path.c_str()); }

std::string putAside(const std::string& path, std::string& error) {
  return moveStamped(path, kAsidePrefix, error);
}

std::string readablePart(std::string_view text) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  for (;;) {
    Session s;
    std::string error;
    if (s.load(text, Session::Source::kJournal, error)) return std::string(text);
    // "line L: ...": everything before line L.
    constexpr std::string_view prefix = "line ";
    if (!error.starts_with(prefix)) return {};
    const unsigned long line = std::strtoul(error.c_str() + prefix.size(), nullptr, 10);
    if (line <= 1) return {};
    size_t cut = 0;
    for (unsigned long l = 1; l < line; ++l) {
      const size_t nl = text.find('\n', cut);
      if (nl == std::string_view::npos) return {};
      cut = nl + 1;
    }
    if (cut >= text.size()) return {};
    text = text.substr(0, cut);
  }
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool readFile(const std::string& path, std::string& out, std::string& error, size_t limit,
              const Progress& progress) {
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
  if (st.st_size > 0 && static_cast<size_t>(st.st_size) <= limit) text.reserve(static_cast<size_t>(st.st_size));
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
    if (progress && !progress(text.size(), std::max(text.size(), static_cast<size_t>(st.st_size)))) {
      error.clear();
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

Journal::Claim Journal::claim(std::string& error) {
  if (lockFd_ >= 0) return Claim::kOurs;
  if (!makeDirectories(directoryOf(path_), error)) return Claim::kFailed;
  const std::string lockPath = path_ + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = reason(lockPath, errno);
    return Claim::kFailed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Claim::kTaken;
    error = reason(lockPath, err);
    return Claim::kFailed;
  }
  lockFd_ = fd;
  return Claim::kOurs;
}

std::unique_ptr<Journal> claimJournal(const std::string& dir, std::string& error) {
  auto slot = [&dir](int n) {
    return dir + (n == 1 ? std::string("/last-session") : "/last-session-" + std::to_string(n)) +
           std::string(kSuffix);
  };
  std::unique_ptr<Journal> mine;
  int n = 1;
  for (;; ++n) {
    auto j = std::make_unique<Journal>(slot(n));
    const Journal::Claim c = j->claim(error);
    if (c == Journal::Claim::kOurs) {
      mine = std::move(j);
      break;
    }
    if (c == Journal::Claim::kFailed) return std::make_unique<Journal>(slot(1));
  }
  // The journals of higher numbers belong to windows that are gone when no
  // one holds them: their sessions join the previous ones.
  for (int k = 2;; ++k) {
    if (k == n) continue;
    struct stat st {};
    if (::stat(slot(k).c_str(), &st) != 0 && ::stat((slot(k) + ".lock").c_str(), &st) != 0) break;
    Journal other(slot(k));
    std::string ignored;
    if (other.claim(ignored) == Journal::Claim::kOurs) keepPrevious(slot(k), ignored);
  }
  return mine;
}

Journal::~Journal() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (syncer_.joinable()) syncer_.join();
  closeFd();
  if (lockFd_ >= 0) ::close(lockFd_);  // the lock goes with it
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
  finished_ = true;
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
