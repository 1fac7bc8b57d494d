// Figures of the window, measured offscreen in one run:
//   start-up to the shown window, against an empty QMainWindow;
//   one "RND" click of 100 draws with every display repainted;
//   a whole record sheet of 9990 spins entered on the pad;
//   "reset Carnet" on the full sheet;
//   a whole record sheet again with the chart page on show;
//   peak resident memory after the full sheet, against the empty window.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_util.h"
#include "chart.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;
using bench::settle;

long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

template <class Make>
double startup(Make make) {
  const auto a = Clock::now();
  auto* w = make();
  w->show();
  settle();
  const auto b = Clock::now();
  delete w;
  settle();
  return ms(a, b);
}

}  // namespace

// A program start as the player meets it: a new process builds the
// application and its window, shows it and paints it, then leaves at once.
// The third kind is an empty window with one line of text: the first text
// drawn pays for the font system, which an empty window never starts.
enum class Kind { kEmpty, kLabel, kForm };
int showOnly(int argc, char* argv[], Kind kind) {
  QApplication app(argc, argv);
  QMainWindow* w = kind == Kind::kForm ? new TForm1 : new QMainWindow;
  if (kind != Kind::kForm) w->resize(456, 242);
  if (kind == Kind::kLabel) w->setCentralWidget(new QLabel(QStringLiteral("QUIBELO")));
  w->show();
  settle();
  w->grab();  // the first full paint of the window
  std::fflush(stdout);
  _exit(0);
}

double processMs(const char* self, const char* mode) {
  const auto a = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(self, self, mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto b = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "start-up run %s failed\n", mode);
    std::exit(1);
  }
  return ms(a, b);
}

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "--empty") == 0) return showOnly(argc, argv, Kind::kEmpty);
  if (argc == 2 && std::strcmp(argv[1], "--label") == 0) return showOnly(argc, argv, Kind::kLabel);
  if (argc == 2 && std::strcmp(argv[1], "--form") == 0) return showOnly(argc, argv, Kind::kForm);

  // The window journals its session as it does for a player, but into a
  // directory of the benchmark's own (the start-up runs inherit it).
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toUtf8());

  {
    constexpr int kRuns = 11;
    std::vector<double> empty, label, form;
    processMs(argv[0], "--empty");  // the libraries into the page cache
    processMs(argv[0], "--form");
    for (int i = 0; i < kRuns; ++i) {
      empty.push_back(processMs(argv[0], "--empty"));
      label.push_back(processMs(argv[0], "--label"));
      form.push_back(processMs(argv[0], "--form"));
    }
    const double e = median(empty), l = median(label), f = median(form);
    std::printf("program start to shown window (process): QUIBELO %.1f ms, empty QMainWindow %.1f ms, ratio %.2f (goal <= 1.3)\n",
                f, e, f / e);
    std::printf("  against a QMainWindow showing one label: %.1f ms, ratio %.2f\n", l, f / l);
  }

  QApplication app(argc, argv);
  // Warm-up of both, so that neither pays for the first font or style load.
  // The memory baseline is the program with an empty window shown, before
  // any TForm1 exists.
  startup([] { return new QMainWindow; });
  const long emptykb = peakKb();
  startup([] {
    xmodul::SETENGINECL();
    return new TForm1;
  });

  constexpr int kRounds = 15;
  std::vector<double> empty, form;
  for (int i = 0; i < kRounds; ++i) {
    empty.push_back(startup([] { return new QMainWindow; }));
    form.push_back(startup([] {
      xmodul::SETENGINECL();
      return new TForm1;
    }));
  }
  const double emptyms = median(empty), formms = median(form);
  std::printf("window creation in a running program: TForm1 %.2f ms, empty QMainWindow %.2f ms\n",
              formms, emptyms);

  xmodul::SETENGINECL();
  TForm1 w;
  w.SETBOXHOOK([](TForm1::BOX, const QString&) {});  // stop advice would wait for a click
  w.show();
  settle();
  Ui::TForm1& ui = w.UI();

  // One "RND" of 100 draws, the Table page on show; the sheet is emptied
  // between rounds so that every round starts alike.
  ui.SpinEdit1->setValue(100);
  std::vector<double> rnd;
  for (int i = 0; i < 20; ++i) {
    const auto a = Clock::now();
    ui.Button2->click();
    settle();
    rnd.push_back(ms(a, Clock::now()));
    ui.Button4->click();
    settle();
  }
  std::printf("RND of 100 draws with the displays updated: median %.2f ms, worst %.2f ms (goal <= 20 ms)\n",
              median(rnd), *std::max_element(rnd.begin(), rnd.end()));

  // A whole sheet, clicked number by number, the window repainted as it goes.
  const auto fullsheet = [&w] {
    for (int i = 0; i < pipeline::XTLIM; ++i) {
      const int num = (i * 7 + i / 37) % 37;
      w.SPEEDBUTTON(num == 0 ? 37 : num)->click();
      if (i % 100 == 99) settle();
    }
    settle();
  };
  ui.Button4->click();
  settle();
  const auto a = Clock::now();
  fullsheet();
  const auto b = Clock::now();
  std::printf("9990 spins on the pad: %.0f ms (goal <= 1500 ms), sheet rows %d\n", ms(a, b),
              w.PIPE().YT);
  ui.PageControl1->setCurrentIndex(1);  // the sheet on show, scrolled to its foot
  settle();
  const long fullkb = peakKb();

  // An undo on the full sheet remakes every display from the session: the
  // whole sheet is played again and drawn anew, the sheet page on show. Redo
  // does the same the other way, so they alternate and the sheet stays full.
  {
    std::vector<double> undo, redo;
    for (int i = 0; i < 9; ++i) {
      auto t = Clock::now();
      const bool undone = w.UNDOSTEP();
      settle();
      undo.push_back(ms(t, Clock::now()));
      t = Clock::now();
      const bool redone = w.REDOSTEP();
      settle();
      redo.push_back(ms(t, Clock::now()));
      if (!undone || !redone) {
        std::fprintf(stderr, "undo or redo on the full sheet did nothing\n");
        return 1;
      }
    }
    std::printf("undo on a full sheet, sheet on show: median %.1f ms (redo %.1f ms), sheet rows %d\n",
                median(undo), median(redo), w.PIPE().YT);
  }

  const auto c = Clock::now();
  ui.Button4->click();
  settle();
  const auto d = Clock::now();
  std::printf("reset Carnet on a full sheet, sheet on show: %.2f ms (goal <= 50 ms)\n", ms(c, d));

  // The same sheet with the chart on show: the chart takes its points at
  // every pass of the event loop and repaints, as it would under a player.
  ui.PageControl1->setCurrentIndex(3);
  settle();
  const auto e = Clock::now();
  fullsheet();
  w.CHART()->flush();  // the last points, which may wait for the next redraw
  w.CHART()->repaint();
  const auto f = Clock::now();
  std::printf("9990 spins on the pad, chart page on show: %.0f ms (goal <= 1500 ms), points %d\n",
              ms(e, f), static_cast<int>(w.CHART()->bankedPoints().size()));

  std::printf("peak RSS: empty window %.1f MB, after a full sheet %.1f MB, difference %.1f MB (goal <= 64 MB)\n",
              emptykb / 1024.0, fullkb / 1024.0, (fullkb - emptykb) / 1024.0);
  return 0;
}
