#pragma once
// The spin pipeline without a toolkit: the one path by which a number enters
// the system, the window's commands that act on the engine, and the contents
// of every display. The window and quibelo-replay both drive this code; what
// they differ in is only the DISPLAY they hand it.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "code.h"
#include "shorttext.h"
#include "types.h"

namespace pipeline {

// "Value" as a whole number: an optional '+' or '-' and one or more ASCII
// digits, within the signed 32-bit range. Anything else is not a number.
std::optional<int32_t> TOINTEGER(std::string_view text);

// The "Value" box: the text as the player left it, and that text read as a
// whole number (TOINTEGER). The text is read when it changes, and only then:
// every spin needs the number, and the text changes at most once between
// spins. It reads and compares as its text wherever the text is used.
class VALUEBOX {
 public:
  VALUEBOX(const char* text) : VALUEBOX(std::string_view(text)) {}  // NOLINT: "Value" is its text
  VALUEBOX(std::string_view text) : text_(text), value_(TOINTEGER(text_)) {}  // NOLINT: as above
  VALUEBOX& operator=(std::string text) {
    text_ = std::move(text);
    value_ = TOINTEGER(text_);
    return *this;
  }
  VALUEBOX& operator=(std::string_view text) { return *this = std::string(text); }
  VALUEBOX& operator=(const char* text) { return *this = std::string(text); }

  const std::string& TEXT() const { return text_; }
  // The text read as a whole number; none when it is not one.
  const std::optional<int32_t>& VALUE() const { return value_; }

  operator const std::string&() const { return text_; }  // NOLINT: read as its text
  operator std::string_view() const { return text_; }    // NOLINT: as above
  friend bool operator==(const VALUEBOX& a, const VALUEBOX& b) { return a.text_ == b.text_; }
  friend bool operator==(const VALUEBOX& a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const VALUEBOX& a, const char* b) { return a.text_ == b; }

 private:
  std::string text_;
  std::optional<int32_t> value_;
};

// The options page as the pipeline reads it at the start of every spin.
struct SPINSETTINGS {
  int32_t PROGRESSION = types::HOLLANDESE;  // types::PLAN: the radio button selected
  int32_t NUMSTEP = 2;          // "Num.Step", 2..100
  int32_t VALSTEP = 1;          // "Val.Step", 1..100
  VALUEBOX VALUETEXT = "2";     // "Value", free text
  int32_t WINLIMIT = 0;         // "STOP WIN", 0..100, 0 = off
  int32_t LOSELIMIT = 0;        // "STOP LOSE", 0..100, 0 = off
};

// The text of one record sheet cell: a whole number of at most eleven
// characters or a chance letter.
using SHEETCELL = divobj::SHORTTEXT<15>;

// One record sheet row: the texts of columns 0..11.
inline constexpr int SHEETCOLS = 12;
using SHEETROW = std::array<SHEETCELL, SHEETCOLS>;

// One record sheet row as SETTABEL reads it from the engine, columns 0..11:
// r, perm, RN, PM, EO, SNR, SPM, SEO, MP, MT, MS, MG. A display turns it into
// texts only where it shows them.
struct SHEETLINE {
  int32_t R = 0, PERM = 0;
  divobj::CODE RN, PM, EO;
  int32_t SNR = 0, SPM = 0, SEO = 0;
  divobj::CODE MP;
  int32_t MT = 0, MS = 0, MG = 0;
  friend bool operator==(const SHEETLINE&, const SHEETLINE&) = default;
};

// The cells of a row as the grid shows them: whole numbers in plain decimal,
// letters as they are.
SHEETROW SHEETTEXTS(const SHEETLINE& line);
// The same for column COL (0..11) alone: a grid draws only the cells in view.
SHEETCELL SHEETTEXT(const SHEETLINE& line, int COL);

// The whole numbers whose plain decimal takes at most CHARS characters, sign
// included: from the first to the second (none when the first is larger).
constexpr std::pair<int32_t, int32_t> DECIMALRANGE(size_t CHARS) {
  if (CHARS == 0) return {1, 0};
  if (CHARS > 10) return {INT32_MIN, INT32_MAX};
  int64_t ten = 1;  // 10 to the power CHARS - 1
  for (size_t i = 1; i < CHARS; ++i) ten *= 10;
  const int64_t most = ten * 10 - 1;
  return {static_cast<int32_t>(1 - ten), static_cast<int32_t>(most < INT32_MAX ? most : INT32_MAX)};
}

// The columns that show letters (RN, PM, EO, MP); the others show whole
// numbers in plain decimal.
constexpr bool SHEETLETTERS(int COL) { return COL == 2 || COL == 3 || COL == 4 || COL == 8; }

// What column COL of a row shows, as a figure: the whole number, or in a
// column of letters how many letters. A grid fitting its columns to
// thousands of rows tells from it whether a text fits (DECIMALRANGE) without
// writing the text.
template <int COL>
constexpr int32_t SHEETFIGURE(const SHEETLINE& l) {
  static_assert(COL >= 0 && COL < SHEETCOLS);
  if constexpr (COL == 0) return l.R;
  if constexpr (COL == 1) return l.PERM;
  if constexpr (COL == 2) return static_cast<int32_t>(l.RN.view().size());
  if constexpr (COL == 3) return static_cast<int32_t>(l.PM.view().size());
  if constexpr (COL == 4) return static_cast<int32_t>(l.EO.view().size());
  if constexpr (COL == 5) return l.SNR;
  if constexpr (COL == 6) return l.SPM;
  if constexpr (COL == 7) return l.SEO;
  if constexpr (COL == 8) return static_cast<int32_t>(l.MP.view().size());
  if constexpr (COL == 9) return l.MT;
  if constexpr (COL == 10) return l.MS;
  if constexpr (COL == 11) return l.MG;
  return 0;
}

// The row as a CSV line (cells comma-separated, no line end) written at
// `at`, which has room for SHEETCSVMAX characters; returns its end. Bytes
// of that room past the end may be written as well.
inline constexpr size_t SHEETCSVMAX = SHEETCOLS * 12;
char* SHEETCSV(char* at, const SHEETLINE& line);

// What every display of the pipeline shows: the record sheet and the
// messages. The window implements it with its grid and boxes; the replay
// tool and the tests implement it without a toolkit.
class DISPLAY {
 public:
  virtual ~DISPLAY() = default;
  // StringGrid1: one cell (used for the headings of row 0).
  virtual void writeCell(int col, int row, std::string_view text) = 0;
  // StringGrid1: columns 0..11 of data row `row` (1..9990).
  virtual void writeRow(int row, const SHEETLINE& line) = 0;
  // StringGrid1: every cell of rows 1..9998 emptied; the headings stay.
  virtual void clearSheet() = 0;
  // A modal message box with one OK button; returns when it is acknowledged.
  virtual void showMessage(std::string_view text) = 0;
  // The window's general error box.
  virtual void showError(std::string_view text) = 0;
  // Closes the main window: the run ends when the current command returns.
  virtual void endProgram() = 0;
};

// A display that shows nothing, for callers that want the engine's state
// alone: a session replayed into the engine, a simulated session.
class NULLDISPLAY final : public DISPLAY {
 public:
  void writeCell(int, int, std::string_view) override {}
  void writeRow(int, const SHEETLINE&) override {}
  void clearSheet() override {}
  void showMessage(std::string_view) override {}
  void showError(std::string_view) override {}
  void endProgram() override {}
};

// The three pair trackers, in the order their outcome memos stand: red and
// black, 19-36 and 1-18, even and odd.
enum class PAIR : uint8_t { RN, PM, EO };
inline constexpr int PAIRCOUNT = 3;

// The six stake boxes over the even chances of the table layout, in the
// order the window numbers them (Edit7..Edit12).
enum class STAKEBOX : uint8_t { RED, BLACK, ODD, EVEN, LOW, HIGH };
inline constexpr int STAKEBOXCOUNT = 6;

// The controls beside the record sheet: the number list, the outcome memos
// with their count labels and the stake boxes. A display without them (the
// replay tool's CSV) gives the pipeline none, and the pipeline then spares
// itself their texts; the counts and the stake on display are kept all the
// same.
class CONTROLS {
 public:
  virtual ~CONTROLS() = default;
  // The number list: a new last line with the number in decimal.
  virtual void appendNumber(int32_t num) = 0;
  // The pair's outcome memo: a new last line.
  virtual void appendOutcome(PAIR pair, std::string_view line) = 0;
  // The count label under the pair's memo.
  virtual void setCountLabel(PAIR pair, std::string_view text) = 0;
  // A stake box: its text, and yellow (a stake) or green (no stake).
  virtual void setStakeBox(STAKEBOX box, std::string_view text, bool yellow) = 0;
};

// The texts the pipeline shows, exactly.
inline constexpr std::string_view MSGLIMIT = "limit of  progam is 9990 spin ";
inline constexpr std::string_view MSGSTOPWIN = "STOP WIN  !!!!";
inline constexpr std::string_view MSGSTOPLOSE = "STOP LOSE  !!!!";
inline constexpr int32_t XTLIM = 9990;  // spins one record sheet takes

// The error text for a "Value" that is not a whole number.
std::string INVALIDINTEGER(std::string_view text);
// What "Value" shows after "Num.Step" or "Val.Step" changes.
std::string VALUEPRODUCT(int32_t numstep, int32_t valstep);

// The conditions of the stop messages, on the engine as the last spin left
// it: the banked total of the sheet against "STOP WIN", the open cycle's
// balance against "STOP LOSE"; a limit of 0 is off.
bool STOPWINREACHED(const SPINSETTINGS& settings);
bool STOPLOSEREACHED(const SPINSETTINGS& settings);

// Milliseconds since the system started: the seed of every random draw.
uint64_t TICKCOUNT();
// A number drawn uniformly from 0..36.
int32_t DRAWNUMBER(std::mt19937_64& rng);

class SPINPIPE {
 public:
  enum class SPIN { DONE, ABANDONED, ENDED };

  explicit SPINPIPE(DISPLAY& display, CONTROLS* controls = nullptr)
      : D(display), C(controls) {}

  // The engine's part of window creation: the red and black tables, the
  // stake boxes at "0" on green, the record sheet's headings.
  void FORMCREATE();

  // One spin with the number NUM (0..36) and the options as they stand.
  SPIN SETTEXT(int32_t NUM, const SPINSETTINGS& settings);

  // What the engine did on the last spin that reached it (SETTEXT's DONE).
  const types::SPINEVENT& EVENT() const { return event_; }

  // "RND": COUNT draws (0..100), each a complete spin; stops at the first
  // spin that does not complete. Returns the number of spins completed.
  int32_t DRAW(int32_t COUNT, std::mt19937_64& rng, const SPINSETTINGS& settings);

  void RESETCN();      // "reset cn"
  void RESETCARNET();  // "reset Carnet"

  bool ENDED() const { return ended_; }

  // The controls from here on, or none: the record sheet and the messages
  // still go to the display. A rebuild plays the spins whose controls are
  // on show already without them, sparing itself their texts.
  void SETCONTROLS(CONTROLS* controls) { C = controls; }
  // While PASSING, the spins show the number list and the outcome memos but
  // write no count label and no stake box: a rebuild plays the spins before
  // the last that sets them so, as what they would write is written over
  // by that one. The counts and the stake are kept all the same.
  void SETPASSING(bool PASSING) { passing_ = PASSING; }

  // The pipeline's own counters back to start-up, for a replay of a whole
  // session from a cleared engine; the displays are the caller's.
  void SETPIPECL();

  // Record sheet counters and the six outcome counts.
  int32_t YT = 0;  // rows written on this sheet
  int32_t XT = 0;  // column cursor of the sheet writers
  int32_t CNN = 0, CNR = 0, CNP = 0, CNM = 0, CNE = 0, CNO = 0;
  int32_t PUNTA = 0;  // stake of the bet on display
  // Whether the last spin showed "STOP WIN  !!!!" / "STOP LOSE  !!!!".
  bool STOPWINSHOWN = false, STOPLOSESHOWN = false;

  // Steps of SETTEXT and the displays, public for the tests.
  bool GETEND();
  bool SETINITIAL(const SPINSETTINGS& settings);
  void STOPWIN(const SPINSETTINGS& settings);
  void STOPLOSE(const SPINSETTINGS& settings);
  void SETMEMOS();
  // SETMEMOS in its two halves: the six counts, the memos and labels.
  void COUNTOUTCOMES();
  void SHOWOUTCOMES(CONTROLS& controls);
  void SETHEAD();
  void SETTABEL();
  void CLTEXTSE();
  void SETMISES();
  void MISECHS(STAKEBOX box);
  void SETPUNTA(int32_t VL) { PUNTA = VL; }
  int32_t GETPUNTA() const { return PUNTA; }
  std::string GETSPUNTA() const { return std::to_string(PUNTA); }

 private:
  DISPLAY& D;
  CONTROLS* C;
  SHEETLINE line_;
  types::SPINEVENT event_;
  bool ended_ = false;
  void SHOWEND();
  void SHOWINVALID(const SPINSETTINGS& settings);
  // Where COUNTOUTCOMES counts a letter of no pair's two (none comes).
  int32_t unpaired_ = 0;
  bool passing_ = false;  // SETPASSING
};

}  // namespace pipeline
