// The full-sheet rebuild in the window, alone: a record sheet of 9990 rows
// clicked on the pad with the journal kept, then ROUNDS undos, each followed
// by the redo that fills the sheet again, each timed until the window has
// shown it (events processed): first with the Table page on show, then with
// the sheet (the CARNET page) on show, at its foot; then, the sheet on
// show, ROUNDS undos of a correction of the first number, after which every
// row is shown again.
//
//   undo_bench [ROUNDS] [DIR]   (ROUNDS: 15 on each page; DIR: where to
//                                write, after the first undo, the record
//                                sheet as exported (undo.csv) and the journal
//                                as it then stands (undo.quibelo), and the
//                                same after a change, a deletion and an
//                                insertion (change.*, delete.*, insert.*), to
//                                compare two builds)
//
// With a small ROUNDS it suits callgrind: the undos are the calls of
// undoOnTablePage(), undoOnSheetPage() and undoWholeSheet(), e.g.
//   valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*undoOnSheetPage*' undo_bench 3
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_util.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;
using bench::settle;

// Apart, so that a profiler can count exactly what one undo costs, the
// window's drawing included; one function for each page, unlike enough
// that the optimizer does not fold them into one.
bool undoOnce(TForm1& w) {
  const bool done = w.UNDOSTEP();
  settle();
  return done;
}

volatile int undosOnTablePage = 0, undosOnSheetPage = 0;  // bodies unlike
[[gnu::noinline]] bool undoOnTablePage(TForm1& w) {
  undosOnTablePage = undosOnTablePage + 1;
  return undoOnce(w);
}
[[gnu::noinline]] bool undoOnSheetPage(TForm1& w) {
  undosOnSheetPage = undosOnSheetPage + 1;
  return undoOnce(w);
}

// An undo of a correction of the first number: every row after it changes,
// so the whole sheet is shown again.
[[gnu::noinline]] bool undoWholeSheet(TForm1& w) { return undoOnce(w); }

bool redoOnce(TForm1& w) {
  const bool done = w.REDOSTEP();
  settle();
  return done;
}

bool copyOut(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const QString dump = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  QTemporaryDir dir;
  qputenv("XDG_STATE_HOME", (dir.path() + "/xdg").toUtf8());
  const QString journal = dir.path() + "/journal.quibelo";

  xmodul::SETENGINECL();
  TForm1 w;
  w.SETBOXHOOK([](TForm1::BOX, const QString&) {});
  w.SETJOURNAL(journal);
  w.show();
  settle();
  for (int i = 0; i < pipeline::XTLIM; ++i) {
    const int num = (i * 7 + i / 37) % 37;
    w.SPEEDBUTTON(num == 0 ? 37 : num)->click();
    if (i % 100 == 99) settle();
  }
  settle();

  bool dumped = dump.isEmpty();
  for (const int page : {0, 1}) {  // Table, CARNET
    w.UI().PageControl1->setCurrentIndex(page);
    settle();
    std::vector<double> undo, redo;
    for (int i = 0; i < rounds; ++i) {
      auto t = Clock::now();
      const bool undone = page == 0 ? undoOnTablePage(w) : undoOnSheetPage(w);
      undo.push_back(ms(t, Clock::now()));
      if (!dumped) {
        dumped = true;
        if (!w.EXPORTCSV(dump + "/undo.csv") || !copyOut(journal, dump + "/undo.quibelo"))
          std::fprintf(stderr, "could not write to %s\n", qPrintable(dump));
      }
      t = Clock::now();
      const bool redone = redoOnce(w);
      redo.push_back(ms(t, Clock::now()));
      if (!undone || !redone) {
        std::fprintf(stderr, "undo or redo on the full sheet did nothing\n");
        return 1;
      }
    }
    std::printf("undo on a full sheet of %d rows, %s on show: median %.2f ms (least %.2f), redo median %.2f ms, %d rounds\n",
                pipeline::XTLIM, page == 0 ? "Table page" : "sheet", median(undo),
                *std::min_element(undo.begin(), undo.end()), median(redo), rounds);
  }
  {
    std::vector<double> undo;
    for (int i = 0; i < rounds; ++i) {
      if (!w.CHANGENUMBER(0, i % 2 ? 5 : 6)) {
        std::fprintf(stderr, "a correction of the first number did nothing\n");
        return 1;
      }
      settle();
      const auto t = Clock::now();
      if (!undoWholeSheet(w)) return 1;
      undo.push_back(ms(t, Clock::now()));
    }
    std::printf("undo of a correction of the first number (every row shown again), sheet on show: median %.2f ms (least %.2f), %d rounds\n",
                median(undo), *std::min_element(undo.begin(), undo.end()), rounds);
  }
  // The same files after corrections in the middle of the sheet and near
  // its start.
  const auto keep = [&](const QString& name) {
    if (!dump.isEmpty() &&
        (!w.EXPORTCSV(dump + "/" + name + ".csv") || !copyOut(journal, dump + "/" + name + ".quibelo")))
      std::fprintf(stderr, "could not write to %s\n", qPrintable(dump));
  };
  if (!w.CHANGENUMBER(5000, 0) || (keep("change"), !w.DELETENUMBER(100)) ||
      (keep("delete"), !w.INSERTNUMBER(7, 36))) {
    std::fprintf(stderr, "a correction on the full sheet did nothing\n");
    return 1;
  }
  keep("insert");
  return 0;
}
