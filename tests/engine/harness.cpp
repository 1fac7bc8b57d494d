/*
 * Feeds numbers to the engine and turns a string of wanted outcomes into numbers that produce
 * them. Playing a bet first steers until one is pending, then picks a number that holds or misses
 * the pending chance, and records the stake from before the number and the balances from after it.
 * Steering reads the trackers' designations at the current k, so the choice of each number depends
 * on the ones already spun.
 */
#include "harness.h"

namespace enginetest {

// Any letter other than "R", "M" or "O" counts as the other one of its pair, so the result is
// never 0. For example "N", "P", "E" gives 20.
int32_t numberWith(std::string_view colour, std::string_view half, std::string_view parity) {
  // red: 1 12 19 30, black: 11 2 29 20 (1-18 odd, 1-18 even, 19-36 odd, 19-36 even)
  const bool red = colour == "R", low = half == "M", odd = parity == "O";
  if (red) return low ? (odd ? 1 : 12) : (odd ? 19 : 30);
  return low ? (odd ? 11 : 2) : (odd ? 29 : 20);
}

std::string_view opposite(std::string_view letter) {
  if (letter == "R") return "N";
  if (letter == "N") return "R";
  if (letter == "P") return "M";
  if (letter == "M") return "P";
  if (letter == "E") return "O";
  if (letter == "O") return "E";
  return {};
}

void EngineTest::spin(int32_t n) {
  using namespace xmodul;
  // Settings are passed on before every number, so a test may change them between spins and the
  // next number already obeys them.
  SETSETTINGS({settings.progr, settings.nstep, settings.vstep, settings.nvstep});
  lastEvent = mysysxx::SETSPIN(n);
  if (n > 0) history.push_back({k(), n, FGWIN.GETVLINT(), pending(), pendingStake(), sit()});
}

void EngineTest::resetCarnet() { mysysxx::SETNEWSHEET(); }

namespace {

// The letters of the next number: the red/black designation comes out, the
// other two designations fail. With no designation yet, red, 1-18, odd.
struct Letters {
  std::string_view colour, half, parity;
};

Letters steering() {
  using namespace xmodul;
  // Before the first number k is 0 and slot 0 reads cleared, so the defaults apply and the number
  // is 1.
  const int32_t j = GETK();
  const std::string_view rn = TBRN.MMP.GETVLASTR(j).view(), pm = TBPM.MMP.GETVLASTR(j).view(),
                         eo = TBEO.MMP.GETVLASTR(j).view();
  return {rn.empty() ? "R" : rn, pm.empty() ? "M" : opposite(pm),
          eo.empty() ? "O" : opposite(eo)};
}

}  // namespace

void EngineTest::steerOnce() {
  const Letters l = steering();
  spin(numberWith(l.colour, l.half, l.parity));
}

void EngineTest::steerToBet() {
  for (int tries = 0; tries < 8 && pending().empty(); ++tries) steerOnce();
  // A failed ASSERT leaves only this function, so callers that go on to use the bet must check for
  // a fatal failure themselves.
  ASSERT_FALSE(pending().empty()) << "no bet after steering, k = " << xmodul::GETK();
}

std::vector<Bet> EngineTest::play(std::string_view outcomes) {
  std::vector<Bet> bets;
  for (const char o : outcomes) {
    steerToBet();
    if (::testing::Test::HasFatalFailure()) return bets;
    // Both are read before the number is spun, because a nonzero number advances k and pending()
    // then shows another slot.
    const std::string chance = pending();
    const int32_t stake = pendingStake();
    if (o == '0') {
      spin(0);
      EXPECT_EQ(pending(), chance) << "a zero leaves the bet pending";
    } else {
      // Only the letter of the pending chance's own pair is replaced; the other two keep steering
      // towards the next bet. Any outcome other than 'W' or '0' is played as a loss.
      Letters l = steering();
      const std::string_view want = o == 'W' ? std::string_view(chance) : opposite(chance);
      if (chance == "R" || chance == "N") l.colour = want;
      if (chance == "P" || chance == "M") l.half = want;
      if (chance == "E" || chance == "O") l.parity = want;
      spin(numberWith(l.colour, l.half, l.parity));
      EXPECT_EQ(xmodul::FGWIN.GETVLINT(), o == 'W' ? types::BETWON : types::BETLOST) << "bet " << bets.size() + 1;
    }
    bets.push_back({o, stake, sit(), sitg()});
  }
  return bets;
}

std::vector<int32_t> EngineTest::sits(const std::vector<Bet>& bets) {
  std::vector<int32_t> out;
  for (const Bet& b : bets) out.push_back(b.sit);
  return out;
}

std::vector<int32_t> EngineTest::stakes(const std::vector<Bet>& bets) {
  std::vector<int32_t> out;
  for (const Bet& b : bets) out.push_back(b.stake);
  return out;
}

}  // namespace enginetest
