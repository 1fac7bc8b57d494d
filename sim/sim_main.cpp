// quibelo-sim: the four staking plans compared over many sessions, on random
// numbers or on a permanence, on every core.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script.h"
#include "sim.h"
#include "terminal.h"

#ifndef QUIBELO_VERSION
#define QUIBELO_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  terminal::holdClosedDescriptors();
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
  io.open = [](const std::string& name, std::string& error) -> std::unique_ptr<script::Source> {
    return script::openSource(name, false, error);
  };
  return sim::runMain(args, io);
}
