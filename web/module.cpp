#include "module.h"

#include <algorithm>

#include "sheet_csv.h"
#include "xmodul.h"

namespace web {

App::App() : pipe_(*this, this) {
  pipe_.FORMCREATE();
  session_.setOptions(pipeline::SPINSETTINGS{});
}

// ------------------------------------------------------------------ actions

// Each action that reaches the engine is one player action of the session,
// recorded as the pipeline shows it.
void App::stepBegin() {
  session_.beginStep();
  recording_ = true;
}

void App::stepEnd() {
  recording_ = false;
  session_.endStep();
}

void App::play(int32_t number) {
  if (number < 0 || number > 36) return;
  stepBegin();
  session_.playNumber(pipe_, number);
  stepEnd();
}

void App::draw(int32_t count) {
  count = std::clamp(count, 0, 100);
  stepBegin();
  session_.playDraw(pipe_, count, pipeline::TICKCOUNT());  // a fresh seed at every click
  stepEnd();
}

void App::resetCn() {
  stepBegin();
  pipe_.RESETCN();
  session_.addReset(session::EntryKind::kResetCn);
  stepEnd();
}

void App::resetCarnet() {
  stepBegin();
  pipe_.RESETCARNET();
  session_.addReset(session::EntryKind::kResetCarnet);
  stepEnd();
}

void App::setOptions(int32_t prog, int32_t numStep, int32_t valStep, const std::string& valueText,
                     int32_t winLimit, int32_t loseLimit) {
  pipeline::SPINSETTINGS s;
  s.PROGRESSION = types::ISPLAN(prog) ? prog : types::HOLLANDESE;
  s.NUMSTEP = std::clamp(numStep, 2, 100);
  s.VALSTEP = std::clamp(valStep, 1, 100);
  s.VALUETEXT = valueText;
  s.WINLIMIT = std::clamp(winLimit, 0, 100);
  s.LOSELIMIT = std::clamp(loseLimit, 0, 100);
  session_.setOptions(s);
}

bool App::undo() {
  if (!session_.undo()) return false;
  afterEdit();
  return true;
}

bool App::redo() {
  if (!session_.redo()) return false;
  afterEdit();
  return true;
}

bool App::changeNumber(int32_t line, int32_t number) {
  if (line < 0 || number < 0 || number > 36 ||
      !session_.changeNumber(static_cast<size_t>(line), number))
    return false;
  afterEdit();
  return true;
}

bool App::deleteNumber(int32_t line) {
  if (line < 0 || !session_.deleteNumber(static_cast<size_t>(line))) return false;
  afterEdit();
  return true;
}

bool App::insertNumber(int32_t line, int32_t number) {
  std::string error;
  if (line < 0 || number < 0 || number > 36 ||
      !session_.insertNumber(static_cast<size_t>(line), number, error)) {
    if (!error.empty()) messages_.push_back({true, error});
    return false;
  }
  afterEdit();
  return true;
}

void App::newSession() {
  session::Session fresh;
  fresh.setOptions(session_.options());  // the player's options stay as they are
  session_ = std::move(fresh);
  rebuild();
  rewrite_ = true;
}

bool App::openSession(const std::string& name, const std::string& text) {
  auto refuse = [this](const std::string& why) {
    messages_.push_back({true, "Cannot open the session: " + why});
    return false;
  };
  if (const std::string why = session::notASession(text); !why.empty()) return refuse(name + ": " + why);
  session::Session s;
  std::string error;
  if (!s.load(text, session::Session::Source::kFile, error))
    return refuse(name + ": " + session::oneLine(error));
  adopt(std::move(s));
  return true;
}

int32_t App::resume(const std::string& journalText) {
  session::Session s;
  std::string error;
  if (!s.load(journalText, session::Session::Source::kJournal, error) || s.empty()) return -1;
  const auto count = static_cast<int32_t>(s.shownCount());
  adopt(std::move(s));
  return count;
}

void App::adopt(session::Session&& s) {
  session_ = std::move(s);
  rebuild();
  rewrite_ = true;
}

void App::afterEdit() {
  rebuild();
  rewrite_ = true;
}

// The session played again from a cleared engine, silently: a rebuild shows
// no message box for a past spin.
void App::rebuild() {
  xmodul::SETENGINECL();
  pipe_.SETPIPECL();
  shown_ = session::Rebuilt{};
  rebuilding_ = true;
  session_.play(pipe_);
  rebuilding_ = false;
}

// ------------------------------------------------------------ written forms

std::string App::csv() {
  // Exactly what quibelo-replay prints for the session's file. It is played
  // on the engine the page uses; the session then puts the engine back.
  std::string out = session::sheetCsv(session_);
  session::restoreEngine(session_);
  return out;
}

std::string App::journalDelta() {
  if (rewrite_) {
    rewrite_ = false;
    session_.markJournalled();
    return session_.serialize();
  }
  return session_.unjournalled();
}

// -------------------------------------------------------------------- state

std::string App::row(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= shown_.rows.size()) return {};
  const pipeline::SHEETROW cells = pipeline::SHEETTEXTS(shown_.rows[static_cast<size_t>(i)]);
  std::string out;
  for (int c = 0; c < pipeline::SHEETCOLS; ++c) {
    if (c) out += '\t';
    out += cells[static_cast<size_t>(c)].view();
  }
  return out;
}

// What the chart plots per row: "MS", "MG", and "MT" where "MP" names a bet.
const std::vector<int32_t>& App::chartData() {
  chart_.clear();
  chart_.reserve(shown_.rows.size() * 3);
  for (const pipeline::SHEETLINE& line : shown_.rows) {
    chart_.push_back(line.MS);
    chart_.push_back(line.MG);
    chart_.push_back(line.MP.empty() ? 0 : line.MT);
  }
  return chart_;
}

// ------------------------------------------------------- DISPLAY, CONTROLS

void App::writeCell(int col, int row, std::string_view text) {
  if (row == 0 && col >= 0 && col < pipeline::SHEETCOLS) headings_[static_cast<size_t>(col)] = text;
}

void App::appendNumber(int32_t num) {
  if (recording_) session_.addSpin(num);
  shown_.appendNumber(num);
}

void App::showMessage(std::string_view text) {
  if (!rebuilding_) messages_.push_back({false, std::string(text)});
}

void App::showError(std::string_view text) {
  if (!rebuilding_) messages_.push_back({true, std::string(text)});
}

}  // namespace web
