/*
 * Builds a result page as one HTML string, each helper returning a fragment that its caller
 * appends. renderHtml writes the options list, then a section per plan, then the table of all
 * plans. For a plan with sessions, histogram sorts its values into bars, histogramSvg draws them
 * and histogramFigure adds the caption, once for nets and once for drawdowns, with endsFigure
 * between them. optionsValue makes the JSON object that optionsList later reads, so the two must
 * agree on the key names and on null meaning no permanence. The helpers keep no state between
 * calls.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

#include "session.h"

namespace sim {

namespace {

// The chart's drawing area, in the SVG's own units: a narrow view box, so
// that its text stays legible when a phone shows it at its full width.
constexpr int kWidth = 320, kHeight = 170;
// The margins leave room for text outside the bars: the percentages end 4 units left of kLeft, and
// kBottom holds two rows, the zero label above and the ends of the range below. The drawing area
// left over is 320 - 40 - 8 = 272 wide and 170 - 10 - 34 = 126 high.
constexpr int kLeft = 40, kRight = 8, kTop = 10, kBottom = 34;
constexpr int kMaxBins = 32;

// The colours of the ends, in the order of kEndNames.
constexpr const char* kEndColours[kEndCount] = {"#2e7d32", "#c62828", "#6a1b9a", "#1565c0",
                                                "#757575"};

// Makes text fit for element content and for double-quoted attributes. A single quote passes
// unchanged, so an attribute built from the result must use double quotes. Pass raw text: a second
// pass would turn &amp; into &amp;amp;.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string number(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A percentage without its sign, to one decimal: 1 of 3 gives 33.3. A total of zero gives a plain
// 0 instead of dividing by it.
std::string share(uint64_t count, uint64_t total) {
  if (total == 0) return "0";
  return number(100.0 * static_cast<double>(count) / static_cast<double>(total), 1);
}

// A histogram of a distribution over its 1st (or its lowest value) to 99th
// percentile, in at most
// kMaxBins bars of one whole width; the sessions outside it are told in the
// caption, not drawn, so that a few huge values cannot flatten the rest.
struct Histogram {
  // Bar i covers low + i * width up to low + (i + 1) * width - 1, both included; below and above
  // count sessions, not distinct values.
  Int128 low = 0, width = 1;
  std::vector<uint64_t> bins;
  uint64_t below = 0, above = 0;
};

// Needs at least one pair, in ascending order of value, as the first and last pairs are taken for
// the lowest and highest. With fromLowest nothing can fall below the range.
Histogram histogram(const Distribution::Pairs& sorted, uint64_t sessions, bool fromLowest) {
  Histogram h;
  Int128 low = fromLowest ? sorted.front().first : percentile(sorted, sessions, 1);
  Int128 high = percentile(sorted, sessions, 99);
  // When both ends meet, the percentiles would leave a single value to draw, so the whole range is
  // taken instead and nothing is left out. If there is just one distinct value, the span is 1 and
  // a single bar results.
  if (low == high) {
    low = sorted.front().first;
    high = sorted.back().first;
  }
  const Int128 span = high - low + 1;
  h.low = low;
  // Both divisions round up. From -100 to 250 the span is 351, the width (351 + 31) / 32 = 11 and
  // the bar count (351 + 10) / 11 = 32. Rounding the width down to 10 would need 36 bars, more
  // than kMaxBins.
  h.width = (span + kMaxBins - 1) / kMaxBins;
  h.bins.assign(static_cast<size_t>((span + h.width - 1) / h.width), 0);
  for (const auto& [value, count] : sorted) {
    if (value < low) {
      h.below += count;
    } else if (value > high) {
      h.above += count;
    } else {
      // The value lies between low and high here, so the index stays inside bins: in the example
      // above, 250 lands in (250 + 100) / 11 = 31, the last of 32.
      h.bins[static_cast<size_t>((value - low) / h.width)] += count;
    }
  }
  return h;
}

std::string svgOpen(const std::string& label) {
  return "<svg viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
         "\" role=\"img\" aria-label=\"" + escaped(label) + "\">";
}

// Escapes the content but not the anchor, which must be one of SVG's own words such as start,
// middle or end.
std::string text(double x, double y, const std::string& anchor, const std::string& content) {
  return "<text x=\"" + number(x, 1) + "\" y=\"" + number(y, 1) + "\" text-anchor=\"" + anchor +
         "\">" + escaped(content) + "</text>";
}

// The bars of a histogram; `signedColours`: below zero red, from zero green.
std::string histogramSvg(const Histogram& h, uint64_t sessions, const std::string& label,
                         bool signedColours) {
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // At least 1, since the bar heights are divided by it. The tallest bar fills the full plot
  // height, so heights compare bars within one chart, not between charts.
  const uint64_t peak = std::max<uint64_t>(1, *std::max_element(h.bins.begin(), h.bins.end()));
  const double barW = plotW / static_cast<double>(h.bins.size());
  std::string svg = svgOpen(label);
  // Axes: the share of sessions of the tallest bar, and the value range.
  svg += "<line class=\"axis\" x1=\"" + std::to_string(kLeft) + "\" y1=\"" +
         std::to_string(kTop + static_cast<int>(plotH)) + "\" x2=\"" +
         std::to_string(kWidth - kRight) + "\" y2=\"" +
         std::to_string(kTop + static_cast<int>(plotH)) + "\"/>";
  svg += text(kLeft - 4, kTop + 8, "end", share(peak, sessions) + "%");
  svg += text(kLeft - 4, kTop + plotH, "end", "0");
  for (size_t i = 0; i < h.bins.size(); ++i) {
    const Int128 from = h.low + static_cast<Int128>(i) * h.width;
    const Int128 to = from + h.width - 1;
    const double height = plotH * static_cast<double>(h.bins[i]) / static_cast<double>(peak);
    const double x = kLeft + barW * static_cast<double>(i);
    // A bar that holds values on both sides of zero stays neutral. With low -100 and width 11, bar
    // 8 covers -12 to -2 and is a loss, bar 9 covers -1 to 9 and is plain, bar 10 covers 10 to 20
    // and is a gain.
    const char* cls = !signedColours ? "bar" : (to < 0 ? "bar loss" : (from >= 0 ? "bar gain" : "bar"));
    const std::string range =
        h.width == 1 ? toDecimal(from) : toDecimal(from) + " to " + toDecimal(to);
    // Half a unit is left free on each side, so neighbouring bars stay apart. With 32 bars each
    // slot is 272 / 32 = 8.5 units and the bar 7.5. The title element gives the exact range and
    // count as a tooltip.
    svg += "<rect class=\"" + std::string(cls) + "\" x=\"" + number(x + 0.5, 1) + "\" y=\"" +
           number(kTop + plotH - height, 1) + "\" width=\"" + number(std::max(barW - 1, 0.5), 1) +
           "\" height=\"" + number(height, 1) + "\"><title>" + escaped(range) + ": " +
           std::to_string(h.bins[i]) + " sessions (" + share(h.bins[i], sessions) +
           "%)</title></rect>";
  }
  // A line at zero when the range crosses it.
  const Int128 end = h.low + static_cast<Int128>(h.bins.size()) * h.width;
  if (signedColours && h.low < 0 && end > 0) {
    // Places zero by its share of the drawn range: with low -100 and end 252 it is 100 / 352 of
    // 272 units, about 77.3 to the right of kLeft.
    const double x = kLeft + plotW * static_cast<double>(-h.low) / static_cast<double>(end - h.low);
    svg += "<line class=\"zero\" x1=\"" + number(x, 1) + "\" y1=\"" + std::to_string(kTop) +
           "\" x2=\"" + number(x, 1) + "\" y2=\"" + std::to_string(kTop + static_cast<int>(plotH)) +
           "\"/>";
    // Set 14 units above the labels of the range ends, so that a zero close to either edge doesn't
    // overprint them.
    svg += text(x, kHeight - 18, "middle", "0");
  }
  svg += text(kLeft, kHeight - 4, "start", toDecimal(h.low));
  svg += text(kWidth - kRight, kHeight - 4, "end", toDecimal(end - 1));
  svg += "</svg>";
  return svg;
}

// Nets are drawn from their 1st percentile and coloured by sign; drawdowns,
// which pile up at their low end, from their lowest value.
std::string histogramFigure(const Distribution& d, uint64_t sessions, const std::string& title,
                            bool signedColours) {
  // signedColours also picks the start of the range: signed charts begin at the 1st percentile,
  // the others at the lowest value.
  const Histogram h = histogram(d.sorted(), sessions, !signedColours);
  std::string caption = title;
  if (h.width > 1) caption += ", bars of " + toDecimal(h.width);
  std::string out = "<figure>" + histogramSvg(h, sessions, title, signedColours) +
                    "<figcaption>" + escaped(caption);
  if (h.below + h.above > 0) {
    std::string parts;
    if (h.below > 0) parts = std::to_string(h.below) + " below " + toDecimal(h.low);
    if (h.above > 0) {
      parts += std::string(parts.empty() ? "" : ", ") + std::to_string(h.above) + " above " +
               toDecimal(h.low + static_cast<Int128>(h.bins.size()) * h.width - 1);
    }
    // Reached when sessions were left out, which rules out the whole-range fallback in histogram,
    // so the percentiles named here are the ones used.
    out += "<br><small>not drawn: " + parts + " (the bars end at the 99th percentile" +
           std::string(signedColours ? " and begin at the 1st" : "") + ")</small>";
  }
  return out + "</figcaption></figure>";
}

// One stacked strip: each end takes its share of the full width, 2500 of 10000 sessions being 80
// of 320 units, and x carries the left edge on to the next. Divides by p.sessions, so it must not
// be zero.
std::string endsFigure(const PlanStats& p) {
  std::string svg = "<svg viewBox=\"0 0 " + std::to_string(kWidth) +
                    " 28\" role=\"img\" aria-label=\"how the sessions ended\">";
  double x = 0;
  for (int e = 0; e < kEndCount; ++e) {
    if (p.ends[e] == 0) continue;
    const double w = kWidth * static_cast<double>(p.ends[e]) / static_cast<double>(p.sessions);
    svg += "<rect x=\"" + number(x, 2) + "\" y=\"0\" width=\"" + number(w, 2) +
           "\" height=\"28\" fill=\"" + kEndColours[e] + "\"><title>" +
           std::string(kEndNames[e]) + ": " + std::to_string(p.ends[e]) + " sessions (" +
           share(p.ends[e], p.sessions) + "%)</title></rect>";
    x += w;
  }
  svg += "</svg>";
  std::string legend = "<ul class=\"legend\">";
  // Ends with no sessions are listed too, unlike in the strip, so the legend has the same entries
  // for each plan.
  for (int e = 0; e < kEndCount; ++e) {
    legend += "<li><span class=\"swatch\" style=\"background:" + std::string(kEndColours[e]) +
              "\"></span>" + std::string(kEndNames[e]) + " " + share(p.ends[e], p.sessions) +
              "%</li>";
  }
  legend += "</ul>";
  return "<figure>" + svg + "<figcaption>How the sessions ended</figcaption>" + legend +
         "</figure>";
}

// The options as a list, in the order the JSON holds them.
std::string optionsList(const json::Document& options) {
  std::string out = "<dl class=\"options\">";
  // The contains test must come first: indexing a const document with a missing key is undefined
  // in nlohmann-json.
  const bool random = options.contains("permanence") && options["permanence"].is_null();
  for (const auto& [key, value] : options.items()) {
    if (key == "stride" && random) continue;  // a permanence's only
    std::string shown;
    if (key == "plans") {
      for (const json::Document& p : value) {
        const auto n = json::toInteger(p);
        if (!shown.empty()) shown += ", ";
        // An entry that doesn't read as an integer is shown under the name planName gives for 0.
        shown += planName(static_cast<int32_t>(n.value_or(0)));
      }
    } else if (key == "permanence") {
      if (value.is_null()) {
        shown = "random numbers";
      } else {
        shown = "a permanence of " + json::write(value["numbers"]);
        // Takes off the newline that json::write puts at the end of its text.
        shown.pop_back();
        shown += " numbers";
      }
    } else {
      shown = json::write(value);
      shown.pop_back();
    }
    std::string name = key;
    std::replace(name.begin(), name.end(), '_', ' ');
    out += std::string(key == "plans" ? "<div class=\"wide\">" : "<div>") + "<dt>" + escaped(name) + "</dt><dd>" + escaped(shown) + "</dd></div>";
  }
  return out + "</dl>";
}

// One column per plan, in the order given; the empty first heading stands above the row labels.
std::string tableHtml(const std::vector<PlanStats>& plans) {
  std::string out = "<div class=\"scroll\"><table><thead><tr><th></th>";
  for (const PlanStats& p : plans) out += "<th>" + escaped(planName(p.plan)) + "</th>";
  out += "</tr></thead><tbody>";
  for (const TableRow& row : tableRows(plans)) {
    out += "<tr><th>" + escaped(row.label) + "</th>";
    for (const std::string& cell : row.cells) out += "<td>" + escaped(cell) + "</td>";
    out += "</tr>";
  }
  return out + "</tbody></table></div>";
}

// The class names here must match those written by the functions above. The rules for gain and
// loss have the same weight as the one for bar and must follow it, or bars carrying two classes
// would lose their sign colour. The dark scheme replaces the variables alone, so the colours in
// kEndColours stay the same in both.
constexpr const char* kStyle = R"(
:root{color-scheme:light dark;--fg:#1b1b1b;--bg:#fafafa;--muted:#666;--card:#fff;--line:#ccc;--bar:#546e7a;--gain:#2e7d32;--loss:#c62828}
@media (prefers-color-scheme:dark){:root{--fg:#e8e8e8;--bg:#121212;--muted:#aaa;--card:#1e1e1e;--line:#444;--bar:#90a4ae;--gain:#66bb6a;--loss:#ef5350}}
*{box-sizing:border-box}
body{margin:0;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:var(--fg);background:var(--bg)}
main{max-width:1100px;margin:0 auto;padding:1rem}
h1{font-size:1.4rem;margin:.2rem 0 1rem}
h2{font-size:1.15rem;margin:0 0 .5rem}
section{background:var(--card);border:1px solid var(--line);border-radius:8px;padding:1rem;margin:0 0 1rem}
.lead{color:var(--muted);margin:0 0 .75rem}
.charts{display:grid;gap:1rem;grid-template-columns:repeat(auto-fit,minmax(260px,1fr))}
figure{margin:0}
figcaption{font-size:.9rem;color:var(--muted);margin-top:.25rem}
svg{display:block;width:100%;height:auto}
svg text{font-size:10px;fill:var(--muted)}
.axis,.zero{stroke:var(--muted);stroke-width:1}
.zero{stroke-dasharray:3 2}
.bar{fill:var(--bar)}.gain{fill:var(--gain)}.loss{fill:var(--loss)}
.legend{list-style:none;padding:0;margin:.4rem 0 0;display:flex;flex-wrap:wrap;gap:.3rem .9rem;font-size:.9rem}
.swatch{display:inline-block;width:.8em;height:.8em;border-radius:2px;margin-right:.3em;vertical-align:-.05em}
.options{display:grid;grid-template-columns:repeat(auto-fill,minmax(120px,1fr));gap:.3rem 1rem;margin:0}
.options .wide{grid-column:1/-1}
.options div{min-width:0}.options dt{font-size:.8rem;color:var(--muted)}.options dd{margin:0;overflow-wrap:anywhere}
.scroll{overflow-x:auto}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;font-size:.9rem;width:100%}
th,td{padding:.25rem .5rem;border-bottom:1px solid var(--line);white-space:nowrap}
td{text-align:right}tbody th{text-align:left;font-weight:normal;color:var(--muted)}
)";

}  // namespace

std::string renderHtml(const json::Document& options, const std::vector<PlanStats>& plans) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>quibelo-sim: the plans compared</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<main>\n<h1>quibelo-sim: the plans compared</h1>\n";
  out += "<section><h2>The run</h2>" + optionsList(options) + "</section>\n";
  const std::vector<TableRow> rows = tableRows(plans);
  // Finds a figure by its row label, so the lead line shows the same text as the table. The labels
  // asked for below must match those of tableRows exactly: a renamed row raises no error and shows
  // as a dash.
  auto cell = [&](std::string_view label, size_t plan) -> std::string {
    for (const TableRow& r : rows)
      if (r.label == label) return r.cells[plan];
    return "-";
  };
  for (size_t i = 0; i < plans.size(); ++i) {
    const PlanStats& p = plans[i];
    out += "<section class=\"plan\"><h2>" + escaped(planName(p.plan)) + "</h2>";
    // Must come before the figures: histogram reads the first pair of the distribution, and
    // endsFigure divides by the session count.
    if (p.sessions == 0) {
      out += "<p class=\"lead\">no sessions</p></section>\n";
      continue;
    }
    out += "<p class=\"lead\">" + std::to_string(p.sessions) + " sessions; net per session " +
           escaped(cell("net mean", i)) + " on average, median " + escaped(cell("net p50", i)) +
           "; edge " + escaped(cell("edge %", i)) + "%</p><div class=\"charts\">";
    out += histogramFigure(p.netValues, p.sessions, "Net per session, in pieces", true);
    out += endsFigure(p);
    out += histogramFigure(p.drawdownValues, p.sessions, "Drawdown per session, in pieces", false);
    out += "</div></section>\n";
  }
  out += "<section><h2>The table</h2>" + tableHtml(plans) + "</section>\n";
  out += "</main>\n</body>\n</html>\n";
  return out;
}

// Threads, shard numbers, output format and the permanence's file name and column are left out, so
// shards of one run that differ in these alone give the same value.
json::Document optionsValue(const Options& o, const std::optional<PermanenceId>& permanence) {
  json::Document plans = json::Document::array();
  for (int32_t p : o.plans) plans.push_back(p);
  json::Document perm;  // null: random numbers
  if (permanence) {
    perm = json::Document::object();
    perm["numbers"] = permanence->numbers;
    perm["fnv1a64"] = permanence->fingerprint;
  }
  json::Document v = json::Document::object();
  v["plans"] = std::move(plans);
  v["sessions"] = o.sessions;
  v["spins"] = o.spins;
  v["seed"] = o.seed;
  v["permanence"] = std::move(perm);
  v["stride"] = o.stride;
  v["numstep"] = o.numStep;
  v["valstep"] = o.valStep;
  // Stored as the converted number, whether the value was given or derived from the steps. The
  // result is dereferenced directly, so valueText must yield text that converts.
  v["value"] = *pipeline::TOINTEGER(o.valueText());
  v["stop_win"] = o.stopWin;
  v["stop_lose"] = o.stopLose;
  v["bankroll"] = o.bankroll;
  v["table_max"] = o.tableMax;
  return v;
}

}  // namespace sim
