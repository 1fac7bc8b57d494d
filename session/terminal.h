#pragma once
// What the three programs (quibelo, quibelo-replay, quibelo-sim) write on a
// terminal, in one voice: the safe form of any text from outside, the lines
// of --version, the form of an error and of a usage error, and the exit
// statuses they share.
//
// Text from outside (a script's token, a file name, a shard's member, the
// text a player typed into "Value") may hold anything: an escape sequence
// that retitles or clears the terminal, a bell, a NUL, bytes that are no
// UTF-8, or sixty kilobytes on one line. Every message goes through line()
// before it is written, so that none of that reaches the terminal as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

// The exit statuses of every program.
inline constexpr int kExitOk = 0;     // done
inline constexpr int kExitWrite = 1;  // an output could not be written
inline constexpr int kExitUsage = 2;  // a bad option, an unreadable file or bad input

// A message line is shown with at most this many bytes: a longer one keeps
// its beginning and its end, joined by " ... ".
inline constexpr size_t kLineLimit = 400;

// `text` with every byte that could act on a terminal written as an escape
// (\x1b): C0 controls (tab and line end included), DEL, the C1 controls,
// the characters that reorder or hide text (bidirectional overrides and
// isolates, zero-width marks) and every byte that is not part of valid
// UTF-8. Other characters, in any script, are kept. With `backslash` the
// backslash itself is written \\, so that every escape reads one way only.
std::string escaped(std::string_view text, bool backslash = false);

// One message line, safe to write: escaped() without touching backslashes
// (so that a message already built of escaped parts is left as it is), and
// cut to `limit` bytes, never inside an escape or a character.
std::string line(std::string_view text, size_t limit = kLineLimit);

// "PROGRAM: MESSAGE\n", safe (line()).
std::string error(std::string_view program, std::string_view message);

// "PROGRAM: FILE:LINE: MESSAGE\n", safe: a fault at a line of an input.
// FILE is the input as the player named it, "-" for standard input.
std::string fileError(std::string_view program, std::string_view file, uint64_t lineNumber,
                      std::string_view message);

// A usage error: error() and then "Try 'PROGRAM --help' for more information.\n".
std::string usageError(std::string_view program, std::string_view message);

// To be called first thing in main. A standard descriptor the caller
// closed would be taken by the next file the program opens (a temporary
// copy of its input would become its standard output); each closed one is
// held instead by /dev/null opened the wrong way round (read-only for
// output, write-only for input), so that using it fails as on a closed
// descriptor (EBADF) and no file takes its number.
void holdClosedDescriptors();

// What --version prints: "PROGRAM VERSION", the copyright line and the
// licence line, each with its line end.
std::string version(std::string_view program, std::string_view number);

}  // namespace terminal
