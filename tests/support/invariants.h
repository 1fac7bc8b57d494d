#pragma once
// Invariants that must hold between any two player actions, whatever the
// player did before: checked after every spin and every reset by the property
// test, the fuzzers and the window stress test.
//
// The checker looks at the engine globals, at the pipeline's counters and at
// what the displays show (SHOWN). A TRACKINGDISPLAY keeps SHOWN up to date for
// code that drives SPINPIPE directly; the window stress test fills SHOWN from
// the window's own controls.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline.h"
#include "rout.h"
#include "xmodul.h"

namespace quibelo_test {

// What the player sees of the state: the six stake boxes (Edit7..Edit12), the
// number of data rows on the record sheet since it was last emptied and the
// newest of them, and the message boxes shown since the last check.
struct SHOWN {
  static constexpr int FIRSTBOX = rout::XR, LASTBOX = rout::XP;
  std::array<std::string, LASTBOX + 1> boxText{};
  std::array<bool, LASTBOX + 1> boxYellow{};
  int32_t rowsWritten = 0;    // data rows written since the sheet was emptied
  int32_t lastRowIndex = 0;   // the row index of the newest write
  bool rowsInOrder = true;    // every write went to the row after the previous one
  unit1::SHEETROW lastRow{};  // the newest row's cells
  std::vector<std::string> messages;  // message boxes since the last check
  std::vector<std::string> errors;    // error boxes since the last check
  bool ended = false;
};

// A DISPLAY that keeps a SHOWN. Lines of the memos are not kept: a run of a
// hundred thousand spins must not grow the test's memory.
class TRACKINGDISPLAY : public unit1::DISPLAY, public unit1::CONTROLS {
 public:
  SHOWN S;
  void appendNumber(int32_t) override {}
  void appendOutcome(int, std::string_view) override {}
  void setCountLabel(int, std::string_view) override {}
  void writeCell(int, int, std::string_view) override {}
  void writeRow(int row, const unit1::SHEETLINE& line) override {
    const unit1::SHEETROW cells = unit1::SHEETTEXTS(line);
    if (row != S.lastRowIndex + 1) S.rowsInOrder = false;
    S.lastRowIndex = row;
    S.lastRow = cells;
    ++S.rowsWritten;
  }
  void clearSheet() override {
    S.rowsWritten = 0;
    S.lastRowIndex = 0;
    S.rowsInOrder = true;
    S.lastRow = {};
  }
  void setStakeBox(int box, std::string_view text, bool yellow) override {
    if (box < SHOWN::FIRSTBOX || box > SHOWN::LASTBOX) {
      S.errors.push_back("stake box " + std::to_string(box) + " does not exist");
      return;
    }
    S.boxText[box] = std::string(text);
    S.boxYellow[box] = yellow;
  }
  void showMessage(std::string_view text) override { S.messages.emplace_back(text); }
  void showError(std::string_view text) override { S.errors.emplace_back(text); }
  void endProgram() override { S.ended = true; }
};

// Which action the state follows.
// DRAW: a random draw of up to `draws` spins, checked as a whole. NOTHING:
// an action that changes no state (a draw of 0).
enum class AFTER { SPIN_DONE, SPIN_ABANDONED, SPIN_REFUSED, RESETCN, RESETCARNET, DRAW, NOTHING };

class INVARIANTS {
 public:
  // plan: the one progression kept throughout the run (1..4), or 0 when the
  // run switches plans, which voids the plan-specific balance laws.
  explicit INVARIANTS(int plan = 0) : plan_(plan) {}

  // Returns the first broken invariant, or the empty text. `settings` are
  // the ones the action ran with; `shown` is cleared of its messages.
  std::string CHECK(AFTER after, const unit1::SPINPIPE& pipe, const unit1::SPINSETTINGS& settings,
                    SHOWN& shown, int32_t draws = 1) {
    std::ostringstream f;
    if (after == AFTER::DRAW) {
      // A draw is a run of complete spins, possibly cut short by an invalid
      // "Value" or a full sheet: judged like the single spin it ends with.
      const int64_t spun = int64_t{pipe.YT} - prevYT_;
      if (spun < 0 || spun > draws) f << "a draw of " << draws << " wrote " << spun << " rows; ";
      bool limits = true;
      for (const auto& m : shown.messages)
        limits = limits && (m == unit1::MSGSTOPWIN || m == unit1::MSGSTOPLOSE || m == unit1::MSGLIMIT);
      if (!limits) f << "a draw showed a message that is no limit; ";
      const bool cut = !shown.errors.empty() || shown.ended;
      if (!shown.errors.empty() && !(unit1::TOINTEGER(settings.VALUETEXT)))
        after = AFTER::SPIN_ABANDONED;
      else if (shown.ended)
        after = AFTER::SPIN_REFUSED;
      else
        after = AFTER::SPIN_DONE;
      if (spun == 0 && after == AFTER::SPIN_DONE) after = AFTER::NOTHING;  // a draw of 0
      shown.messages.clear();
      if (!cut && spun != draws) f << "a draw of " << draws << " stopped after " << spun << "; ";
      prevYT_ = pipe.YT - (after == AFTER::SPIN_DONE ? 1 : 0);
      inDraw_ = true;
    }
    Check(after, pipe, settings, shown, f);
    inDraw_ = false;
    shown.messages.clear();
    shown.errors.clear();
    return f.str();
  }

 private:
  using I64 = int64_t;
  static constexpr int32_t MAXI = std::numeric_limits<int32_t>::max();
  static constexpr int32_t MINI = std::numeric_limits<int32_t>::min();

  int plan_;
  int32_t prevYT_ = 0;
  int32_t prevSITG_ = 0;
  int32_t prevK_ = 0;
  bool americanSaturated_ = false;
  bool inDraw_ = false;  // several spins since the last check
  int64_t americanChecks_ = 0;

  static bool IsChance(std::string_view p) {
    using namespace xmodul;
    return p == XXR || p == XXN || p == XXP || p == XXM || p == XXE || p == XXO;
  }
  static int BoxOf(std::string_view p) {
    using namespace xmodul;
    if (p == XXR) return rout::XR;
    if (p == XXN) return rout::XN;
    if (p == XXP) return rout::XP;
    if (p == XXM) return rout::XM;
    if (p == XXE) return rout::XE;
    if (p == XXO) return rout::XO;
    return 0;
  }

  void Check(AFTER after, const unit1::SPINPIPE& pipe, const unit1::SPINSETTINGS& st, SHOWN& sh,
             std::ostringstream& f) {
    using namespace xmodul;
    const int32_t k = GETK();
    const int32_t SIT = TBFG2.SIT.GETVLINT(), SITG = TBFG2.SITG.GETVLINT();
    const bool spun = after == AFTER::SPIN_DONE;

    // Trackers: the state counters are three-valued.
    for (const BASE* t : {&TBRN, &TBPM, &TBEO}) {
      const int32_t c = t->SIT.GETCN();
      if (c < -1 || c > 1) f << "tracker counter " << c << " outside {-1,0,+1}; ";
    }
    if (k < 0 || k > pipe.YT) f << "k=" << k << " outside 0..YT=" << pipe.YT << "; ";

    // Record sheet: exactly YT rows since the last "reset Carnet", written in
    // order, the newest one showing the state as it now is.
    if (pipe.YT < 0 || pipe.YT > unit1::XTLIM) f << "YT=" << pipe.YT << " outside 0..9990; ";
    if (sh.rowsWritten != pipe.YT)
      f << "sheet has " << sh.rowsWritten << " rows written, YT=" << pipe.YT << "; ";
    if (!sh.rowsInOrder) f << "sheet rows not written in order; ";
    const I64 dYT = I64{pipe.YT} - prevYT_;
    switch (after) {
      case AFTER::SPIN_DONE:
        if (dYT != 1) f << "a spin moved YT by " << dYT << "; ";
        break;
      case AFTER::RESETCARNET:
        if (pipe.YT != 0 || k != 0 || SIT != 0 || SITG != 0)
          f << "reset Carnet left YT=" << pipe.YT << " k=" << k << " SIT=" << SIT
            << " SITG=" << SITG << "; ";
        break;
      default:
        if (dYT != 0) f << "an action without a spin moved YT by " << dYT << "; ";
        if (inDraw_) break;
        if (k != prevK_ && after != AFTER::RESETCARNET) f << "k moved without a spin; ";
        if (SITG != prevSITG_) f << "SITG moved without a spin; ";
    }
    if (after == AFTER::SPIN_ABANDONED) {
      bool named = false;
      for (const auto& e : sh.errors) named = named || e == unit1::INVALIDINTEGER(st.VALUETEXT);
      if (!named) f << "abandoned spin without the error naming the text; ";
      if (unit1::TOINTEGER(st.VALUETEXT)) f << "spin abandoned with a valid Value; ";
    } else if (!sh.errors.empty()) {
      f << "unexpected error box \"" << sh.errors.front() << "\"; ";
    }
    if (after == AFTER::SPIN_REFUSED && !sh.ended) f << "spin refused but the program goes on; ";
    if (sh.ended && pipe.YT != unit1::XTLIM) f << "program ended with YT=" << pipe.YT << "; ";

    if (spun) {
      const int32_t j = TBRN.MCN.GETVLINT();
      const unit1::SHEETROW& r = sh.lastRow;
      const std::string want[] = {std::to_string(pipe.YT),
                                  TBRN.CHX.GETVLASTR(j).str(),
                                  TBPM.CHX.GETVLASTR(j).str(),
                                  TBEO.CHX.GETVLASTR(j).str(),
                                  std::to_string(TBRN.SIT.GETCN()),
                                  std::to_string(TBPM.SIT.GETCN()),
                                  std::to_string(TBEO.SIT.GETCN()),
                                  TBFG2.MMP.GETVLASTR(k).str(),
                                  std::to_string(TBFG2.MMT.GETVLAINT(k)),
                                  std::to_string(SIT),
                                  std::to_string(SITG)};
      static constexpr int COLS[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
      for (int i = 0; i < 11; ++i)
        if (r[COLS[i]] != want[i])
          f << "sheet row " << pipe.YT << " column " << COLS[i] << " shows \"" << r[COLS[i]]
            << "\", state is \"" << want[i] << "\"; ";
      if (sh.lastRowIndex != pipe.YT) f << "newest row is " << sh.lastRowIndex << " not YT; ";

      // Stop messages: each shown exactly when its limit is reached, win first.
      std::vector<std::string> stops;
      if (st.WINLIMIT > 0 && SITG >= st.WINLIMIT) stops.emplace_back(unit1::MSGSTOPWIN);
      if (st.LOSELIMIT > 0 && SIT <= -st.LOSELIMIT) stops.emplace_back(unit1::MSGSTOPLOSE);
      if (!inDraw_ && sh.messages != stops) f << "stop messages differ from the limits; ";
    } else if (after != AFTER::SPIN_REFUSED && !sh.messages.empty()) {
      f << "message \"" << sh.messages.front() << "\" without a spin; ";
    }

    // Stake boxes: at most one yellow; after a spin, the pending bet's stake
    // in its chance's box, all others "0" on green; after a reset, all green.
    int yellow = 0;
    for (int b = SHOWN::FIRSTBOX; b <= SHOWN::LASTBOX; ++b) yellow += sh.boxYellow[b] ? 1 : 0;
    if (yellow > 1) f << yellow << " stake boxes yellow; ";
    const std::string pending = k > 0 ? TBFG2.MMP.GETVLASTR(k).str() : std::string();
    const int stakeBox = spun && IsChance(pending) ? BoxOf(pending) : 0;
    for (int b = SHOWN::FIRSTBOX; b <= SHOWN::LASTBOX; ++b) {
      if (after == AFTER::SPIN_ABANDONED || after == AFTER::SPIN_REFUSED || after == AFTER::NOTHING) break;
      const bool wantYellow = b == stakeBox;
      const std::string wantText = wantYellow ? std::to_string(TBFG2.MMT.GETVLAINT(k)) : "0";
      if (sh.boxYellow[b] != wantYellow || sh.boxText[b] != wantText)
        f << "stake box " << b << " shows \"" << sh.boxText[b] << "\""
          << (sh.boxYellow[b] ? " yellow" : " green") << ", expected \"" << wantText << "\"; ";
    }
    if (k > 0 && TBFG2.MMT.GETVLAINT(k) < 0) f << "negative stake " << TBFG2.MMT.GETVLAINT(k) << "; ";
    if (!pending.empty() && !IsChance(pending)) f << "pending bet \"" << pending << "\" is no chance; ";

    if (plan_ != 0) CheckPlan(after, k, SIT, SITG, pending, f);

    prevYT_ = pipe.YT;
    prevSITG_ = SITG;
    prevK_ = k;
  }

  void CheckPlan(AFTER after, int32_t k, int32_t SIT, int32_t SITG, std::string_view pending,
                 std::ostringstream& f) {
    using namespace xmodul;
    const bool restarted = after == AFTER::RESETCARNET;
    // A bet on the table always stakes something.
    if (IsChance(pending) && TBFG2.MMT.GETVLAINT(k) < 1)
      f << "pending bet " << pending << " with stake " << TBFG2.MMT.GETVLAINT(k) << "; ";
    switch (plan_) {
      case types::HOLLANDESE:  // Dutch: the cycle is never in profit between numbers
        if (SIT > 0) f << "Dutch balance " << SIT << " above 0; ";
        if (SIT != FG2HOL.GETGP()) f << "Dutch SIT " << SIT << " != GP " << FG2HOL.GETGP() << "; ";
        if (k > 0 && FG2HOL.GETM() < 1) f << "Dutch stake level " << FG2HOL.GETM() << "; ";
        if (!restarted && SITG < prevSITG_) f << "Dutch banked total fell; ";
        break;
      case types::IMBATTIBILE:  // unbeatable: likewise
        if (SIT > 0) f << "unbeatable balance " << SIT << " above 0; ";
        if (!restarted && SITG < prevSITG_) f << "unbeatable banked total fell; ";
        break;
      case types::MARTINGALA: {  // Martingale: minus the outlay of the rows lost in the open cycle
        const int32_t n = FG2UNI.GETUNICN();
        const I64 want = n <= 1 ? 0 : -I64{FG2UNI.TBL[n - 1].C};
        if (n < 0 || n > obiuniprogres::TBLROWS) f << "Martingale row " << n << "; ";
        else if (SIT != want) f << "Martingale balance " << SIT << " at row " << n << ", want " << want << "; ";
        // Each won cycle banks exactly one piece.
        if (!restarted && !inDraw_ && SITG > prevSITG_ && I64{SITG} - prevSITG_ != 1 && SITG != MAXI)
          f << "Martingale banked " << I64{SITG} - prevSITG_ << " in one spin; ";
        break;
      }
      case types::AMERICANA: {  // American: balance + live numbers = the fresh list's sum
        const auto& A = FG2AME;
        const I64 fresh = I64{A.GETNELEM()} * A.GETVELEM();
        if (k > 0 && SIT != A.GETGP()) f << "American SIT " << SIT << " != GP " << A.GETGP() << "; ";
        // Balances and stakes saturate at the 32-bit limits, after which the
        // law no longer holds exactly; it is not judged again until a fresh
        // list. A balance can only get there through the band below, where
        // the checks see it, since one action moves it by far less.
        if (A.GETGP() <= -(1 << 29) || A.GETGP() >= (1 << 29)) americanSaturated_ = true;
        // A long list is summed on every 64th check only (and whenever a
        // cycle closes): summing thousands of numbers after every spin of a
        // ten-thousand-spin losing streak would dominate the run.
        ++americanChecks_;
        if (A.GETBB() - A.GETAA() > 512 && americanChecks_ % 64 != 0 && SITG == prevSITG_) break;
        I64 live = 0;
        bool isFresh = A.GETGP() == 0 && A.GETAA() == 1 && A.GETBB() == A.GETNELEM() + 1;
        for (int32_t p = A.GETAA(); p >= 1 && p < A.GETBB() && p <= obiamerica::LISTSLOTS; ++p) {
          live += A.GETTBL(p);
          if (A.GETTBL(p) <= 0) f << "American list has a hole at " << p << "; ";
          if (A.GETTBL(p) >= (1 << 29)) americanSaturated_ = true;
          isFresh = isFresh && A.GETTBL(p) == A.GETVELEM();
        }
        for (int32_t p = 1; p < A.GETAA() && p <= obiamerica::LISTSLOTS; ++p)
          if (A.GETTBL(p) > 0) f << "American live number before AA at " << p << "; ";
        if (isFresh) americanSaturated_ = false;
        if (!americanSaturated_ && A.GETGP() + live != fresh)
          f << "American balance " << A.GETGP() << " + live " << live << " != " << fresh << "; ";
        break;
      }
      default:
        break;
    }
  }
};

}  // namespace quibelo_test
