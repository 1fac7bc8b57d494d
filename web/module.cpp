/*
 * Gathers a session file that arrives in pieces and turns the table's rows into chart lines. The
 * feed calls must come before openFed, which passes the buffer on; cancelReading throws it away
 * instead. The chart is worked out anew at each call into one member, so the reference handed back
 * shows the latest call's figures.
 */
#include "module.h"

#include <algorithm>
#include <utility>

namespace web {

void App::feed(std::string_view piece, size_t total) {
  // Room is taken with the first piece, capped so that a huge announced total claims no more than
  // one byte past the limit.
  if (incoming_.empty()) incoming_.reserve(std::min(total, table::kLargestFile + 1));
  if (incoming_.size() + piece.size() <= table::kLargestFile + 1) incoming_.append(piece);
}

table::Need App::openFed(const std::string& name) {
  // The exchange leaves the buffer empty, so the next file starts afresh.
  table_.handOver(std::exchange(incoming_, {}));
  return table_.openFed(name);
}

void App::cancelReading() {
  // Swapping with a temporary gives the memory back; clear() could keep a large file's capacity.
  std::string().swap(incoming_);
  table_.cancelReading();
}

const App::Chart& App::chart() {
  const auto& rows = table_.view().rows;
  const table::Settings& s = table_.options();
  table::Extremes e;
  std::vector<table::ChartRow> figures;
  figures.reserve(rows.size());
  for (const pipeline::SHEETLINE& line : rows) {
    figures.push_back(table::chartRow(line));
    e.add(figures.back());
  }
  // The axes come first because both stop lines are drawn from them.
  chart_.axes = table::chartAxes(e, static_cast<int32_t>(rows.size()), s.WINLIMIT, s.LOSELIMIT);
  chart_.lines.clear();
  const auto& styles = table::lineStyles();
  table::Points banked;
  banked.reserve(figures.size());
  for (size_t i = 0; i < figures.size(); ++i) banked.push_back({double(i + 1), double(figures[i].banked)});
  auto flat = [](const table::Points& p) {
    std::vector<double> out;
    out.reserve(p.size() * 2);
    for (const auto& xy : p) out.insert(out.end(), {xy[0], xy[1]});
    return out;
  };
  for (size_t k = 0; k < styles.size(); ++k) {
    ChartLine line{&styles[k], {}};
    // The place in the style list doubles as the Line value, so both must keep the same order.
    switch (static_cast<table::Line>(k)) {
      case table::Line::kStopWin:
        line.points = flat(table::stopWinLine(chart_.axes, s.WINLIMIT));
        break;
      case table::Line::kStopLose:
        line.points = flat(table::stopLoseLine(banked, chart_.axes, s.LOSELIMIT));
        break;
      case table::Line::kTotal:
      case table::Line::kBanked:
      case table::Line::kStake:
        line.points.reserve(figures.size() * 2);
        for (size_t i = 0; i < figures.size(); ++i) {
          const table::ChartRow& r = figures[i];
          const auto which = static_cast<table::Line>(k);
          const int32_t y = which == table::Line::kTotal ? r.total : which == table::Line::kBanked ? r.banked : r.stake;
          line.points.insert(line.points.end(), {double(i + 1), double(y)});
        }
        break;
    }
    if (!line.points.empty()) chart_.lines.push_back(std::move(line));
  }
  return chart_;
}

}  // namespace web
