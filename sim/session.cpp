#include "session.h"

#include <cassert>

#include "xmodul.h"

namespace sim {

SessionPlayer::SessionPlayer() { xmodul::SETENGINECL(); }

void SessionPlayer::start(const SessionRules& rules, int32_t plan) {
  // Back to the state in which a freshly started program meets its first
  // number (at the cost of what the previous session wrote).
  xmodul::SETENGINECL();
  settings_ = rules.settings;
  settings_.PROGRESSION = plan;
  // The settings do not change within a session, so one copy at its start is
  // what a copy before every number would give. "Value" was checked when the
  // options were read.
  [[maybe_unused]] const bool copied = pipe_.SETINITIAL(settings_);
  assert(copied);
}

SessionResult SessionPlayer::play(const SessionRules& rules, int32_t plan,
                                  std::span<const int8_t> numbers) {
  struct Source {
    std::span<const int8_t> numbers;
    size_t at = 0;
    bool more() const { return at < numbers.size(); }
    int32_t next() { return numbers[at++]; }
  } source{numbers};
  return run(rules, plan, source);
}

}  // namespace sim
