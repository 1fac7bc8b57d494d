// Figures of the window's sessions, measured offscreen in one run, each
// until the window has shown the new state (events processed):
//   a whole record sheet of 9990 spins on the pad, without and with the
//   journal (the journal's share of it);
//   undo, and a correction of the first number, on a full sheet;
//   opening and resuming a session of 9990 numbers.
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <sys/resource.h>

#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

using CLOCK = std::chrono::steady_clock;

double MS(CLOCK::time_point a, CLOCK::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double MEDIAN(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void SETTLE() { QApplication::processEvents(); }

double TIMED(const std::function<void()>& f) {
  const auto a = CLOCK::now();
  f();
  SETTLE();
  return MS(a, CLOCK::now());
}

// A fresh window with the given journal ("" none).
std::unique_ptr<TForm1> FORM(const QString& journal) {
  xmodul::SETENGINECL();
  auto w = std::make_unique<TForm1>();
  w->SETBOXHOOK([](TForm1::BOX, const QString&) {});
  w->SETJOURNAL(journal);
  w->show();
  SETTLE();
  return w;
}

// Processor time of the whole process, every thread (the journal's too).
double CPUMS() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// A whole sheet clicked number by number, as the window benchmark does:
// wall time and processor time.
std::pair<double, double> FULLSHEET(TForm1& w) {
  const double cpu = CPUMS();
  const double wall = TIMED([&] {
    for (int i = 0; i < unit1::XTLIM; ++i) {
      const int num = (i * 7 + i / 37) % 37;
      w.SPEEDBUTTON(num == 0 ? 37 : num)->click();
      if (i % 100 == 99) SETTLE();
    }
  });
  return {wall, CPUMS() - cpu};
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString journal = dir.path() + "/state/quibelo/last-session.quibelo";

  // The machine is shared: the least of several alternated runs is the
  // figure least disturbed by others, wall and processor time both.
  constexpr int RUNS = 9;
  std::vector<double> offwall, onwall, offcpu, oncpu;
  for (int i = 0; i < RUNS; ++i) {
    const auto off = FULLSHEET(*FORM(QString()));
    const auto on = FULLSHEET(*FORM(journal));
    offwall.push_back(off.first);
    offcpu.push_back(off.second);
    onwall.push_back(on.first);
    oncpu.push_back(on.second);
  }
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("9990 spins on the pad, least of %d: wall %.0f ms without journal, %.0f ms with (%+.1f%%); processor %.0f ms without, %.0f ms with (%+.1f%%) (goal <= 2%%)\n",
              RUNS, least(offwall), least(onwall), 100.0 * (least(onwall) - least(offwall)) / least(offwall),
              least(offcpu), least(oncpu), 100.0 * (least(oncpu) - least(offcpu)) / least(offcpu));
  std::printf("  medians: wall %.0f / %.0f ms, processor %.0f / %.0f ms\n", MEDIAN(offwall),
              MEDIAN(onwall), MEDIAN(offcpu), MEDIAN(oncpu));

  auto w = FORM(journal);
  FULLSHEET(*w);
  std::vector<double> undo, change, insert;
  for (int i = 0; i < 15; ++i) {
    undo.push_back(TIMED([&] { w->UNDOSTEP(); }));
    TIMED([&] { w->REDOSTEP(); });
    change.push_back(TIMED([&] { w->CHANGENUMBER(0, i % 2 ? 5 : 6); }));
  }
  w->DELETENUMBER(0);
  for (int i = 0; i < 15; ++i) {
    insert.push_back(TIMED([&] { w->INSERTNUMBER(0, 9); }));
    TIMED([&] { w->UNDOSTEP(); });
  }
  // Undo and change ran on the 9990 numbers; the insertions on 9989 after
  // one was deleted, so that each has room.
  std::printf("full sheet of 9990 numbers (insertion: 9989 + 1 = %d): undo median %.1f ms (worst %.1f), correction of the first number median %.1f ms (worst %.1f), insertion median %.1f ms (goal <= 50 ms)\n",
              static_cast<int>(w->SESSION().shownCount()) + 1, MEDIAN(undo),
              *std::max_element(undo.begin(), undo.end()), MEDIAN(change),
              *std::max_element(change.begin(), change.end()), MEDIAN(insert));

  w->REDOSTEP();
  const QString file = dir.path() + "/full.quibelo";
  w->SAVESESSION(file);
  w.reset();

  std::vector<double> open, resume;
  for (int i = 0; i < 15; ++i) {
    auto o = FORM(journal);
    open.push_back(TIMED([&] { o->OPENSESSION(file); }));
  }
  for (int i = 0; i < 15; ++i) {
    auto r = FORM(journal);
    resume.push_back(TIMED([&] { r->RESUMESESSION(); }));
    if (r->SESSION().shownCount() != static_cast<size_t>(unit1::XTLIM))
      std::fprintf(stderr, "resume gave %zu numbers\n", r->SESSION().shownCount());
  }
  std::printf("9990-number session: open median %.1f ms (worst %.1f), resume median %.1f ms (worst %.1f) (goal <= 100 ms)\n",
              MEDIAN(open), *std::max_element(open.begin(), open.end()), MEDIAN(resume),
              *std::max_element(resume.begin(), resume.end()));
  return 0;
}
