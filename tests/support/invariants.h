#pragma once
// Invariants that must hold between any two player actions, whatever the
// player did before: checked after every spin and every reset by the property
// test, the fuzzers and the window stress test.
//
// The checker looks at the engine globals, at the pipeline's counters and at
// what the displays show (Shown). A TrackingDisplay keeps Shown up to date for
// code that drives SPINPIPE directly; the window stress test fills Shown from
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

// The checker is not the program under test: in a fuzz build its own
// branches and comparisons stay out of the coverage libFuzzer steers by (and
// out of its per-spin cost).
#if defined(__clang__)
#define QUIBELO_NOT_FUZZED __attribute__((no_sanitize("coverage")))
#else
#define QUIBELO_NOT_FUZZED
#endif

namespace quibelo_test {

// What the player sees of the state: the six stake boxes (Edit7..Edit12), the
// number of data rows on the record sheet since it was last emptied and the
// newest of them, and the message boxes shown since the last check.
struct Shown {
  static constexpr int kFirstBox = rout::XR, kLastBox = rout::XP;
  std::array<std::string, kLastBox + 1> boxText{};
  std::array<bool, kLastBox + 1> boxYellow{};
  int32_t rowsWritten = 0;    // data rows written since the sheet was emptied
  int32_t lastRowIndex = 0;   // the row index of the newest write
  bool rowsInOrder = true;    // every write went to the row after the previous one
  pipeline::SHEETROW lastRow{};  // the newest row's cells
  // The newest row as the pipeline handed it over, when its texts are still
  // to be made (TrackingDisplay: made at the next check, not at every row).
  std::optional<pipeline::SHEETLINE> lastLine;
  std::vector<std::string> messages;  // message boxes since the last check
  std::vector<std::string> errors;    // error boxes since the last check
  bool ended = false;
};

// A DISPLAY that keeps a Shown. Lines of the memos are not kept: a run of a
// hundred thousand spins must not grow the test's memory. Like the checker,
// it is called on every spin and is not the program under test.
class TrackingDisplay : public pipeline::DISPLAY, public pipeline::CONTROLS {
 public:
  Shown shown;
  void appendNumber(int32_t) override {}
  void appendOutcome(pipeline::PAIR, std::string_view) override {}
  void setCountLabel(pipeline::PAIR, std::string_view) override {}
  void writeCell(int, int, std::string_view) override {}
  QUIBELO_NOT_FUZZED void writeRow(int row, const pipeline::SHEETLINE& line) override {
    if (row != shown.lastRowIndex + 1) shown.rowsInOrder = false;
    shown.lastRowIndex = row;
    shown.lastLine = line;
    ++shown.rowsWritten;
  }
  void clearSheet() override {
    shown.rowsWritten = 0;
    shown.lastRowIndex = 0;
    shown.rowsInOrder = true;
    shown.lastRow = {};
    shown.lastLine.reset();
  }
  // Every spin clears all six boxes and then fills the pending bet's: most
  // calls leave a box's text as it was.
  QUIBELO_NOT_FUZZED void setStakeBox(pipeline::STAKEBOX which, std::string_view text, bool yellow) override {
    const int box = Shown::kFirstBox + static_cast<int>(which);
    if (box < Shown::kFirstBox || box > Shown::kLastBox) {
      shown.errors.push_back("stake box " + std::to_string(box) + " does not exist");
      return;
    }
    if (shown.boxText[box] != text) shown.boxText[box].assign(text.data(), text.size());
    shown.boxYellow[box] = yellow;
  }
  void showMessage(std::string_view text) override { shown.messages.emplace_back(text); }
  void showError(std::string_view text) override { shown.errors.emplace_back(text); }
  void endProgram() override { shown.ended = true; }
};

// Which action the state follows.
// DRAW: a random draw of up to `draws` spins, checked as a whole. NOTHING:
// an action that changes no state (a draw of 0).
enum class After { kSpinDone, kSpinAbandoned, kSpinRefused, kResetCn, kResetCarnet, kDraw, kNothing };

// The text of the broken invariants, built only when one breaks: a check
// that passes, as nearly all do, costs no stream.
class Faults {
 public:
  template <class T>
  Faults& operator<<(const T& v) {
    if (!out_) out_.emplace();
    *out_ << v;
    return *this;
  }
  std::string str() const { return out_ ? out_->str() : std::string(); }

 private:
  std::optional<std::ostringstream> out_;
};

class Invariants {
 public:
  // plan: the one progression kept throughout the run (1..4), or 0 when the
  // run switches plans, which voids the plan-specific balance laws.
  //
  // deepEvery: the walks over the American list (as long as the losses
  // made it) run on every deepEvery-th check, whenever a cycle closes and in
  // finish(); the checks between keep to what costs the same at any length.
  // 1, the default: every check walks the whole list.
  explicit Invariants(int plan = 0, int64_t deepEvery = 1)
      : plan_(plan), deepEvery_(deepEvery < 1 ? 1 : deepEvery) {}

  // Returns the first broken invariant, or the empty text. `settings` are
  // the ones the action ran with; `shown` is cleared of its messages.
  QUIBELO_NOT_FUZZED std::string check(After after, const pipeline::SPINPIPE& pipe,
                                       const pipeline::SPINSETTINGS& settings, Shown& shown,
                                       int32_t draws = 1) {
    Faults f;
    if (after == After::kDraw) {
      // A draw is a run of complete spins, possibly cut short by an invalid
      // "Value" or a full sheet: judged like the single spin it ends with.
      const int64_t spun = int64_t{pipe.YT} - prevYt_;
      if (spun < 0 || spun > draws) f << "a draw of " << draws << " wrote " << spun << " rows; ";
      bool limits = true;
      // A limit reached on several spins of the draw is shown once, with a
      // line saying how often after the limit's own words.
      for (const auto& m : shown.messages) {
        const std::string words(std::string_view(m).substr(0, std::string_view(m).find('\n')));
        limits = limits && (words == pipeline::MSGSTOPWIN || words == pipeline::MSGSTOPLOSE ||
                            words == pipeline::MSGLIMIT);
      }
      if (!limits) f << "a draw showed a message that is no limit; ";
      const bool cut = !shown.errors.empty() || shown.ended;
      if (!shown.errors.empty() && !(pipeline::TOINTEGER(settings.VALUETEXT)))
        after = After::kSpinAbandoned;
      else if (shown.ended)
        after = After::kSpinRefused;
      else
        after = After::kSpinDone;
      if (spun == 0 && after == After::kSpinDone) after = After::kNothing;  // a draw of 0
      shown.messages.clear();
      if (!cut && spun != draws) f << "a draw of " << draws << " stopped after " << spun << "; ";
      prevYt_ = pipe.YT - (after == After::kSpinDone ? 1 : 0);
      inDraw_ = true;
    }
    checkState(after, pipe, settings, shown, f);
    inDraw_ = false;
    shown.messages.clear();
    shown.errors.clear();
    return f.str();
  }

  // Every invariant on the state as it stands, the walks included: for the
  // end of a run checked with deepEvery > 1. No action may have happened
  // since the last check.
  std::string finish(const pipeline::SPINPIPE& pipe, const pipeline::SPINSETTINGS& settings,
                     Shown& shown) {
    deepNow_ = true;
    std::string f = check(After::kNothing, pipe, settings, shown);
    deepNow_ = false;
    return f;
  }

 private:
  using Int64 = int64_t;
  static constexpr int32_t kMaxI = std::numeric_limits<int32_t>::max();
  static constexpr int32_t kMinI = std::numeric_limits<int32_t>::min();

  int plan_;
  int32_t prevYt_ = 0;
  int32_t prevSitg_ = 0;
  int32_t prevK_ = 0;
  bool americanSaturated_ = false;
  bool inDraw_ = false;  // several spins since the last check
  int64_t americanChecks_ = 0;
  int64_t deepEvery_ = 1;
  bool deepNow_ = false;  // finish(): walk whatever the count
  int32_t prevAa_ = 1;    // AA at the last check

  static bool isChance(std::string_view p) {
    using namespace xmodul;
    return p == XXR.view() || p == XXN.view() || p == XXP.view() || p == XXM.view() ||
           p == XXE.view() || p == XXO.view();
  }
  static int boxOf(std::string_view p) {
    using namespace xmodul;
    if (p == XXR.view()) return rout::XR;
    if (p == XXN.view()) return rout::XN;
    if (p == XXP.view()) return rout::XP;
    if (p == XXM.view()) return rout::XM;
    if (p == XXE.view()) return rout::XE;
    if (p == XXO.view()) return rout::XO;
    return 0;
  }

  QUIBELO_NOT_FUZZED void checkState(After after, const pipeline::SPINPIPE& pipe,
                                     const pipeline::SPINSETTINGS& st, Shown& sh, Faults& f) {
    using namespace xmodul;
    const int32_t k = GETK();
    const int32_t sit = TBFG2.SIT.GETVLINT(), sitg = TBFG2.SITG.GETVLINT();
    const bool spun = after == After::kSpinDone;
    if (sh.lastLine) {
      sh.lastRow = pipeline::SHEETTEXTS(*sh.lastLine);
      sh.lastLine.reset();
    }

    // Trackers: the state counters are three-valued.
    for (const BASE* t : {&TBRN, &TBPM, &TBEO}) {
      const int32_t c = t->SIT.GETCN();
      if (c < -1 || c > 1) f << "tracker counter " << c << " outside {-1,0,+1}; ";
    }
    if (k < 0 || k > pipe.YT) f << "k=" << k << " outside 0..YT=" << pipe.YT << "; ";

    // Record sheet: exactly YT rows since the last "reset Carnet", written in
    // order, the newest one showing the state as it now is.
    if (pipe.YT < 0 || pipe.YT > pipeline::XTLIM) f << "YT=" << pipe.YT << " outside 0..9990; ";
    if (sh.rowsWritten != pipe.YT)
      f << "sheet has " << sh.rowsWritten << " rows written, YT=" << pipe.YT << "; ";
    if (!sh.rowsInOrder) f << "sheet rows not written in order; ";
    const Int64 dYt = Int64{pipe.YT} - prevYt_;
    switch (after) {
      case After::kSpinDone:
        if (dYt != 1) f << "a spin moved YT by " << dYt << "; ";
        break;
      case After::kResetCarnet:
        if (pipe.YT != 0 || k != 0 || sit != 0 || sitg != 0)
          f << "reset Carnet left YT=" << pipe.YT << " k=" << k << " SIT=" << sit
            << " SITG=" << sitg << "; ";
        break;
      default:
        if (dYt != 0) f << "an action without a spin moved YT by " << dYt << "; ";
        if (inDraw_) break;
        if (k != prevK_ && after != After::kResetCarnet) f << "k moved without a spin; ";
        if (sitg != prevSitg_) f << "SITG moved without a spin; ";
    }
    if (after == After::kSpinAbandoned) {
      bool named = false;
      for (const auto& e : sh.errors) named = named || e == pipeline::INVALIDINTEGER(st.VALUETEXT);
      if (!named) f << "abandoned spin without the error naming the text; ";
      if (pipeline::TOINTEGER(st.VALUETEXT)) f << "spin abandoned with a valid Value; ";
    } else if (!sh.errors.empty()) {
      f << "unexpected error box \"" << sh.errors.front() << "\"; ";
    }
    if (after == After::kSpinRefused && !sh.ended) f << "spin refused but the program goes on; ";
    if (sh.ended && pipe.YT != pipeline::XTLIM) f << "program ended with YT=" << pipe.YT << "; ";

    if (spun) {
      const int32_t j = TBRN.MCN.GETVLINT();
      const pipeline::SHEETROW& r = sh.lastRow;
      const std::string want[] = {std::to_string(pipe.YT),
                                  TBRN.CHX.GETVLASTR(j).str(),
                                  TBPM.CHX.GETVLASTR(j).str(),
                                  TBEO.CHX.GETVLASTR(j).str(),
                                  std::to_string(TBRN.SIT.GETCN()),
                                  std::to_string(TBPM.SIT.GETCN()),
                                  std::to_string(TBEO.SIT.GETCN()),
                                  TBFG2.MMP.GETVLASTR(k).str(),
                                  std::to_string(TBFG2.MMT.GETVLAINT(k)),
                                  std::to_string(sit),
                                  std::to_string(sitg)};
      static constexpr int kCols[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
      for (int i = 0; i < 11; ++i)
        if (r[kCols[i]] != want[i])
          f << "sheet row " << pipe.YT << " column " << kCols[i] << " shows \"" << r[kCols[i]]
            << "\", state is \"" << want[i] << "\"; ";
      if (sh.lastRowIndex != pipe.YT) f << "newest row is " << sh.lastRowIndex << " not YT; ";

      // Stop messages: each shown exactly when its limit is reached, win first.
      std::vector<std::string> stops;
      if (st.WINLIMIT > 0 && sitg >= st.WINLIMIT) stops.emplace_back(pipeline::MSGSTOPWIN);
      if (st.LOSELIMIT > 0 && sit <= -st.LOSELIMIT) stops.emplace_back(pipeline::MSGSTOPLOSE);
      if (!inDraw_ && sh.messages != stops) f << "stop messages differ from the limits; ";
    } else if (after != After::kSpinRefused && !sh.messages.empty()) {
      f << "message \"" << sh.messages.front() << "\" without a spin; ";
    }

    // Stake boxes: at most one yellow; after a spin, the pending bet's stake
    // in its chance's box, all others "0" on green; after a reset, all green.
    int yellow = 0;
    for (int b = Shown::kFirstBox; b <= Shown::kLastBox; ++b) yellow += sh.boxYellow[b] ? 1 : 0;
    if (yellow > 1) f << yellow << " stake boxes yellow; ";
    const std::string pending = k > 0 ? TBFG2.MMP.GETVLASTR(k).str() : std::string();
    const int stakeBox = spun && isChance(pending) ? boxOf(pending) : 0;
    for (int b = Shown::kFirstBox; b <= Shown::kLastBox; ++b) {
      if (after == After::kSpinAbandoned || after == After::kSpinRefused || after == After::kNothing) break;
      const bool wantYellow = b == stakeBox;
      const std::string wantText = wantYellow ? std::to_string(TBFG2.MMT.GETVLAINT(k)) : "0";
      if (sh.boxYellow[b] != wantYellow || sh.boxText[b] != wantText)
        f << "stake box " << b << " shows \"" << sh.boxText[b] << "\""
          << (sh.boxYellow[b] ? " yellow" : " green") << ", expected \"" << wantText << "\"; ";
    }
    if (k > 0 && TBFG2.MMT.GETVLAINT(k) < 0) f << "negative stake " << TBFG2.MMT.GETVLAINT(k) << "; ";
    if (!pending.empty() && !isChance(pending)) f << "pending bet \"" << pending << "\" is no chance; ";

    if (plan_ != 0) checkPlan(after, k, sit, sitg, pending, f);

    prevYt_ = pipe.YT;
    prevSitg_ = sitg;
    prevK_ = k;
  }

  QUIBELO_NOT_FUZZED void checkPlan(After after, int32_t k, int32_t sit, int32_t sitg,
                                    std::string_view pending, Faults& f) {
    using namespace xmodul;
    const bool restarted = after == After::kResetCarnet;
    // A bet on the table always stakes something.
    if (isChance(pending) && TBFG2.MMT.GETVLAINT(k) < 1)
      f << "pending bet " << pending << " with stake " << TBFG2.MMT.GETVLAINT(k) << "; ";
    switch (plan_) {
      case types::HOLLANDESE:  // Dutch: the cycle is never in profit between numbers
        if (sit > 0) f << "Dutch balance " << sit << " above 0; ";
        if (sit != FG2HOL.GETGP()) f << "Dutch SIT " << sit << " != GP " << FG2HOL.GETGP() << "; ";
        if (k > 0 && FG2HOL.GETM() < 1) f << "Dutch stake level " << FG2HOL.GETM() << "; ";
        if (!restarted && sitg < prevSitg_) f << "Dutch banked total fell; ";
        break;
      case types::IMBATTIBILE:  // unbeatable: likewise
        if (sit > 0) f << "unbeatable balance " << sit << " above 0; ";
        if (!restarted && sitg < prevSitg_) f << "unbeatable banked total fell; ";
        break;
      case types::MARTINGALA: {  // Martingale: minus the outlay of the rows lost in the open cycle
        const int32_t n = FG2UNI.GETUNICN();
        const Int64 want = n <= 1 ? 0 : -Int64{FG2UNI.TBL[n - 1].C};
        if (n < 0 || n > obiuniprogres::TBLROWS) f << "Martingale row " << n << "; ";
        else if (sit != want) f << "Martingale balance " << sit << " at row " << n << ", want " << want << "; ";
        // Each won cycle banks exactly one piece.
        if (!restarted && !inDraw_ && sitg > prevSitg_ && Int64{sitg} - prevSitg_ != 1 && sitg != kMaxI)
          f << "Martingale banked " << Int64{sitg} - prevSitg_ << " in one spin; ";
        break;
      }
      case types::AMERICANA: {  // American: balance + live numbers = the fresh list's sum
        const auto& american = FG2AME;
        const Int64 fresh = Int64{american.GETNELEM()} * american.GETVELEM();
        if (k > 0 && sit != american.GETGP()) f << "American SIT " << sit << " != GP " << american.GETGP() << "; ";
        // Balances and stakes saturate at the 32-bit limits, after which the
        // law no longer holds exactly; it is not judged again until a fresh
        // list. A balance can only get there through the band below, where
        // the checks see it, since one action moves it by far less.
        if (american.GETGP() <= -(1 << 29) || american.GETGP() >= (1 << 29)) americanSaturated_ = true;
        // The whole list is walked on every deepEvery-th check, whenever a
        // cycle closes, and in finish(); a list longer than 512 numbers on
        // every 64th check at the most often: summing thousands of numbers
        // after every spin of a ten-thousand-spin losing streak would
        // dominate the run.
        ++americanChecks_;
        const int32_t aa = american.GETAA(), bb = american.GETBB();
        const int64_t every = bb - aa > 512 ? std::max<int64_t>(64, deepEvery_) : deepEvery_;
        if (!deepNow_ && sitg == prevSitg_ && americanChecks_ % every != 0) {
          // Between walks, what costs the same at any length: the numbers
          // crossed out since the last check are no longer live, and the
          // list's largest number, its last (each loss appends the sum of
          // the first and the last), is watched for saturation.
          for (int32_t p = std::max(1, prevAa_); p < aa && p <= obiamerica::LISTSLOTS; ++p)
            if (american.GETTBL(p) > 0) f << "American live number before AA at " << p << "; ";
          if (aa >= 1 && aa < bb && bb - 1 <= obiamerica::LISTSLOTS &&
              american.GETTBL(bb - 1) >= (1 << 29))
            americanSaturated_ = true;
          prevAa_ = aa;
          break;
        }
        prevAa_ = aa;
        Int64 live = 0;
        bool isFresh = american.GETGP() == 0 && american.GETAA() == 1 && american.GETBB() == american.GETNELEM() + 1;
        for (int32_t p = american.GETAA(); p >= 1 && p < american.GETBB() && p <= obiamerica::LISTSLOTS; ++p) {
          live += american.GETTBL(p);
          if (american.GETTBL(p) <= 0) f << "American list has a hole at " << p << "; ";
          if (american.GETTBL(p) >= (1 << 29)) americanSaturated_ = true;
          isFresh = isFresh && american.GETTBL(p) == american.GETVELEM();
        }
        for (int32_t p = 1; p < american.GETAA() && p <= obiamerica::LISTSLOTS; ++p)
          if (american.GETTBL(p) > 0) f << "American live number before AA at " << p << "; ";
        if (isFresh) americanSaturated_ = false;
        if (!americanSaturated_ && american.GETGP() + live != fresh)
          f << "American balance " << american.GETGP() << " + live " << live << " != " << fresh << "; ";
        break;
      }
      default:
        break;
    }
  }
};

}  // namespace quibelo_test
