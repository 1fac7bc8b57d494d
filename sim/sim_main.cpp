// quibelo-sim: the four staking plans compared over many sessions, on random
// numbers or on a permanence, on every core.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script.h"
#include "sim.h"

#ifndef QUIBELO_VERSION
#define QUIBELO_VERSION "unknown"
#endif

namespace {

bool readAll(std::FILE* f, std::string& text) {
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  sim::Io io;
  io.version = QUIBELO_VERSION;
  io.errIsTerminal = isatty(STDERR_FILENO) == 1;
  io.out = [](std::string_view data) {
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() &&
           std::fflush(stdout) == 0;
  };
  io.err = [](std::string_view data) {
    std::fwrite(data.data(), 1, data.size(), stderr);
    std::fflush(stderr);
  };
  io.read = [](const std::string& name, std::string& text, std::string& error) {
    if (name == "-") {
      if (readAll(stdin, text)) return true;
      error = std::string("cannot read standard input: ") + std::strerror(errno);
      return false;
    }
    const std::string shown = script::printable(name);
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
      error = "cannot open " + shown + ": " + std::strerror(errno);
      return false;
    }
    const bool ok = readAll(f, text);
    const int saved = errno;
    std::fclose(f);
    if (!ok) error = "cannot read " + shown + ": " + std::strerror(saved);
    return ok;
  };
  io.open = [](const std::string& name, std::string& error) -> std::unique_ptr<script::Source> {
    return script::openSource(name, false, error);
  };
  return sim::runMain(args, io);
}
