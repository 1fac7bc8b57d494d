#include "journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

// What a file that is not a regular one is, in a message ("is a named
// pipe"); empty for a regular file.
std::string_view notRegular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

// Opens `path` for reading when it is a regular file; -1 with `error` set
// otherwise. A named pipe would hold open(2) until a writer came, and a
// device may never end: both are refused by what they are, looked at before
// the file is opened (a device is not even opened) and again on the
// descriptor, opened without waiting, so that something put in the file's
// place meanwhile is refused as well.
int openRegular(const std::string& path, struct stat& st, std::string& error) {
  if (::stat(path.c_str(), &st) != 0) {
    error = reason(path, errno);
    return -1;
  }
  if (const std::string_view what = notRegular(st.st_mode); !what.empty()) {
    error = path + ": " + std::string(what) + ", not a session file";
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = reason(path, errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    error = reason(path, errno);
    ::close(fd);
    return -1;
  }
  if (const std::string_view what = notRegular(st.st_mode); !what.empty()) {
    error = path + ": " + std::string(what) + ", not a session file";
    ::close(fd);
    return -1;
  }
  return fd;
}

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

// Links `from` to a fresh "PREFIX20261215T113002.123456789Z.quibelo" in
// `dir` and returns that name. A name already taken is never replaced
// (link(2) refuses it); the next nanosecond is tried instead. The time in
// the name is for the player reading the folder: nothing is ordered by it,
// as a clock once set wrong would order it wrong.
std::string linkStamped(const std::string& from, const std::string& dir, std::string_view prefix,
                        std::string& error) {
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
    const std::string name = dir + "/" + std::string(prefix) + stamp + std::string(kSuffix);
    if (::link(from.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) {
      error = reason(from, errno);
      return {};
    }
    if (++now.tv_nsec >= 1000000000L) {
      now.tv_nsec = 0;
      ++now.tv_sec;
    }
  }
  error = from + ": no free name to keep it under";
  return {};
}

// The files of `dir` named PREFIX...quibelo, by name, the last first.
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

// The first bytes of a kept session, enough for its header and its order.
uint64_t keptOrderOf(const std::string& path) {
  struct stat st {};
  std::string ignored;
  const int fd = openRegular(path, st, ignored);
  if (fd < 0) return 0;
  char head[128];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n > 0 ? keptOrder(std::string_view(head, static_cast<size_t>(n))) : 0;
}

constexpr std::string_view kKeptMark = "# previous session ";

}  // namespace

uint64_t keptOrder(std::string_view text) {
  if (text.starts_with(kHeader)) text.remove_prefix(kHeader.size());
  if (!text.starts_with(kKeptMark)) return 0;
  text.remove_prefix(kKeptMark.size());
  uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    n = n * 10 + digit;
  }
  return n;
}

std::string markKept(std::string text, uint64_t newest) {
  const uint64_t order = newest == UINT64_MAX ? newest : newest + 1;
  const size_t at = text.starts_with(kHeader) ? kHeader.size() : 0;
  text.insert(at, std::string(kKeptMark) + std::to_string(order) + "\n");
  return text;
}

std::string keepPrevious(const std::string& path, std::string& error) {
  if (!exists(path)) return {};
  // A journal that is there but cannot be read is not written over by the
  // caller: it is told why.
  std::string text;
  if (!readFile(path, text, error)) return {};
  if (!holdsSession(text)) return {};
  struct stat st {};
  ::stat(path.c_str(), &st);
  const std::string dir = directoryOf(path);
  std::vector<std::string> all = previousSessions(dir);
  // The session as it was, with its order recorded after the header, and
  // the time it was last played (the journal's) kept on the file.
  text = markKept(std::move(text), all.empty() ? 0 : keptOrderOf(all.front()));
  std::string temp;
  const int fd = writeTemporary(path, text, true, 0600, temp, error);
  if (fd < 0) return {};
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(fd, times);
  ::close(fd);
  const std::string kept = linkStamped(temp, dir, kPreviousPrefix, error);
  ::unlink(temp.c_str());
  if (kept.empty()) return {};
  ::unlink(path.c_str());
  syncDirectory(dir);
  // The newest are kept; the one just kept is never among those that go,
  // whatever the others record.
  all = previousSessions(dir);
  size_t left = 0;
  for (const std::string& p : all) {
    if (p == kept) continue;
    if (++left >= kKeptSessions) ::unlink(p.c_str());
  }
  return kept;
}

std::vector<std::string> previousSessions(const std::string& dir) {
  std::vector<std::string> names = stamped(dir, kPreviousPrefix);
  std::vector<std::pair<uint64_t, std::string>> ordered;
  ordered.reserve(names.size());
  for (std::string& n : names) ordered.emplace_back(keptOrderOf(n), std::move(n));
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  names.clear();
  for (auto& entry : ordered) names.push_back(std::move(entry.second));
  return names;
}

void dropKept(const std::string& path) { ::unlink(path.c_str()); }

std::string putAside(const std::string& path, std::string& error) {
  // Only a file is put aside: one can open it later. Anything else in the
  // journal's place is left where it is.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    error = reason(path, errno);
    return {};
  }
  if (const std::string_view what = notRegular(st.st_mode); !what.empty()) {
    error = path + ": " + std::string(what);
    return {};
  }
  const std::string dir = directoryOf(path);
  const std::string name = linkStamped(path, dir, kAsidePrefix, error);
  if (name.empty()) return {};
  ::unlink(path.c_str());
  syncDirectory(dir);
  return name;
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
  struct stat st {};
  const int fd = openRegular(path, st, error);
  if (fd < 0) return false;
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
  // A lock that cannot be opened (a file another user left, a directory in
  // its place) is no lock at all: the caller is told, and never writes the
  // journal unlocked, where another window may write it too.
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    error = reason(lockPath, errno);
    return Claim::kFailed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = lockPath + ": " + std::string(notRegular(st.st_mode));
    ::close(fd);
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
  // A journal whose lock cannot be made is passed by like one another window
  // holds; when the locks of several in a row cannot be made (a read-only
  // folder), none will be, and the window keeps no journal.
  constexpr int kFailuresInARow = 4;
  std::unique_ptr<Journal> mine;
  int n = 1;
  std::string firstError;
  for (int failures = 0;; ++n) {
    auto j = std::make_unique<Journal>(slot(n));
    std::string why;
    const Journal::Claim c = j->claim(why);
    if (c == Journal::Claim::kOurs) {
      mine = std::move(j);
      break;
    }
    if (c == Journal::Claim::kTaken) {
      failures = 0;
      continue;
    }
    if (firstError.empty()) firstError = why;
    if (++failures == kFailuresInARow) {
      error = firstError;
      return nullptr;
    }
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
