#pragma once
// The web edition's module: the table (table/) on the browser's storage
// (WebShelf), for a page that draws what the table reports and hands it the
// player's input. Every rule and every question lives in the table; the page
// holds none.
//
// The JavaScript interface (bindings.cpp binds it with embind; web/README.md
// tells how the page uses it) is the class App, created once per page:
//
//   start-up: restoreJournal(text), restoreKept(id, when, text),
//     restoreAside(id), storageFailed(why) hand over what the browser's
//     storage held; then start() -> Need.
//   actions: play(n), draw(count), resetCn(), resetCarnet(),
//     setOptions(prog, numStep, valStep, valueText, winLimit, loseLimit),
//     undo(), redo(), changeNumber(line, n), deleteNumber(line),
//     insertNumber(line, n), insertRefusal(line);
//     key(kind, digit) -> what a key of the number entry did (Keypad);
//   sessions (each -> Need): newSession(), feed(piece) then openFed(name),
//     save(), saveAs(), resumePrevious(id); previous() -> [[id, description]];
//     exportCsv(name); csv(); sessionText();
//   a held command: question() -> {kind, title, text, choices, cancel},
//     answer(choice), suggestedName(), savePath(name), written(ok, why) (the
//     session file of Need.kWriting saved, or not, and why), readStep(ms),
//     readProgress(), cancelReading(), succeeded();
//   what to draw: numberCount(), number(i), outcomeCount(m), outcome(m, i),
//     outcomeLines(m, from, to) (lines [from, to) of a memo joined by line ends),
//     countLabel(m), boxText(b), boxYellow(b), rowCount(), row(i), heading(c),
//     chart(whatIf) (axes, ticks and lines with their styles; with whatIf,
//     each plan's course too), stats(window) (the stats page's figures as
//     the table reports them), options(), title(),
//     unsaved(), canUndo(), canRedo(), ended(), generation(),
//     unchangedNumbers() (the number list's lines alike from its start with
//     those of the generation before, which a page that drew it keeps),
//     takeMessages() -> [[kind, text]], takeOperations() -> what to store and
//     save, in order (see WebShelf).
//   the table's rules: colourOf(n), range(field), clampTo(field, v),
//     valueAfterSteps(numStep, valStep), valueProblem(text), isWheelNumber(n),
//     offWheel(text), openElsewhere() (the question before taking the session
//     over from another tab), elsewhereText(which) ("elsewhere", "takenOver":
//     what a tab shows while another plays), sheetColumns(hidden) -> [{heading, pinned, shown}] (the
//     record sheet's columns on a narrow screen, for the player's choice kept
//     as the hidden ones' headings), sheetHidden([shown]) -> that choice.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules.h"
#include "table.h"
#include "web_shelf.h"

namespace web {

class App {
 public:
  App() : table_(shelf_) {}

  WebShelf& shelf() { return shelf_; }
  table::Table& table() { return table_; }
  table::Keypad& keypad() { return keypad_; }

  // The chart's model for the rows on show: axes, then each line's points
  // as x, y pairs; with whatIf, the four plans' courses over the same
  // numbers come first (drawn under the player's own), and the axes hold
  // them too.
  struct ChartLine {
    std::string name;
    const table::LineStyle* style = nullptr;
    std::vector<double> points;
  };
  struct Chart {
    table::Axes axes;
    std::vector<ChartLine> lines;
  };
  const Chart& chart(bool whatIf = false);

  // A file the page reads in pieces, gathered here in one buffer of its
  // whole size, then handed to the table at once: a buffer grown piece by
  // piece copies itself over and over and would hold the page for a large
  // file. Past the size no session file has, nothing more is kept: the
  // table refuses the file as too large.
  void feed(std::string_view piece, size_t total);
  table::Need openFed(const std::string& name);
  void cancelReading();

 private:
  std::string incoming_;
  WebShelf shelf_;
  table::Table table_;
  table::Keypad keypad_;
  Chart chart_;
};

}  // namespace web
