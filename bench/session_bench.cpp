// Figures of the window's sessions, measured offscreen in one run, each
// until the window has shown the new state (events processed):
//   a whole record sheet of 9990 spins on the pad, without and with the
//   journal (the journal's share of it);
//   undo, and a correction of the first number, on a full sheet;
//   opening and resuming a session of 9990 numbers;
//   opening a 50 MB session file: the whole time, and the longest pause of
//   the window's event loop meanwhile (a progress dialog runs through it).
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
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

#include "bench_util.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;
using bench::settle;

double timed(const std::function<void()>& f) {
  const auto a = Clock::now();
  f();
  settle();
  return ms(a, Clock::now());
}

// A fresh window with the given journal ("" none).
std::unique_ptr<TForm1> form(const QString& journal) {
  xmodul::SETENGINECL();
  auto w = std::make_unique<TForm1>();
  w->SETBOXHOOK([](TForm1::BOX, const QString&) {});
  w->SETJOURNAL(journal);
  w->show();
  settle();
  return w;
}

// Processor time of the whole process, every thread (the journal's too).
double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// A whole sheet clicked number by number, as the window benchmark does:
// wall time and processor time.
std::pair<double, double> fullSheet(TForm1& w) {
  const double cpu = cpuMs();
  const double wall = timed([&] {
    for (int i = 0; i < pipeline::XTLIM; ++i) {
      const int num = (i * 7 + i / 37) % 37;
      w.SPEEDBUTTON(num == 0 ? 37 : num)->click();
      if (i % 100 == 99) settle();
    }
  });
  return {wall, cpuMs() - cpu};
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  // Every window claims a journal of the state folder: the run's own.
  qputenv("XDG_STATE_HOME", (dir.path() + "/xdg").toUtf8());
  const QString journal = dir.path() + "/state/quibelo/last-session.quibelo";

  // The machine is shared: the least of several alternated runs is the
  // figure least disturbed by others, wall and processor time both.
  constexpr int kRuns = 9;
  std::vector<double> offwall, onwall, offcpu, oncpu;
  for (int i = 0; i < kRuns; ++i) {
    const auto off = fullSheet(*form(QString()));
    const auto on = fullSheet(*form(journal));
    offwall.push_back(off.first);
    offcpu.push_back(off.second);
    onwall.push_back(on.first);
    oncpu.push_back(on.second);
  }
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("9990 spins on the pad, least of %d: wall %.0f ms without journal, %.0f ms with (%+.1f%%); processor %.0f ms without, %.0f ms with (%+.1f%%) (goal <= 2%%)\n",
              kRuns, least(offwall), least(onwall), 100.0 * (least(onwall) - least(offwall)) / least(offwall),
              least(offcpu), least(oncpu), 100.0 * (least(oncpu) - least(offcpu)) / least(offcpu));
  std::printf("  medians: wall %.0f / %.0f ms, processor %.0f / %.0f ms\n", median(offwall),
              median(onwall), median(offcpu), median(oncpu));

  auto w = form(journal);
  fullSheet(*w);
  std::vector<double> undo, change, insert;
  for (int i = 0; i < 15; ++i) {
    undo.push_back(timed([&] { w->UNDOSTEP(); }));
    timed([&] { w->REDOSTEP(); });
    change.push_back(timed([&] { w->CHANGENUMBER(0, i % 2 ? 5 : 6); }));
  }
  w->DELETENUMBER(0);
  for (int i = 0; i < 15; ++i) {
    insert.push_back(timed([&] { w->INSERTNUMBER(0, 9); }));
    timed([&] { w->UNDOSTEP(); });
  }
  // Undo and change ran on the 9990 numbers; the insertions on 9989 after
  // one was deleted, so that each has room.
  std::printf("full sheet of 9990 numbers (insertion: 9989 + 1 = %d): undo median %.1f ms (worst %.1f), correction of the first number median %.1f ms (worst %.1f), insertion median %.1f ms (goal <= 50 ms)\n",
              static_cast<int>(w->SESSION().shownCount()) + 1, median(undo),
              *std::max_element(undo.begin(), undo.end()), median(change),
              *std::max_element(change.begin(), change.end()), median(insert));

  w->REDOSTEP();
  const QString file = dir.path() + "/full.quibelo";
  w->SAVESESSION(file);
  w.reset();

  std::vector<double> open, resume;
  for (int i = 0; i < 15; ++i) {
    auto o = form(journal);
    open.push_back(timed([&] { o->OPENSESSION(file); }));
  }
  for (int i = 0; i < 15; ++i) {
    // Opening kept the journal's session among the previous ones: the
    // journal to resume is put back each time.
    QFile::remove(journal);
    QFile::copy(file, journal);
    auto r = form(journal);
    resume.push_back(timed([&] { r->RESUMESESSION(); }));
    if (r->SESSION().shownCount() != static_cast<size_t>(pipeline::XTLIM))
      std::fprintf(stderr, "resume gave %zu numbers\n", r->SESSION().shownCount());
  }
  std::printf("9990-number session: open median %.1f ms (worst %.1f), resume median %.1f ms (worst %.1f) (goal <= 100 ms)\n",
              median(open), *std::max_element(open.begin(), open.end()), median(resume),
              *std::max_element(resume.begin(), resume.end()));

  // A 50 MB permanence: far more than a sheet, so the window asks, and is
  // told to open the first 9990 numbers.
  const QString big = dir.path() + "/big.quibelo";
  {
    QFile f(big);
    f.open(QIODevice::WriteOnly);
    QByteArray line;
    for (int i = 0; i < 36; ++i) line += QByteArray::number((i * 7) % 37) + ' ';
    line += "0\n";
    for (qint64 n = 0; n < (qint64{50} << 20); n += line.size()) f.write(line);
  }
  std::vector<double> bigOpen, bigPause;
  for (int i = 0; i < 3; ++i) {
    auto o = form(journal);
    o->SETCHOICEHOOK([](const QString&, const QStringList& answers) { return answers.first(); });
    double longest = 0;
    auto last = Clock::now();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      longest = std::max(longest, ms(last, now));
      last = now;
    });
    tick.start(0);
    last = Clock::now();
    bigOpen.push_back(timed([&] { o->OPENSESSION(big); }));
    tick.stop();
    longest = std::max(longest, ms(last, Clock::now()));
    bigPause.push_back(longest);
    if (o->SESSION().shownCount() != static_cast<size_t>(pipeline::XTLIM))
      std::fprintf(stderr, "the 50 MB file gave %zu numbers\n", o->SESSION().shownCount());
  }
  std::printf("50 MB session file, first 9990 numbers opened: median %.0f ms; longest pause of the event loop meanwhile median %.0f ms (worst %.0f)\n",
              median(bigOpen), median(bigPause), *std::max_element(bigPause.begin(), bigPause.end()));
  return 0;
}
