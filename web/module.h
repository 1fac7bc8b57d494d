#pragma once
// The web edition's module: the window's part of QUIBELO without a toolkit.
// It drives the one spin pipeline and keeps the player's session exactly as
// the window does (every action recorded, undo, redo, corrections, session
// files, the record sheet as CSV), and it keeps what the window would show:
// the number list, the outcome memos with their counts, the stake boxes,
// the record sheet and the message boxes waiting to be shown. The page only
// draws that state and passes the player's input in; it holds no game logic.
//
// The JavaScript interface (module.cpp binds it with embind; web/README.md
// tells how the page uses it) is the class App, created once per page:
//
//   actions (each returns nothing; read the state and the messages after):
//     play(n)            a number 0..36, from the pad or typed
//     draw(count)        "RND" with the draw count 0..100
//     resetCn()          "reset cn"
//     resetCarnet()      "reset Carnet"
//     setOptions(prog, numStep, valStep, valueText, winLimit, loseLimit)
//                        the options page as it now stands
//     undo(), redo()     -> bool, false when there was nothing to do
//     changeNumber(line, n), deleteNumber(line), insertNumber(line, n)
//                        corrections of line `line` (0-based) of the number list
//     newSession()
//     openSession(name, text) -> bool; false leaves the session unchanged and
//                        queues the error message
//     resume(journalText) -> number of numbers, or -1 when it holds no session
//   the session's written forms:
//     sessionText()      the session file (a quibelo-replay script)
//     csv()              the record sheet as quibelo-replay prints it
//     journalRewrite()   true when the journal must be rewritten whole
//     journalDelta()     the lines to append to the journal (journalRewrite()
//                        false), or the whole session (true); either way the
//                        journal then holds everything
//   the state to draw:
//     numberCount(), number(i)           the number list (Memo1)
//     outcomeCount(m), outcome(m, i)     the memos of RN, PM, EO (m = 0, 1, 2)
//     countLabel(m)                      their count labels
//     boxText(b), boxYellow(b)           the stake boxes Edit7..Edit12 (b = 0..5)
//     rowCount(), row(i)                 the record sheet: row i (0-based) as
//                                        its twelve cells joined by tabs
//     heading(c)                         the sheet's heading of column c
//     chartData()                        an Int32Array of MS, MG, stake per row
//     options()                          [prog, numStep, valStep, valueText,
//                                         winLimit, loseLimit]
//     canUndo(), canRedo(), ended()      ended: the record sheet is full
//     takeMessages()                     [[kind, text], ...] with kind "message"
//                                        or "error", in order; the queue empties
//   valueProduct(numStep, valStep)       what "Value" shows after a step changes
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline.h"
#include "session.h"

namespace web {

class App final : public pipeline::DISPLAY, public pipeline::CONTROLS {
 public:
  App();

  // --- the player's actions
  void play(int32_t number);
  void draw(int32_t count);
  void resetCn();
  void resetCarnet();
  void setOptions(int32_t prog, int32_t numStep, int32_t valStep, const std::string& valueText,
                  int32_t winLimit, int32_t loseLimit);
  bool undo();
  bool redo();
  bool changeNumber(int32_t line, int32_t number);
  bool deleteNumber(int32_t line);
  bool insertNumber(int32_t line, int32_t number);
  void newSession();
  bool openSession(const std::string& name, const std::string& text);
  int32_t resume(const std::string& journalText);

  // --- written forms
  std::string sessionText() const { return session_.serialize(); }
  std::string csv();
  bool journalRewrite() const { return rewrite_; }
  std::string journalDelta();

  // --- state
  const session::Rebuilt& shown() const { return shown_; }
  const session::Session& session() const { return session_; }
  std::string row(int32_t i) const;
  const std::string& heading(int32_t col) const { return headings_[static_cast<size_t>(col)]; }
  const std::vector<int32_t>& chartData();
  bool ended() const { return pipe_.ENDED(); }
  struct Message {
    bool error = false;
    std::string text;
  };
  std::vector<Message> takeMessages() { return std::exchange(messages_, {}); }

  // --- DISPLAY and CONTROLS: what the pipeline shows
  void writeCell(int col, int row, std::string_view text) override;
  void writeRow(int row, const pipeline::SHEETLINE& line) override { shown_.writeRow(row, line); }
  void clearSheet() override { shown_.clearSheet(); }
  void showMessage(std::string_view text) override;
  void showError(std::string_view text) override;
  void endProgram() override {}
  void appendNumber(int32_t num) override;
  void appendOutcome(pipeline::PAIR pair, std::string_view line) override { shown_.appendOutcome(pair, line); }
  void setCountLabel(pipeline::PAIR pair, std::string_view text) override { shown_.setCountLabel(pair, text); }
  void setStakeBox(pipeline::STAKEBOX box, std::string_view text, bool yellow) override {
    shown_.setStakeBox(box, text, yellow);
  }

 private:
  void stepBegin();
  void stepEnd();
  void rebuild();
  void afterEdit();
  void adopt(session::Session&& s);

  pipeline::SPINPIPE pipe_;
  session::Session session_;
  session::Rebuilt shown_;
  std::array<std::string, pipeline::SHEETCOLS> headings_;
  std::vector<int32_t> chart_;
  std::vector<Message> messages_;
  bool recording_ = false;
  bool rebuilding_ = false;
  bool rewrite_ = true;  // the journal holds nothing of this page yet
};

}  // namespace web
