// The simulator's runs: statistics, the JSON of a run and the merge of its
// shards, and the command line driven in-process.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "sim.h"

namespace {

using sim::PlanStats;
using sim::SessionResult;

// --- statistics -------------------------------------------------------------

SessionResult session(int64_t net, int64_t drawdown, sim::End end = sim::End::kLimit) {
  // Only the end, the net and the drawdown vary; the other figures are the same for each session.
  // Four sessions therefore hold 4 x 8 = 32 staked and 4 x 16 = 64 squared stakes, the sums behind
  // the edge figures checked below.
  SessionResult r;
  r.end = end;
  r.spins = 10;
  r.bets = 4;
  r.net = net;
  r.staked = 8;
  r.drawdown = drawdown;
  r.largestStake = 2;
  r.longestLosingRun = 1;
  r.squaredStakes = 16;
  return r;
}

// The cells of one row of a rendered table.
std::vector<std::string> row(const std::string& table, std::string_view label) {
  // Walks the table line by line and returns the cells of the first line that carries the label.
  // Each line is taken to end in a newline, since the next one starts a byte past it.
  size_t at = 0;
  while (at < table.size()) {
    const size_t end = table.find('\n', at);
    const std::string_view line(table.data() + at, end - at);
    at = end + 1;
    // The label must be followed by a blank, so that "net p5" does not pick up the row of "net
    // p50". The length is compared first, which keeps the index inside the line.
    if (!line.starts_with(label) || line.size() == label.size() || line[label.size()] != ' ')
      continue;
    // The label may hold blanks; the cells are what follows two or more.
    std::vector<std::string> cells;
    std::string_view rest = line.substr(label.size());
    // Each turn drops the blanks before a cell, then cuts the cell off at the next pair of blanks.
    // A line that ends in blanks leaves no empty cell behind, as nothing but blanks ends the loop.
    while (!rest.empty()) {
      const size_t start = rest.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      // Only two blanks in a row end a cell, so "25.000 +- 49.000" with its single blanks stays
      // one. The last cell has no such pair after it and runs to the end of the line.
      size_t stop = rest.find("  ");
      if (stop == std::string_view::npos) stop = rest.size();
      cells.emplace_back(rest.substr(0, stop));
      rest.remove_prefix(stop);
    }
    return cells;
  }
  // No line had the label: the list is empty, which differs from every expected row. A check that
  // takes [0] needs the row to be there.
  return {};
}

// Two plans share the table: p with four sessions worked out by hand, and q with none, whose cells
// must show a dash instead of a figure divided by zero. The sessions go in unsorted, so the ranks
// come out right only if the figures are ordered by value and not by arrival.
TEST(Stats, TableFiguresOfKnownSessions) {
  PlanStats p;
  p.plan = 2;
  // Nets -3, -1, 2, 10 (sorted); drawdowns 0, 1, 5, 6.
  p.add(session(2, 1, sim::End::kWin));
  p.add(session(-3, 5, sim::End::kRuin));
  p.add(session(10, 0, sim::End::kWin));
  p.add(session(-1, 6));
  PlanStats q;
  q.plan = 4;
  const std::string table = sim::renderTable({p, q});
  EXPECT_EQ(row(table, "sessions"), (std::vector<std::string>{"4", "-"}));
  EXPECT_EQ(row(table, "win %"), (std::vector<std::string>{"50.00", "-"}));
  EXPECT_EQ(row(table, "ruin %"), (std::vector<std::string>{"25.00", "-"}));
  EXPECT_EQ(row(table, "limit %"), (std::vector<std::string>{"25.00", "-"}));
  // (2 - 3 + 10 - 1) / 4 = 8 / 4 = 2.
  EXPECT_EQ(row(table, "net mean")[0], "2.00");
  // Population deviation: sqrt((25 + 9 + 0 + 64) / 4) = 4.95.
  EXPECT_EQ(row(table, "net sd")[0], "4.95");
  // Nearest rank: p-th is the value at rank ceil(p/100 x 4).
  EXPECT_EQ(row(table, "net p1")[0], "-3");
  // With four sessions the ranks are ceil(0.05 x 4) = 1, ceil(0.5 x 4) = 2 and ceil(0.95 x 4) = 4,
  // which pick -3, -1 and 10. The median is thus one of the nets and not the mean of the middle
  // two, 0.5.
  EXPECT_EQ(row(table, "net p5")[0], "-3");
  EXPECT_EQ(row(table, "net p50")[0], "-1");
  EXPECT_EQ(row(table, "net p95")[0], "10");
  EXPECT_EQ(row(table, "net min")[0], "-3");
  EXPECT_EQ(row(table, "net max")[0], "10");
  // Edge: 8 / 32 = 25%, interval 1.96 x sqrt(64) / 32 = 49%.
  EXPECT_EQ(row(table, "edge %")[0], "25.000 +- 49.000");
  // The expected edge is -1/37 = -2.703 %, that of a wheel with the numbers 0 to 36. It stands
  // apart from the 25 % these made-up sessions came to.
  EXPECT_EQ(row(table, "edge expected %")[0], "-2.703");
  // (1 + 5 + 0 + 6) / 4 = 3; the 95th percentile is again at rank 4, so it equals the largest
  // drawdown, 6.
  EXPECT_EQ(row(table, "drawdown mean")[0], "3.00");
  EXPECT_EQ(row(table, "drawdown p95")[0], "6");
  EXPECT_EQ(row(table, "drawdown max")[0], "6");
  EXPECT_EQ(row(table, "spins mean")[0], "10.00");
  EXPECT_EQ(row(table, "bets mean")[0], "4.00");
  EXPECT_NE(table.find("Martingala"), std::string::npos);
  EXPECT_NE(table.find("Americana"), std::string::npos);
}

TEST(Stats, SplitAndMergedEqualWhole) {
  // However sessions are split, the merged figures are those of the whole,
  // as JSON (every count and sum) and as a table.
  std::vector<SessionResult> all;
  // Nets run from -11 to 11 and drawdowns from 0 to 8, so 50 sessions must repeat values. Both
  // halves then hold the same nets, and the merge has to add their counts as well as join their
  // lists.
  for (int i = 0; i < 50; ++i) all.push_back(session(i * 7 % 23 - 11, i % 9));
  PlanStats whole, a, b;
  whole.plan = a.plan = b.plan = 1;
  for (size_t i = 0; i < all.size(); ++i) {
    whole.add(all[i]);
    (i % 3 == 0 ? a : b).add(all[i]);
  }
  // a holds the 17 sessions with i divisible by 3 and b the other 33. Merging a into b brings the
  // first session in after the last, so this also shows that the order of arrival leaves no trace.
  // A refusal ends the test, as the comparisons below would mean nothing.
  ASSERT_TRUE(b.merge(a));
  sim::Options o;
  o.plans = {1};
  EXPECT_EQ(sim::runJson(o, nullptr, {b}), sim::runJson(o, nullptr, {whole}));
  EXPECT_EQ(sim::renderTable({b}), sim::renderTable({whole}));
}

TEST(Stats, MergeRefusesSumsThatOverflow) {
  // Only altered input can bring sums this close to their limits; the merge
  // refuses them and leaves its figures as they were.
  const __int128 kMax = static_cast<__int128>(~static_cast<unsigned __int128>(0) >> 1);
  // Whole holds one ordinary session. Each edge below is the same session with one figure moved to
  // its limit, so that adding whole's small share to it is what goes too far.
  PlanStats whole;
  whole.add(session(5, 1));
  const std::string before = sim::renderTable({whole});
  struct Case {
    const char* what;
    // A plain function pointer is enough: the edits capture nothing, as kMax is a constant they
    // may read without a capture.
    void (*edit)(PlanStats&);
  };
  // How each one passes its limit: a net of kMax gets 5 more; UINT64_MAX sessions get 1 more; the
  // count of net 5 is 1 + (UINT64_MAX - 1) = UINT64_MAX and gets 1 more. The squares reach kMax +
  // 16, which the unsigned type could still hold but the signed range cannot, and that must be
  // refused too.
  const Case cases[] = {
      {"net", [](PlanStats& p) { p.net = kMax; }},
      {"sessions", [](PlanStats& p) { p.sessions = UINT64_MAX; }},
      {"a count", [](PlanStats& p) { p.netValues.add(5, UINT64_MAX - 1); }},
      {"squares past the signed range",
       [](PlanStats& p) { p.squaredStakes = static_cast<unsigned __int128>(kMax); }},
  };
  for (const Case& c : cases) {
    PlanStats edge;
    edge.add(session(5, 1));
    c.edit(edge);
    // A fresh copy for each case, so that a refused merge is compared with untouched figures and
    // one case cannot affect the next.
    PlanStats sum = whole;
    EXPECT_FALSE(sum.merge(edge)) << c.what;
    EXPECT_EQ(sim::renderTable({sum}), before) << c.what;
  }
}

// --- the command line, in-process -------------------------------------------

struct Outcome {
  // No exit status the tests expect, so an outcome that was never filled in cannot pass for one.
  int status = -1;
  std::string out, err;
};

// Runs the command line with its three ways out replaced: standard output and standard error are
// collected in strings, and files are looked up by name in a map. Nothing touches the disk, and
// outputFails makes each write to standard output fail.
Outcome runSim(std::vector<std::string> args, const std::map<std::string, std::string>& files = {},
           bool outputFails = false) {
  Outcome r;
  sim::Io io;
  io.out = [&](std::string_view s) {
    // Returning false is how a failed write is reported. Nothing is kept of the text, as it would
    // not have arrived.
    if (outputFails) return false;
    r.out.append(s);
    return true;
  };
  io.err = [&](std::string_view s) { r.err.append(s); };
  // A name outside the map acts like a file that does not exist: the reason goes into error and
  // the null pointer tells the caller to read it. Otherwise the source is handed over and belongs
  // to the caller.
  io.open = [&](const std::string& name, std::string& error) -> std::unique_ptr<script::Source> {
    const auto f = files.find(name);
    if (f == files.end()) {
      error = "cannot open " + name + ": No such file or directory";
      return nullptr;
    }
    return std::make_unique<script::TextSource>(f->second);
  };
  // The views point into args, which is taken by value and so lives until the run is over.
  std::vector<std::string_view> views(args.begin(), args.end());
  r.status = sim::runMain(views, io);
  return r;
}

const std::string kPermanence = [] {
  std::string s = "# a short evening at table 3\n";
  for (int i = 0; i < 400; ++i) s += std::to_string(i * 17 % 37) + (i % 12 == 11 ? "\n" : " ");
  return s;
}();

TEST(Cli, ThreadCountNeverChangesTheOutput) {
  // Each kind of output here is produced from played sessions, and the last run reads a permanence
  // with its plans out of numeric order, so that the order of the output cannot simply come from
  // the order in which threads finish.
  const std::vector<std::vector<std::string>> runs = {
      {"--sessions", "60", "--spins", "300", "--quiet"},
      {"--sessions", "60", "--spins", "300", "--format", "csv", "--stop-win", "10"},
      {"--sessions", "60", "--spins", "300", "--format", "json", "--table-max", "32"},
      {"--permanence", "p.txt", "--stride", "7", "--spins", "80", "--format", "csv",
       "--plans", "4,2"},
  };
  for (const auto& args : runs) {
    std::vector<std::string> one = args, two = args, five = args;
    one.insert(one.end(), {"--threads", "1"});
    two.insert(two.end(), {"--threads", "2"});
    five.insert(five.end(), {"--threads", "5"});
    // Each run is given the permanence, though only the one that names p.txt opens it.
    const Outcome r1 = runSim(one, {{"p.txt", kPermanence}});
    const Outcome r2 = runSim(two, {{"p.txt", kPermanence}});
    const Outcome r5 = runSim(five, {{"p.txt", kPermanence}});
    ASSERT_EQ(r1.status, 0) << r1.err;
    // Three empty outputs would also be equal, so the first must hold something. Standard error is
    // not compared, since its closing line gives the time and the number of threads.
    EXPECT_FALSE(r1.out.empty());
    EXPECT_EQ(r1.out, r2.out);
    EXPECT_EQ(r1.out, r5.out);
  }
}

// No more worker threads than pieces of work (chunks of one plan's
// sessions, some quarter million spins each): the threads are counted as
// they start, and the figures are those of one thread.
TEST(Run, NeverMoreThreadsThanWork) {
  struct Case {
    uint64_t sessions;
    int32_t spins;
    std::vector<int32_t> plans;
    unsigned threads, started;
  };
  // At about 262 sessions a chunk, 1000 sessions of 1000 spins make 4 chunks, so 1024 threads
  // allowed become 4 and 3 allowed stay 3. Three sessions of 9990 spins are 29970 spins, one chunk
  // and one thread. Chunks do not span plans: four plans of a single session are four pieces of
  // work.
  const std::vector<Case> cases = {
      {1, 1000, {1}, 1024, 1},
      {1, 1000, {1, 2, 3, 4}, 1024, 4},
      {3, 9990, {2}, 64, 1},
      {1000, 1000, {2}, 1024, 4},     // 262 sessions a chunk
      {1000, 1000, {2}, 3, 3},
      {2000, 1000, {3}, 2, 2},
  };
  for (const Case& c : cases) {
    sim::Options o;
    o.sessions = c.sessions;
    o.spins = c.spins;
    o.plans = c.plans;
    o.threads = c.threads;
    std::mutex mutex;
    std::set<std::thread::id> started;
    sim::RunHooks hooks;
    // The hook runs on the worker that has just started, so several may call it at once and the
    // set needs the lock. A set counts a thread once even if it were to report twice.
    hooks.workerStarted = [&] {
      std::lock_guard lock(mutex);
      started.insert(std::this_thread::get_id());
    };
    const sim::RunResult r = sim::play(o, nullptr, hooks);
    EXPECT_EQ(started.size(), c.started) << c.sessions << " sessions, " << c.threads << " threads";
    EXPECT_EQ(r.threads, c.started);
    // Both JSON texts below are written from the same options, with one thread, so that only the
    // figures could make them differ.
    o.threads = 1;
    EXPECT_EQ(sim::runJson(o, nullptr, r.plans), sim::runJson(o, nullptr, sim::play(o, nullptr, {}).plans));
  }
}

TEST(Cli, CsvRowsInPlanAndSessionOrder) {
  const Outcome r = runSim({"--permanence", "p.txt", "--stride", "50", "--spins", "20", "--format",
                        "csv", "--plans", "3,1", "--threads", "2"},
                       {{"p.txt", kPermanence}});
  ASSERT_EQ(r.status, 0) << r.err;
  // 400 numbers, stride 50: sessions start at 1, 51, ..., 351.
  std::string expected = std::string(sim::kCsvHeader);
  // Counts newlines: one for the header and one for each of the 2 x 8 sessions, 17 in all.
  size_t lines = 0;
  for (size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 1u + 2 * 8);
  // A row starts with the plan, the session, the position of its first number and the spins
  // played. Session 8 starts at 1 + 7 x 50 = 351, and its 20 spins end at 370, inside the 400
  // numbers.
  EXPECT_NE(r.out.find("\n3,1,1,20,"), std::string::npos);
  EXPECT_NE(r.out.find("\n3,8,351,20,"), std::string::npos);
  // The last row of plan 3 comes before the first of plan 1: plans keep the order given in --plans
  // and are not sorted by number.
  EXPECT_LT(r.out.find("\n3,8,351,"), r.out.find("\n1,1,1,"));
  EXPECT_TRUE(r.out.starts_with(expected));
  // The closing line on standard error.
  EXPECT_NE(r.err.find(" spins in "), std::string::npos);
  EXPECT_NE(r.err.find("spins/s, 2 threads)\n"), std::string::npos);
}

// Plays a run whole and again in four shards, then merges the shards and expects the same bytes.
// One base run plays seeded sessions and the other a permanence. 37 sessions do not divide by 4,
// so those shards are of unequal size.
TEST(Cli, ShardsMergeToTheWholeRun) {
  for (const char* format : {"table", "json"}) {
    for (const std::vector<std::string>& base :
         {std::vector<std::string>{"--sessions", "37", "--spins", "200", "--bankroll", "50"},
          std::vector<std::string>{"--permanence", "p.txt", "--stride", "3", "--spins", "40",
                                   "--sessions", "100", "--plans", "2,3"}}) {
      std::vector<std::string> whole = base;
      whole.insert(whole.end(), {"--format", format});
      const Outcome expected = runSim(whole, {{"p.txt", kPermanence}});
      ASSERT_EQ(expected.status, 0) << expected.err;
      std::map<std::string, std::string> files = {{"p.txt", kPermanence}};
      std::vector<std::string> merge = {"merge", "--format", format};
      for (int i = 1; i <= 4; ++i) {
        std::vector<std::string> shard = base;
        // Shards are written as JSON whatever the format of the merge, because only JSON can be
        // merged again. They use two threads and the whole run does not ask for that, which must
        // not show either.
        shard.insert(shard.end(),
                     {"--format", "json", "--shard", std::to_string(i) + "/4", "--threads", "2"});
        const Outcome s = runSim(shard, {{"p.txt", kPermanence}});
        ASSERT_EQ(s.status, 0) << s.err;
        // Listed out of order: the merge does not depend on it.
        files["shard" + std::to_string(5 - i)] = s.out;
        // Shard i is stored under the number 5 - i while the list runs from shard1 to shard4, so
        // the merge reads shard 4/4 first and 1/4 last.
        merge.push_back("shard" + std::to_string(i));
      }
      const Outcome merged = runSim(merge, files);
      ASSERT_EQ(merged.status, 0) << merged.err;
      EXPECT_EQ(merged.out, expected.out) << format;
    }
  }
}

// The page of a run: one file that stands alone, per plan the three
// pictures and the table; the page of its merged shards is the same page.
TEST(Cli, HtmlReportOfARunAndOfItsShards) {
  const std::vector<std::string> base = {"--sessions", "300", "--spins", "200", "--bankroll",
                                         "120", "--stop-win", "20", "--plans", "2,3,4"};
  std::vector<std::string> whole = base;
  whole.insert(whole.end(), {"--format", "html"});
  const Outcome page = runSim(whole);
  ASSERT_EQ(page.status, 0) << page.err;
  std::map<std::string, std::string> files;
  std::vector<std::string> merge = {"merge", "--format", "html"};
  // The shard's own I/N text serves as the name of its file, as names are only keys of the map
  // here.
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--format", "json", "--shard", shard});
    const Outcome r = runSim(args);
    ASSERT_EQ(r.status, 0) << r.err;
    files[shard] = r.out;
    merge.push_back(shard);
  }
  const Outcome merged = runSim(merge, files);
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, page.out);

  const std::string& html = page.out;
  // Counts the places where a text occurs, moving on by one byte after each find.
  auto count = [&](std::string_view what) {
    size_t n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(html.ends_with("</html>\n"));
  // Nothing fetched: no address, no script, no outside style or picture.
  for (const char* outside : {"http:", "https:", "<script", "<link", "src=", "url("})
    EXPECT_EQ(count(outside), 0u) << outside;
  EXPECT_EQ(count("<svg "), 3u * 3);  // nets, ends, drawdowns for each plan
  EXPECT_EQ(count("<section class=\"plan\">"), 3u);
  EXPECT_EQ(count("name=\"viewport\""), 1u);
  // The table's cells are the text table's.
  const std::string table = runSim(base).out;
  for (const char* label : {"net mean", "edge %", "drawdown p95", "ruin %"}) {
    for (const std::string& cell : row(table, label))
      EXPECT_NE(html.find("<td>" + cell + "</td>"), std::string::npos) << label << " " << cell;
  }
  // Every session is in a bar of the histogram of nets or counted as not
  // drawn: the bars' counts and the caption add up to the sessions.
  const size_t first = html.find("<section class=\"plan\">");
  // The first section up to the end of its first figure, which is the histogram of nets for the
  // first plan listed. Without the cut, the bars of the other pictures would be added in.
  const std::string plan = html.substr(first, html.find("</figure>", first) - first);
  uint64_t drawn = 0;
  for (size_t at = plan.find("<title>"); at != std::string::npos; at = plan.find("<title>", at + 1)) {
    const size_t colon = plan.find(": ", at);
    // A bar's title holds its count between ": " and " sessions (". For a title with ": 12
    // sessions (" the number starts two bytes after the colon and the length comes out as 2, the
    // digits of 12.
    drawn += std::stoull(plan.substr(colon + 2, plan.find(" sessions (", colon) - colon - 2));
  }
  uint64_t notDrawn = 0;
  if (const size_t at = plan.find("not drawn: "); at != std::string::npos) {
    // The text "not drawn: " is 11 bytes long, and stoull stops at the first character after the
    // digits. The caption may give a second count after a comma; it is added only when that comma
    // comes before the bracket, so that a comma inside the brackets is not taken for one.
    const std::string rest = plan.substr(at + 11);
    notDrawn += std::stoull(rest);
    if (const size_t comma = rest.find(", "); comma != std::string::npos && comma < rest.find('('))
      notDrawn += std::stoull(rest.substr(comma + 2));
  }
  EXPECT_EQ(drawn + notDrawn, 300u);
}

TEST(Cli, MergeRefusesShardsThatAreNotOneRun) {
  std::map<std::string, std::string> files;
  // Plays one shard and keeps its JSON under a name. ASSERT_EQ leaves only the lambda and needs it
  // to return nothing, so a failure here is recorded but does not stop the test.
  auto shard = [&](const std::string& name, std::vector<std::string> args) {
    // 20 sessions in two shards are 10 each, which is the count the tampering below looks for.
    args.insert(args.end(), {"--format", "json", "--spins", "50", "--sessions", "20"});
    const Outcome r = runSim(args);
    ASSERT_EQ(r.status, 0) << r.err;
    files[name] = r.out;
  };
  shard("a1", {"--shard", "1/2"});
  shard("a2", {"--shard", "2/2"});
  shard("b2", {"--shard", "2/2", "--seed", "2"});
  shard("c2", {"--shard", "2/2", "--stop-lose", "9"});
  shard("d3", {"--shard", "2/3"});
  files["garbage"] = "not json at all";
  files["truncated"] = files["a1"].substr(0, files["a1"].size() / 2);
  std::string tampered = files["a2"];
  // The searched text is 14 bytes long and the replacement as well, so nothing else moves. The
  // options hold the run's 20 sessions, so the match is the shard's own count of 10. The digest is
  // left as it was.
  tampered.replace(tampered.find("\"sessions\": 10"), 14, "\"sessions\": 11");
  files["tampered"] = tampered;
  const std::vector<std::vector<std::string>> bad = {
      {"merge", "a1", "b2"},         // another seed
      {"merge", "a1", "c2"},         // another stop limit
      {"merge", "a1"},               // a shard missing
      {"merge", "a1", "a1"},         // a shard twice
      {"merge", "a1", "a2", "d3"},   // another split
      {"merge", "a1", "garbage"},    // no JSON
      {"merge", "truncated", "a2"},  // cut short
      {"merge", "a1", "tampered"},   // counts that do not add up
      {"merge", "a1", "missing"},    // no such file
      {"merge"},                     // nothing to merge
      {"merge", "--format", "csv", "a1", "a2"},
  };
  for (const auto& args : bad) {
    const Outcome r = runSim(args, files);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    // Exit 2 stands for refused input. Standard output has to stay empty, so that a script never
    // takes part of a result for a whole one.
    EXPECT_EQ(r.status, 2) << joined;
    EXPECT_TRUE(r.out.empty()) << joined;
    EXPECT_TRUE(r.err.starts_with("quibelo-sim: ")) << joined << r.err;
  }
  // The genuine pair merges in either order, which shows that the refusals above come from what
  // was changed in each list.
  EXPECT_EQ(runSim({"merge", "a2", "a1"}, files).status, 0);
}

// A shard changed after quibelo-sim wrote it is refused, named with the
// reason: by its digest when only the text was edited, and by its figures
// when the digest was made again to match (as anyone can), so that a merge
// never prints figures no run produced.
TEST(Cli, MergeRefusesAlteredShards) {
  using sim::json::Document;
  // Each shard gets 15 of the 30 sessions, and a session has at most 60 spins. The altered figures
  // below are set against these: 16 sessions, 15 x 60 + 1 = 901 spins, a losing run of 61.
  const std::vector<std::string> run = {"--format", "json", "--spins", "60", "--sessions", "30",
                                        "--stop-lose", "20", "--plans", "2,4"};
  std::map<std::string, std::string> files;
  for (const char* shard : {"1/2", "2/2"}) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--shard", shard});
    const Outcome r = runSim(args);
    ASSERT_EQ(r.status, 0) << r.err;
    files[std::string("s") + shard[0]] = r.out;
  }
  ASSERT_EQ(runSim({"merge", "s1", "s2"}, files).status, 0);
  // A shard changed by `edit` and sealed with a digest that matches its new
  // content.
  auto resealed = [&](const std::function<void(Document&)>& edit, const char* shard = "s2") {
    std::string error;
    std::optional<Document> d = sim::json::parse(files[shard], error);
    EXPECT_TRUE(d) << error;
    EXPECT_EQ(sim::json::unseal(*d), sim::json::Seal::kIntact);
    edit(*d);
    return sim::json::writeSealed(std::move(*d));
  };
  const __int128 k2To126 = static_cast<__int128>(1) << 126;
  // The largest signed 128-bit value: all 128 bits set, shifted right by one to clear the sign
  // bit.
  const __int128 kInt128Max = static_cast<__int128>(~static_cast<unsigned __int128>(0) >> 1);
  // The return type must be spelled out as a reference. A deduced one would be a copy, and the
  // edits would be made to it and lost.
  auto plan = [](Document& d) -> Document& { return d["plans"][0]; };
  struct Case {
    // A std::function and not a plain pointer, since most edits capture plan from the test.
    const char* what;
    std::function<void(Document&)> edit;  // empty: the text edit below instead
    const char* reason;
  };
  // Each edit breaks one rule and, where another check would speak first, adjusts the related
  // figures too, so that the reason named is the one under test. Limits are missed by the least
  // amount where they can be: 901 spins where 900 are possible, one bet more than spins.
  const std::vector<Case> cases = {
      {"net + 1, digest kept", {}, "digest does not match"},
      {"net + 1", [&](Document& d) { plan(d)["net"] = plan(d)["net"].get<int64_t>() + 1; },
       "\"net_values\" does not add up"},
      {"net 2^126", [&](Document& d) { plan(d)["net"] = sim::json::integer(k2To126); },
       "\"net_values\" does not add up"},
      {"no plans", [](Document& d) { d["plans"] = Document::array(); }, "it holds 0 plans"},
      {"plans swapped", [](Document& d) { std::swap(d["plans"][0], d["plans"][1]); },
       "the plans differ"},
      {"a session more", [&](Document& d) { plan(d)["sessions"] = 16; }, "is not the shard's 15"},
      {"ends changed", [&](Document& d) { plan(d)["ends"]["limit"] = 0; },
       "\"ends\" does not count"},
      {"a win without a stop-win limit", [&](Document& d) {
         // One session is moved from lose to win, so the ends still add up to 15. What remains
         // wrong is that a run without --stop-win cannot end in a win.
         plan(d)["ends"]["win"] = 1;
         plan(d)["ends"]["lose"] = plan(d)["ends"]["lose"].get<int64_t>() - 1;
       }, "\"win\" missing or out of range"},
      {"no spins", [&](Document& d) { plan(d)["spins"] = 0; }, "\"spins\" out of range"},
      {"more spins than the sessions may play",
       [&](Document& d) { plan(d)["spins"] = 15 * 60 + 1; }, "\"spins\" out of range"},
      {"more bets than spins",
       [&](Document& d) { plan(d)["bets"] = plan(d)["spins"].get<int64_t>() + 1; },
       "more \"bets\" than \"spins\""},
      {"a losing run longer than a session",
       [&](Document& d) { plan(d)["longest_losing_run"] = 61; }, "\"longest_losing_run\""},
      {"net values out of order",
       [&](Document& d) { std::swap(plan(d)["net_values"][0], plan(d)["net_values"][1]); },
       "not in ascending order"},
      {"a count of 0", [&](Document& d) { plan(d)["net_values"].push_back({1000000, 0}); },
       "a bad entry in \"net_values\""},
      {"a negative drawdown",
       [&](Document& d) {
         plan(d)["drawdown_values"][0][0] = -1;
         // The total goes down by the number of sessions in the altered entry, so that the
         // negative value is what gets refused and not a sum that fails to match.
         plan(d)["drawdown"] =
             plan(d)["drawdown"].get<int64_t>() - plan(d)["drawdown_values"][0][1].get<int64_t>();
       },
       "a bad entry in \"drawdown_values\""},
      {"a net under minus the drawdown",
       [&](Document& d) {
         // 15 sessions at -1000000 make -15000000, so the net agrees with its distribution, and
         // the stakes are raised to cover the loss. Only the drawdown is left as played, far too
         // small for such a net.
         plan(d)["net_values"] = Document::array({Document::array({-1000000, 15})});
         plan(d)["net"] = -15000000;
         plan(d)["staked"] = 15000000;
       },
       "\"net\" below minus \"drawdown\""},
      {"a sum past 128 bits in the distribution",
       [&](Document& d) {
         // One value near 2^63 counted nearly 2^64 times comes to just under 2^127 and still fits.
         // Two such entries do not, so the overflow comes when they are added together. The values
         // are big - 1 and big to keep them in ascending order.
         const int64_t big = std::numeric_limits<int64_t>::max();
         plan(d)["net_values"] = Document::array({Document::array({big - 1, UINT64_MAX}),
                                                  Document::array({big, UINT64_MAX})});
       },
       "\"net_values\" overflows"},
      {"other options", [](Document& d) { d["options"]["spins"] = 61; }, "different runs"},
      {"options quibelo-sim refuses", [](Document& d) { d["options"]["spins"] = 0; },
       "options quibelo-sim does not take: --spins must be 1..9990"},
      {"a stride without a permanence", [](Document& d) { d["options"]["stride"] = 2; },
       "\"stride\" out of range"},
      {"options in another form", [](Document& d) { d["options"]["extra"] = 1; },
       "\"options\" not as quibelo-sim writes them"},
      {"a member more", [](Document& d) { d["note"] = "hand-made"; }, "members other than"},
      {"squared stakes past what the spins can stake",
       [&](Document& d) { plan(d)["squared_stakes"] = sim::json::integer(kInt128Max); },
       "more staked than the spins can stake"},
      {"a net past the stakes", [&](Document& d) {
         plan(d)["staked"] = 1;
       }, "beyond \"staked\""},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of the files, next to the genuine first shard.
    std::map<std::string, std::string> given = files;
    if (c.edit) {
      given["tampered"] = resealed(c.edit);
    } else {
      std::string text = files["s2"];
      // Skips the 7 bytes of the key, its colon and the blank, then replaces the digits up to the
      // comma by the number plus one. With the quote and colon in the search, "net_values" cannot
      // match. Nothing is sealed again, so the digest is what gives the change away.
      const size_t at = text.find("\"net\": ") + 7;
      const size_t end = text.find(',', at);
      text.replace(at, end - at, std::to_string(std::stoll(text.substr(at, end - at)) + 1));
      given["tampered"] = text;
    }
    // The table, and JSON, both refused.
    for (const char* format : {"table", "json"}) {
      const Outcome r = runSim({"merge", "--format", format, "s1", "tampered"}, given);
      EXPECT_EQ(r.status, 2) << c.what;
      EXPECT_EQ(r.out, "") << c.what;
      EXPECT_TRUE(r.err.starts_with("quibelo-sim: ")) << c.what << ": " << r.err;
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
      // Named first: the file at fault (a difference of options names both).
      if (!std::string_view(c.what).starts_with("other")) {
        EXPECT_TRUE(r.err.starts_with("quibelo-sim: tampered: ")) << c.what << ": " << r.err;
      }
    }
  }
}

// The seal has no key: a shard forged and sealed again merges. Playing
// shards again from their options and seed tells it, and a faulty node's,
// from a genuine one.
TEST(Cli, RecheckRefusesAForgedShard) {
  using sim::json::Document;
  // The second permanence is the first with one more number at its end. A recheck against it must
  // fail although the first 400 numbers agree.
  std::map<std::string, std::string> files = {{"p.txt", kPermanence},
                                              {"q.txt", kPermanence + " 5"}};
  // Writes both shards of a run under the prefix and the shard's number, such as s1 and s2. Like
  // the helper above, it returns nothing so that ASSERT_EQ can be used inside.
  auto shards = [&](const std::string& prefix, std::vector<std::string> args) {
    for (const char* shard : {"1/2", "2/2"}) {
      std::vector<std::string> a = args;
      a.insert(a.end(), {"--format", "json", "--shard", shard});
      const Outcome r = runSim(a, files);
      ASSERT_EQ(r.status, 0) << r.err;
      files[prefix + shard[0]] = r.out;
    }
  };
  shards("s", {"--sessions", "30", "--spins", "80", "--plans", "2,4"});
  shards("p", {"--permanence", "p.txt", "--stride", "9", "--spins", "40", "--plans", "1"});
  // One session's net moved by a piece, the total moved with it, sealed
  // again: every figure still agrees with the others.
  std::string error;
  std::optional<Document> d = sim::json::parse(files["s2"], error);
  ASSERT_TRUE(d) << error;
  ASSERT_EQ(sim::json::unseal(*d), sim::json::Seal::kIntact);
  Document& plan = (*d)["plans"][0];
  Document& values = plan["net_values"];
  bool moved = false;
  // Looks for the first net v that can give one session to v + 1. The entries ascend with one
  // entry to a net, so v is passed over when the next entry already is v + 1. In [-2,1], [-1,3],
  // [4,2] the first is skipped, and the second becomes [-1,2], [0,1].
  for (size_t i = 0; i < values.size() && !moved; ++i) {
    const int64_t v = values[i][0].get<int64_t>();
    if (i + 1 < values.size() && values[i + 1][0].get<int64_t>() == v + 1) continue;
    // A session of net v now has v + 1.
    const uint64_t count = values[i][1].get<uint64_t>();
    // A single session takes its entry along; otherwise the count drops by one and a new entry
    // goes in right behind. Either way the counts still add up to the same number of sessions and
    // the order holds.
    if (count == 1) {
      values[i][0] = v + 1;
    } else {
      values[i][1] = count - 1;
      values.insert(values.begin() + static_cast<ptrdiff_t>(i) + 1, Document::array({v + 1, 1}));
    }
    // The total has to follow the distribution by the same 1, or the merge would refuse the shard
    // for figures that do not add up, and the recheck would not be what is tested.
    plan["net"] = plan["net"].get<int64_t>() + 1;
    moved = true;
  }
  ASSERT_TRUE(moved);
  // The document is moved from here, so plan and values, which refer into it, must not be used
  // after this line.
  files["forged"] = sim::json::writeSealed(std::move(*d));

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // part of standard error
  };
  // Covers a recheck of all shards and of a part of them, one that finds the forged shard,
  // permanences that are absent, different or right, and the option in places where it does not
  // apply. Rechecking one of two shards succeeds whichever it picks, since both are genuine.
  const std::vector<Case> cases = {
      {{"merge", "--recheck", "all", "s1", "s2"}, 0, "found as written: 2 of 2 shards (s1, s2)"},
      {{"merge", "--recheck", "1", "--threads", "2", "s2", "s1"}, 0, "found as written: 1 of 2"},
      {{"merge", "s1", "forged"}, 0, ""},  // what the seal cannot tell
      {{"merge", "--recheck", "all", "s1", "forged"}, 2,
       "quibelo-sim: forged: refused: shard 2/2 played again from its options and seed gives "
       "other figures"},
      {{"merge", "--recheck", "all", "p1", "p2"}, 2,
       "p1: its run played a permanence: --recheck needs it"},
      {{"merge", "--recheck", "all", "--permanence", "q.txt", "p1", "p2"}, 2,
       "p1: the permanence given is not the one its run played"},
      {{"merge", "--recheck", "all", "--permanence", "p.txt", "p2", "p1"}, 0,
       "found as written: 2 of 2"},
      {{"merge", "--recheck", "0", "s1", "s2"}, 2, "--recheck must be a number of shards"},
      {{"merge", "--threads", "2", "s1", "s2"}, 2, "apply to merge only with --recheck"},
      {{"--recheck", "all"}, 2, "--recheck applies only to merge"},
  };
  for (const Case& c : cases) {
    const Outcome r = runSim(c.args, files);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.status, c.status) << joined << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << r.err;
    // A result is printed exactly when the status is 0; a merge that is refused leaves standard
    // output empty.
    EXPECT_EQ(r.out.empty(), c.status != 0) << joined;
  }
  // Without the recheck, the forged figures do reach the result.
  EXPECT_NE(runSim({"merge", "s1", "forged"}, files).out, runSim({"merge", "s1", "s2"}, files).out);
}

// A source that never ends: `head` once, then `repeat` for ever. It counts
// what its reader took from it, also into `tally` when given: a source
// handed over to the command line is gone once the command ends.
class EndlessSource final : public script::Source {
 public:
  // The source does not own tally: the variable belongs to the caller and must outlive the source.
  // repeat must not be empty, because the position is taken modulo its length.
  EndlessSource(std::string head, std::string repeat, uint64_t* tally = nullptr)
      : head_(std::move(head)), repeat_(std::move(repeat)), tally_(tally) {}
  ptrdiff_t read(char* buf, size_t n) override {
    // Fills the whole buffer each time, so the reader is never told of an end. at_ carries over
    // between calls: with head "ab" and repeat "xy" the bytes are a, b, x, y, x, y, and byte 5 is
    // repeat[(5 - 2) % 2], a y, however the reads are cut.
    for (size_t i = 0; i < n; ++i, ++at_)
      buf[i] = at_ < head_.size() ? head_[at_] : repeat_[(at_ - head_.size()) % repeat_.size()];
    if (tally_) *tally_ = at_;
    return static_cast<ptrdiff_t>(n);
  }
  // Cannot be read a second time, like a pipe, so the reader has to decide in a single pass.
  bool rewind() override { return false; }
  const std::string& error() const override { return error_; }
  uint64_t taken() const { return at_; }

 private:
  std::string head_, repeat_, error_;
  uint64_t at_ = 0;
  uint64_t* tally_;
};

// Hostile inputs are refused as soon as they cannot be a shard: endless
// input, junk, a head that never ends, a shard that goes on past the
// largest its run can write. Each is named, exits 2, and is refused after
// no more than a few hundred kilobytes were read.
TEST(Cli, MergeRefusesEndlessAndOversizedInput) {
  const Outcome genuine = runSim({"--format", "json", "--sessions", "40", "--spins", "30"});
  ASSERT_EQ(genuine.status, 0) << genuine.err;
  const std::string& shard = genuine.out;
  // The search text is 15 bytes long, so the head ends right after the opening bracket of the
  // first list of nets. Up to there it is a genuine shard, with its options complete.
  const std::string head = shard.substr(0, shard.find("\"net_values\": [") + 15);
  struct Case {
    const char* what;
    std::string head, repeat;
    const char* reason;
  };
  // The byte positions can be counted: the head of the endless string is 28 bytes, the 1024 bytes
  // allowed fill 29 to 1052, and the one too many is byte 1053. Input that breaks before the
  // options is held to a fixed limit; after them, the limit follows from the run they describe.
  const std::vector<Case> cases = {
      {"zero bytes", "", std::string(1, '\0'), "(a NUL byte at byte 1: not a text)"},
      {"a shard, then zero bytes", shard, std::string(1, '\0'), "a NUL byte at byte"},
      {"yes", "", "y\n", "not a result of quibelo-sim"},
      {"an endless array", "{\"quibelo_sim\": 1, \"options\": {\"plans\": [", "1,",
       "more values than a result of quibelo-sim has"},
      {"an endless string", "{\"quibelo_sim\": 1, \"note\": \"", "a",
       "(a string longer than 1024 bytes at byte 1053)"},
      {"an endless key", "{\"quibelo_sim\": 1, \"", "\\u001b", "a string longer than 1024 bytes"},
      {"an endless run of blanks", "{\"quibelo_sim\": 1,", " ",
       "larger than 65536 bytes before the options"},
      {"endless net values", head, "[1,1],", "more than any shard of its run can have"},
      {"a shard, then blanks", shard, "\n", "more than any shard of its run can have"},
  };
  for (const Case& c : cases) {
    // The source stays with the test and only its address is passed on, so that taken can still be
    // asked after the merge has given up.
    EndlessSource source(c.head, c.repeat);
    std::string out, error;
    const bool merged = sim::mergeShards({{"hostile", &source}}, sim::Format::kTable, out, error);
    EXPECT_FALSE(merged) << c.what;
    EXPECT_TRUE(error.starts_with("hostile: ")) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_LT(source.taken(), 512u * 1024) << c.what;
  }
  // The same shard, ended, merges; through the command line a refusal is
  // exit 2 with nothing on standard output.
  script::TextSource whole(shard);
  std::string out, error;
  // A run played without --shard also counts as a complete set of shards and merges by itself.
  EXPECT_TRUE(sim::mergeShards({{"shard", &whole}}, sim::Format::kTable, out, error)) << error;
  // Here the input does end, and blanks after JSON do no harm to its meaning; the shard is refused
  // for its size alone.
  const Outcome padded = runSim({"merge", "p.json"}, {{"p.json", shard + std::string(300000, ' ')}});
  EXPECT_EQ(padded.status, 2);
  EXPECT_EQ(padded.out, "");
  EXPECT_TRUE(padded.err.starts_with("quibelo-sim: p.json: refused: larger than ")) << padded.err;
}

// A permanence is held whole: one that does not end is refused past its
// bound, read in pieces, rather than taking every byte of memory.
TEST(Cli, EndlessPermanenceIsRefusedPastItsBound) {
  bool opened = false;
  // Declared outside the source because the command line takes ownership of it and destroys it.
  // The source's own count would be gone by the time the checks below run.
  uint64_t taken = 0;
  std::string out, err;
  sim::Io io;
  // The comma appends the text first and then yields true, the sign that the write succeeded.
  io.out = [&](std::string_view s) { return out.append(s), true; };
  io.err = [&](std::string_view s) { err.append(s); };
  io.open = [&](const std::string&, std::string&) -> std::unique_ptr<script::Source> {
    opened = true;
    return std::make_unique<EndlessSource>("", "17 ", &taken);
  };
  // These views point to string literals, which last for the whole program, so no strings have to
  // be kept beside them.
  const std::vector<std::string_view> args = {"--permanence", "-", "--quiet"};
  EXPECT_EQ(sim::runMain(args, io), 2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "quibelo-sim: -: more than 50000000 numbers, the most a permanence may hold\n");
  ASSERT_TRUE(opened);
  // "17 " is 3 bytes a number, so 50000000 numbers take 150000000 bytes. More than two bytes for
  // each shows that the reader did not stop well short of the bound; the upper limit allows 1 MiB
  // past it for the last piece read.
  EXPECT_GT(taken, 2 * sim::kMaxPermanence);
  EXPECT_LT(taken, 3 * sim::kMaxPermanence + (uint64_t{1} << 20));
}

TEST(Cli, BadInputIsRefusedWithNothingOnStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of what standard error says
  };
  const std::string permanenceBad = "1 2 3\n# fine\n4 x7 5\n";
  // Limits are tried from just outside: 2^31 where 2^31 - 1 is the most, 2^63 for the bankroll,
  // 2^64 for the seed. Such values must be refused and not wrap round to small ones. The option
  // with an escape character must come back as the visible text \x1b, so that a message cannot
  // send control codes to the terminal.
  const std::vector<Case> cases = {
      {{"--plans", "5"}, "--plans must be"},
      {{"--plans", "1,,2"}, "--plans must be"},
      {{"--plans", "2,2"}, "each plan once"},
      {{"--plans", ""}, "--plans must be"},
      {{"--sessions", "0"}, "--sessions must be 1..1000000000000"},
      {{"--sessions", "1000000000001"}, "--sessions must be"},
      {{"--sessions", "-5"}, "--sessions must be"},
      {{"--spins", "0"}, "--spins must be 1..9990"},
      {{"--spins", "9991"}, "--spins must be 1..9990"},
      {{"--seed", "18446744073709551616"}, "--seed must be"},
      {{"--seed", "1e3"}, "--seed must be"},
      {{"--stride", "0", "--permanence", "p.txt"}, "--stride must be"},
      {{"--stride", "2"}, "--stride applies only with --permanence"},
      {{"--numstep", "1"}, "--numstep must be 2..100"},
      {{"--numstep", "101"}, "--numstep must be 2..100"},
      {{"--valstep", "0"}, "--valstep must be 1..100"},
      {{"--valstep", "101"}, "--valstep must be 1..100"},
      {{"--value", "2.5"}, "--value must be a whole number"},
      {{"--value", "ten"}, "--value must be a whole number"},
      {{"--value", "2147483648"}, "--value must be a whole number"},
      {{"--stop-win", "2147483648"}, "--stop-win must be 0..2147483647"},
      {{"--stop-lose", "-1"}, "--stop-lose must be 0..2147483647"},
      {{"--bankroll", "9223372036854775808"}, "--bankroll must be"},
      {{"--table-max", "2147483648"}, "--table-max must be 0..2147483647"},
      {{"--threads", "0"}, "--threads must be 1..1024"},
      {{"--threads", "1025"}, "--threads must be 1..1024"},
      {{"--shard", "0/3", "--format", "json"}, "--shard must be I/N"},
      {{"--shard", "4/3", "--format", "json"}, "--shard must be I/N"},
      {{"--shard", "3", "--format", "json"}, "--shard must be I/N"},
      {{"--shard", "1/2"}, "--shard needs --format json"},
      {{"--format", "xml"}, "--format must be table, csv, json or html"},
      {{"--shard", "1/2", "--format", "html"}, "--shard needs --format json"},
      {{"--spins"}, "--spins needs a value"},
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"extra"}, "unknown option \"extra\""},
      {{"--permanence", "missing.txt"}, "cannot open missing.txt"},
      {{"--column", "spin"}, "--column applies only with --permanence"},
      {{"--permanence", "p.txt", "--column", ""}, "--column must be a column name"},
      {{"--fast\x1b[2J"}, "unknown option \"--fast\\x1b[2J\""},
      {{"--permanence", "bad.txt"}, "bad.txt:3: unknown token \"x7\""},
      {{"--permanence", "big.txt"}, "big.txt:1: \"37\": a number must be 0..36 in decimal digits"},
      {{"--permanence", "prog.txt"}, "prog.txt:2: \"prog:2\": a permanence holds numbers only"},
      {{"--permanence", "p.txt", "--column", "Round"}, "p.txt:2: no column named \"Round\""},
  };
  // In big.txt 36 is accepted and 37 is the first number too large. prog.txt has its program entry
  // on the second line, which the message must name.
  const std::map<std::string, std::string> files = {{"p.txt", kPermanence},
                                                    {"bad.txt", permanenceBad},
                                                    {"big.txt", "0 36 37"},
                                                    {"prog.txt", "1 2\n3 prog:2\n"}};
  for (const Case& c : cases) {
    const Outcome r = runSim(c.args, files);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.status, 2) << joined;
    EXPECT_TRUE(r.out.empty()) << joined;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << "\n" << r.err;
  }
}

TEST(Cli, UnwritableOutputExitsOne) {
  // A failed write is exit 1, apart from the 2 for refused input, so that a caller can tell a bad
  // command from a full disk or a closed pipe.
  for (const char* format : {"table", "csv", "json"}) {
    const Outcome r = runSim({"--sessions", "5", "--spins", "50", "--format", format}, {}, true);
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos);
    // No throughput line for a run whose output was lost.
    EXPECT_EQ(r.err.find(" spins in "), std::string::npos) << r.err;
  }
}

TEST(Cli, EmptyPermanenceIsRefused) {
  // Four ways to hold no numbers: no bytes at all, only a comment, a UTF-8 byte order mark before
  // a blank line, and a table with a heading but no rows. Each gives the same message, compared
  // whole and not in part.
  for (const std::string empty : {"", "# nothing yet\n", "\xef\xbb\xbf\r\n", "Round,Winning Number\r\n"}) {
    const Outcome r = runSim({"--permanence", "empty.txt"}, {{"empty.txt", empty}});
    EXPECT_EQ(r.status, 2) << empty;
    EXPECT_EQ(r.out, "") << empty;
    EXPECT_EQ(r.err, "quibelo-sim: empty.txt: no numbers\n") << empty;
  }
}

}  // namespace
