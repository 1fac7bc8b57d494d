#include "terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace terminal {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 character at the start of `s` and its code
// point; 0 when the bytes there are no valid UTF-8 (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
size_t utf8Character(std::string_view s, char32_t& code) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  size_t n = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    code = b0;
    return 1;
  } else if (b0 >= 0xc2 && b0 <= 0xdf) {
    n = 2, code = b0 & 0x1f, min = 0x80;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    n = 3, code = b0 & 0x0f, min = 0x800;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    n = 4, code = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xc0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3f);
  }
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

// Whether a character acts on a terminal or on the order and visibility of
// the text around it, rather than being shown.
bool acts(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x200b && c <= 0x200f) ||
         (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The text escaped, and where each of its pieces (a character, an escape)
// begins in it, so that a cut can fall between pieces only.
void escapeInto(std::string_view text, bool backslash, std::string& out,
                std::vector<size_t>* starts) {
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (starts) starts->push_back(out.size());
    const std::string_view rest = text.substr(i);
    if (rest[0] == '\\') {
      if (backslash) {
        out += "\\\\";
        ++i;
        continue;
      }
      // An escape already written (by a caller that escaped its parts) is
      // one piece.
      size_t n = 1;
      if (rest.size() >= 4 && rest[1] == 'x' && isHex(rest[2]) && isHex(rest[3]))
        n = 4;
      else if (rest.size() >= 2 && rest[1] == '\\')
        n = 2;
      out.append(rest.substr(0, n));
      i += n;
      continue;
    }
    char32_t code = 0;
    const size_t n = utf8Character(rest, code);
    if (n > 0 && !acts(code)) {
      out.append(rest.substr(0, n));
      i += n;
      continue;
    }
    // Every byte of the character (one byte when it is no UTF-8), as \xNN.
    const size_t bytes = n > 0 ? n : 1;
    for (size_t k = 0; k < bytes; ++k) {
      if (starts && k > 0) starts->push_back(out.size());
      const auto b = static_cast<unsigned char>(rest[k]);
      out += '\\';
      out += 'x';
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    }
    i += bytes;
  }
}

}  // namespace

std::string escaped(std::string_view text, bool backslash) {
  std::string out;
  escapeInto(text, backslash, out, nullptr);
  return out;
}

std::string line(std::string_view text, size_t limit) {
  std::string out;
  std::vector<size_t> starts;
  escapeInto(text, false, out, &starts);
  if (out.size() <= limit) return out;
  // The beginning (who complains, about which file and line) and the end
  // (what is wrong) are what a reader needs; the middle gives way.
  constexpr std::string_view kGap = " ... ";
  const size_t room = limit > kGap.size() ? limit - kGap.size() : 0;
  const size_t headRoom = room * 2 / 3;
  const size_t tailRoom = room - headRoom;
  size_t head = 0;  // the head ends before the last piece that starts within its room
  for (size_t s : starts) {
    if (s > headRoom) break;
    head = s;
  }
  size_t tail = out.size();  // the tail begins at the first piece that fits in its room
  for (auto it = starts.rbegin(); it != starts.rend() && out.size() - *it <= tailRoom; ++it)
    tail = *it;
  if (tail < head) tail = head;
  return out.substr(0, head) + std::string(kGap) + out.substr(tail);
}

std::string error(std::string_view program, std::string_view message) {
  std::string text(program);
  text += ": ";
  text += message;
  return line(text) + "\n";
}

std::string fileError(std::string_view program, std::string_view file, uint64_t lineNumber,
                      std::string_view message) {
  std::string where(file);
  where += ':';
  where += std::to_string(lineNumber);
  where += ": ";
  where += message;
  return error(program, where);
}

std::string usageError(std::string_view program, std::string_view message) {
  return error(program, message) + "Try '" + std::string(program) +
         " --help' for more information.\n";
}

void holdClosedDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open: the lowest free number is this one.
    const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) ::close(held);
  }
}

std::string version(std::string_view program, std::string_view number) {
  return std::string(program) + " " + std::string(number) +
         "\n"
         "Copyright (C) 2026 The QUIBELO developers\n"
         "Licence GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>: free software, with NO WARRANTY\n";
}

}  // namespace terminal
