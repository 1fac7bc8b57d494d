#include "sim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "json.h"
#include "report.h"
#include "session.h"
#include "sessions.h"
#include "terminal.h"
#include "worker.h"

namespace sim {

// ---------------------------------------------------------------------------
// Permanence

std::optional<Permanence> readPermanence(script::Source& source, const script::ReadOptions& read,
                                         std::string& error, bool& unreadable, uint64_t& badLine) {
  Permanence p;
  uint64_t hash = 0xCBF29CE484222325ULL;
  unreadable = false;
  badLine = 0;
  script::Reader reader(source, read);
  for (;;) {
    switch (reader.next()) {
      case script::Reader::Next::kAction: {
        const script::Action& a = reader.action();
        if (a.what != script::Kind::kNumber) {
          badLine = a.line;
          error = script::quoted(reader.token()) + ": a permanence holds numbers only";
          return std::nullopt;
        }
        if (p.numbers.size() == kMaxPermanence) {
          error = "more than " + std::to_string(kMaxPermanence) +
                  " numbers, the most a permanence may hold";
          return std::nullopt;
        }
        p.numbers.push_back(static_cast<int8_t>(a.arg));
        hash = (hash ^ static_cast<uint64_t>(a.arg)) * 0x100000001B3ULL;
        break;
      }
      case script::Reader::Next::kEnd:
        if (p.numbers.empty()) {
          error = "no numbers";
          return std::nullopt;
        }
        p.fingerprint = hash;
        return p;
      case script::Reader::Next::kUnreadable:
        unreadable = true;
        error = reader.error();
        return std::nullopt;
      case script::Reader::Next::kBad:
        badLine = reader.errorLine();
        error = reader.errorMessage();
        return std::nullopt;
    }
  }
}

// ---------------------------------------------------------------------------
// The run

RunResult play(const Options& o, const Permanence* permanence, const RunHooks& hooks) {
  RunResult result;
  for (int32_t plan : o.plans) result.plans.emplace_back().plan = plan;

  const SessionRules rules = rulesOf(o);
  const uint64_t perPlan = shardSessions(o, permanence);
  // Work is handed out in chunks of sessions of one plan, numbered plan by
  // plan: a chunk of some quarter million spins keeps the hand-out rare and
  // the CSV pieces small.
  const uint64_t chunk = std::clamp<uint64_t>(262144 / static_cast<uint64_t>(o.spins), 1, 4096);
  const uint64_t chunksPerPlan = (perPlan + chunk - 1) / chunk;
  const uint64_t chunks = chunksPerPlan * o.plans.size();
  const bool csv = static_cast<bool>(hooks.csv);
  // A thread with no chunk to play would only cost its start and its
  // engine's memory: no more threads than chunks (one at least, which
  // finds nothing to do in an empty shard).
  const unsigned asked = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  result.threads = static_cast<unsigned>(std::clamp<uint64_t>(chunks, 1, asked));
  const uint64_t window = 4 * static_cast<uint64_t>(result.threads);

  std::atomic<uint64_t> nextChunk{0}, sessionsDone{0}, spinsDone{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint64_t, std::string> ready;  // CSV pieces waiting for their turn
  uint64_t nextWrite = 0;
  unsigned finished = 0;

  auto worker = [&] {
    if (hooks.workerStarted) hooks.workerStarted();
    SessionPlayer player;
    std::vector<PlanStats> local(o.plans.size());
    std::string text;
    while (!stop.load(std::memory_order_relaxed)) {
      const uint64_t g = nextChunk.fetch_add(1);
      if (g >= chunks) break;
      if (csv) {
        // No more than a few pieces ahead of the writer, so that memory
        // stays bounded however long the run.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return g < nextWrite + window || stop.load(); });
        if (stop.load()) break;
      }
      const size_t p = static_cast<size_t>(g / chunksPerPlan);
      const int32_t plan = o.plans[p];
      const uint64_t first = (g % chunksPerPlan) * chunk;
      const uint64_t last = std::min(perPlan, first + chunk);
      text.clear();
      const uint64_t spins =
          playPiece(player, o, rules, permanence, plan, first, last, local[p], csv ? &text : nullptr);
      spinsDone.fetch_add(spins, std::memory_order_relaxed);
      sessionsDone.fetch_add(last - first, std::memory_order_relaxed);
      if (csv) {
        std::lock_guard lock(mutex);
        ready.emplace(g, std::move(text));
        text = std::string();
        changed.notify_all();
      }
    }
    std::lock_guard lock(mutex);
    // A run's sums stay far within their types (10^12 sessions of 9990
    // spins at stakes of 32 bits): this merge cannot overflow.
    for (size_t p = 0; p < local.size(); ++p) (void)result.plans[p].merge(local[p]);
    ++finished;
    changed.notify_all();
  };

  std::vector<std::unique_ptr<Worker>> threads;
  for (unsigned t = 0; t < result.threads; ++t) threads.push_back(std::make_unique<Worker>(worker));

  using Clock = std::chrono::steady_clock;
  auto lastReport = Clock::now();
  const uint64_t sessionsTotal = perPlan * o.plans.size();
  std::unique_lock lock(mutex);
  // Until every worker has finished and, for CSV, every piece is written
  // (the last pieces may arrive after the writer last looked).
  auto pending = [&] {
    return finished < result.threads || (csv && !stop.load() && nextWrite < chunks);
  };
  while (pending()) {
    changed.wait_for(lock, std::chrono::milliseconds(200), [&] {
      return finished == result.threads || (csv && ready.count(nextWrite) > 0);
    });
    while (csv && !stop.load()) {
      auto piece = ready.find(nextWrite);
      if (piece == ready.end()) break;
      std::string text = std::move(piece->second);
      ready.erase(piece);
      lock.unlock();
      const bool written = hooks.csv(text);
      lock.lock();
      if (!written) stop.store(true);
      ++nextWrite;
      changed.notify_all();
    }
    if (hooks.progress && Clock::now() - lastReport >= std::chrono::milliseconds(200)) {
      lastReport = Clock::now();
      lock.unlock();
      hooks.progress({sessionsDone.load(), sessionsTotal, spinsDone.load()});
      lock.lock();
    }
  }
  lock.unlock();
  for (const std::unique_ptr<Worker>& t : threads) t->join();
  result.spins = spinsDone.load();
  result.stopped = stop.load();
  return result;
}

// ---------------------------------------------------------------------------
// JSON

namespace {

constexpr int kJsonVersion = 1;

using json::Document;

uint64_t sessionsOfRun(const Options& o, const std::optional<PermanenceId>& permanence) {
  if (!permanence) return o.sessions;
  if (permanence->numbers == 0) return 0;
  return std::min<uint64_t>(o.sessions, (permanence->numbers - 1) / o.stride + 1);
}

uint64_t sessionsOfShard(const Options& o, const std::optional<PermanenceId>& permanence) {
  const uint64_t total = sessionsOfRun(o, permanence);
  if (o.shardIndex > total) return 0;
  return (total - o.shardIndex) / o.shardCount + 1;
}

std::optional<PermanenceId> idOf(const Permanence* permanence) {
  if (!permanence) return std::nullopt;
  return PermanenceId{permanence->numbers.size(), permanence->fingerprint};
}

Document distributionValue(const Distribution& d) { return json::pairList(d.sorted()); }

Document planValue(const PlanStats& p) {
  Document ends = Document::object();
  for (int e = 0; e < kEndCount; ++e) ends[std::string(kEndNames[e])] = p.ends[e];
  Document v = Document::object();
  v["plan"] = p.plan;
  v["sessions"] = p.sessions;
  v["ends"] = std::move(ends);
  v["spins"] = p.spins;
  v["bets"] = p.bets;
  v["net"] = json::integer(p.net);
  v["staked"] = json::integer(p.staked);
  v["drawdown"] = json::integer(p.drawdown);
  v["squared_stakes"] = json::integer(static_cast<Int128>(p.squaredStakes));
  v["largest_stake"] = p.largestStake;
  v["longest_losing_run"] = p.longestLosingRun;
  v["net_values"] = distributionValue(p.netValues);
  v["drawdown_values"] = distributionValue(p.drawdownValues);
  return v;
}

Document resultDocument(const Document& options, uint64_t shardIndex, uint64_t shardCount,
                        const std::vector<PlanStats>& plans) {
  Document list = Document::array();
  for (const PlanStats& p : plans) list.push_back(planValue(p));
  Document v = Document::object();
  v["quibelo_sim"] = kJsonVersion;
  v["options"] = options;
  v["shard"] = Document::array({shardIndex, shardCount});
  v["plans"] = std::move(list);
  return v;
}

std::string resultJson(const Document& options, uint64_t shardIndex, uint64_t shardCount,
                       const std::vector<PlanStats>& plans) {
  return json::writeSealed(resultDocument(options, shardIndex, shardCount, plans));
}

constexpr Int128 kInt64Min = std::numeric_limits<int64_t>::min();
constexpr Int128 kInt64Max = std::numeric_limits<int64_t>::max();
constexpr Int128 kUInt64Max = std::numeric_limits<uint64_t>::max();
constexpr Int128 kInt128Max = static_cast<Int128>(~static_cast<UInt128>(0) >> 1);
constexpr Int128 kInt128Min = -kInt128Max - 1;

// A shard's file read back. Every field is checked, and every figure against
// the others and against the options: merge must refuse what it cannot add
// up, whether the file was cut, edited or made up.
class Reader {
 public:
  std::string error;

  std::optional<Int128> integer(const Document& object, std::string_view key, Int128 lo,
                                Int128 hi) {
    const auto member = object.find(key);
    const std::optional<Int128> v =
        member == object.end() ? std::nullopt : json::toInteger(*member);
    if (!v || *v < lo || *v > hi) return fail("\"" + std::string(key) + "\" missing or out of range");
    return v;
  }

  // The options as quibelo-sim's own command line would have given them,
  // so that every range it checks holds, and in the one form it writes.
  std::optional<Options> options(const Document& v, uint64_t shardIndex, uint64_t shardCount,
                                 std::optional<PermanenceId>& permanence) {
    if (!v.is_object()) return fail("\"options\" is no object");
    const auto plans = v.find("plans");
    if (plans == v.end() || !plans->is_array()) return fail("\"plans\" of the options missing");
    std::string planList;
    for (const Document& p : *plans) {
      const auto n = json::toInteger(p);
      if (!n) return fail("a plan that is no number");
      planList += (planList.empty() ? "" : ",") + toDecimal(*n);
    }
    const auto perm = v.find("permanence");
    if (perm == v.end()) return fail("\"permanence\" missing");
    permanence.reset();
    if (!perm->is_null()) {
      if (!perm->is_object()) return fail("\"permanence\" is neither null nor an object");
      const auto numbers = integer(*perm, "numbers", 0, kUInt64Max);
      const auto fingerprint = integer(*perm, "fnv1a64", 0, kUInt64Max);
      if (!numbers || !fingerprint) return std::nullopt;
      permanence = PermanenceId{static_cast<uint64_t>(*numbers), static_cast<uint64_t>(*fingerprint)};
    }
    std::vector<std::string> args = {"--plans=" + planList};
    static constexpr std::pair<std::string_view, std::string_view> kFields[] = {
        {"sessions", "--sessions"},   {"spins", "--spins"},         {"seed", "--seed"},
        {"numstep", "--numstep"},     {"valstep", "--valstep"},     {"value", "--value"},
        {"stop_win", "--stop-win"},   {"stop_lose", "--stop-lose"}, {"bankroll", "--bankroll"},
        {"table_max", "--table-max"}, {"stride", "--stride"}};
    for (const auto& [key, option] : kFields) {
      const auto n = integer(v, key, kInt128Min, kInt128Max);
      if (!n) return std::nullopt;
      // --stride goes with a permanence only; a random run writes 1.
      if (key == "stride" && !permanence) {
        if (*n != 1) return fail("\"stride\" out of range");
        continue;
      }
      args.push_back(std::string(option) + "=" + toDecimal(*n));
    }
    if (permanence) args.push_back("--permanence=(the permanence)");
    args.push_back("--shard=" + std::to_string(shardIndex) + "/" + std::to_string(shardCount));
    args.push_back("--format=json");
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::string why;
    std::optional<Options> o = parseArguments(views, why);
    if (!o) return fail("options quibelo-sim does not take: " + why);
    if (json::write(optionsValue(*o, permanence)) != json::write(v))
      return fail("\"options\" not as quibelo-sim writes them");
    return o;
  }

  // A distribution: (value, count) pairs in ascending order of value, each
  // value once, counts from 1, the counts adding up to the sessions and the
  // values times their counts to `sum`.
  bool distribution(const json::PairList* list, std::string_view key, uint64_t sessions,
                    Int128 low, Int128 sum) {
    const std::string name = "\"" + std::string(key) + "\"";
    auto wrong = [&](const std::string& why) {
      fail(why);
      return false;
    };
    if (!list) return wrong(name + " missing");
    if (list->malformed) return wrong("a bad entry in " + name);
    UInt128 total = 0;
    Int128 weighted = 0;
    std::optional<Int128> previous;
    for (const auto& [value, count] : list->pairs) {
      if (value < std::max(low, kInt64Min) || count < 1) return wrong("a bad entry in " + name);
      if (previous && value <= *previous) return wrong(name + " not in ascending order");
      previous = value;
      // |value| < 2^63 and count < 2^64: the product fits 128 bits; only
      // the sums can overflow.
      if (!addChecked(total, static_cast<UInt128>(count)) ||
          !addChecked(weighted, static_cast<Int128>(value) * static_cast<Int128>(count)))
        return wrong(name + " overflows");
    }
    if (total != sessions) return wrong(name + " does not count the sessions");
    if (weighted != sum) return wrong(name + " does not add up to the total");
    return true;
  }

  // The plan at `index` of a shard; its distributions are taken from
  // `lists`, which they leave.
  std::optional<PlanStats> plan(const Document& v, size_t index, json::Streamed& read,
                                const Options& o, int32_t expectedPlan,
                                uint64_t expectedSessions, bool permanence) {
    if (!v.is_object()) return fail("a plan that is no object");
    // What quibelo-sim writes of a plan, and nothing else: a member it does
    // not write would be carried along unread.
    static constexpr std::string_view kMembers[] = {
        "plan",   "sessions", "ends",           "spins",         "bets",
        "net",    "staked",   "drawdown",       "squared_stakes", "largest_stake",
        "longest_losing_run", "net_values", "drawdown_values"};
    for (const auto& member : v.items()) {
      const std::string& key = member.key();
      if (std::find(std::begin(kMembers), std::end(kMembers), key) == std::end(kMembers))
        return fail("a plan with a member quibelo-sim does not write, " + script::quoted(key));
    }
    const auto plan = integer(v, "plan", 1, 4);
    const auto sessions = integer(v, "sessions", 0, kUInt64Max);
    const auto spins = integer(v, "spins", 0, kUInt64Max);
    const auto bets = integer(v, "bets", 0, kUInt64Max);
    const auto net = integer(v, "net", -kInt128Max, kInt128Max);
    const auto staked = integer(v, "staked", 0, kInt128Max);
    const auto drawdown = integer(v, "drawdown", 0, kInt128Max);
    const auto squares = integer(v, "squared_stakes", 0, kInt128Max);
    const auto largest = integer(v, "largest_stake", 0, kInt64Max);
    const auto longest = integer(v, "longest_losing_run", 0, o.spins);
    if (!plan || !sessions || !spins || !bets || !net || !staked || !drawdown || !squares ||
        !largest || !longest)
      return std::nullopt;
    PlanStats p;
    p.plan = static_cast<int32_t>(*plan);
    p.sessions = static_cast<uint64_t>(*sessions);
    const std::string which = "plan " + std::to_string(p.plan) + ": ";
    if (p.plan != expectedPlan) return fail("the plans differ from the options' plans");
    if (p.sessions != expectedSessions)
      return fail(which + "\"sessions\" is not the shard's " + std::to_string(expectedSessions));
    const auto ends = v.find("ends");
    if (ends == v.end() || !ends->is_object()) return fail(which + "\"ends\" missing");
    // An end the options rule out: no STOP WIN without its limit, no ruin
    // without a bankroll or a table maximum, no end of numbers on a wheel.
    const bool possible[kEndCount] = {o.stopWin > 0, o.stopLose > 0,
                                      o.bankroll > 0 || o.tableMax > 0, true, permanence};
    UInt128 endTotal = 0;
    for (int e = 0; e < kEndCount; ++e) {
      const auto n = integer(*ends, kEndNames[e], 0, possible[e] ? kUInt64Max : 0);
      if (!n) return fail(which + error);
      p.ends[e] = static_cast<uint64_t>(*n);
      endTotal += p.ends[e];
    }
    if (ends->size() != kEndCount || endTotal != p.sessions)
      return fail(which + "\"ends\" does not count the sessions");
    p.spins = static_cast<uint64_t>(*spins);
    p.bets = static_cast<uint64_t>(*bets);
    // Every session plays one number at least and --spins at most; a bet
    // is settled by a number.
    if (static_cast<UInt128>(p.spins) < p.sessions ||
        static_cast<UInt128>(p.spins) > static_cast<UInt128>(p.sessions) * static_cast<uint32_t>(o.spins))
      return fail(which + "\"spins\" out of range for the sessions");
    if (p.bets > p.spins) return fail(which + "more \"bets\" than \"spins\"");
    p.net = *net;
    p.staked = *staked;
    p.drawdown = *drawdown;
    p.squaredStakes = static_cast<UInt128>(*squares);
    p.largestStake = static_cast<int64_t>(*largest);
    p.longestLosingRun = static_cast<int64_t>(*longest);
    auto list = [&](const char* key) -> json::PairList* {
      const auto at = read.lists.find({index, key});
      return at == read.lists.end() ? nullptr : &at->second;
    };
    json::PairList* netList = list("net_values");
    json::PairList* drawdownList = list("drawdown_values");
    if (!distribution(netList, "net_values", p.sessions, kInt64Min, p.net) ||
        !distribution(drawdownList, "drawdown_values", p.sessions, 0, p.drawdown))
      return fail(which + error);
    p.netValues.assignSorted(std::move(netList->pairs));
    p.drawdownValues.assignSorted(std::move(drawdownList->pairs));
    // Stakes are pieces of 32 bits, one settled per spin at most; the net
    // and the largest fall are made of settled stakes; a session never
    // loses more than its drawdown, its peak starting at 0.
    if (p.staked > static_cast<Int128>(p.spins) << 31 ||
        p.squaredStakes > static_cast<UInt128>(p.spins) << 62)
      return fail(which + "more staked than the spins can stake");
    if (p.net > p.staked || -p.net > p.staked || p.drawdown > p.staked)
      return fail(which + "\"net\" or \"drawdown\" beyond \"staked\"");
    if (p.net < -p.drawdown) return fail(which + "\"net\" below minus \"drawdown\"");
    return p;
  }

  std::nullopt_t fail(std::string message) {
    error = std::move(message);
    return std::nullopt;
  }
};

struct Shard {
  Document options;
  uint64_t index = 0, count = 0;
  std::optional<Options> run;  // the options as a command line, this shard's --shard
  std::optional<PermanenceId> permanence;
  std::vector<PlanStats> plans;
};

// "[I, N]" of a shard's "shard" member.
std::optional<std::pair<uint64_t, uint64_t>> shardOf(const Document& v) {
  if (!v.is_array() || v.size() != 2) return std::nullopt;
  const Int128 index = json::toInteger(v[0]).value_or(0);
  const Int128 count = json::toInteger(v[1]).value_or(0);
  if (index < 1 || index > count || count > kUInt64Max) return std::nullopt;
  return std::pair{static_cast<uint64_t>(index), static_cast<uint64_t>(count)};
}

// The most bytes a shard of these options can take as quibelo-sim writes
// it: a head of options and figures of a few kilobytes per plan, and per
// plan two lists of at most one entry per session, "[value,count]," each.
uint64_t largestShard(const Options& o, uint64_t sessions) {
  const uint64_t countDigits = std::to_string(sessions).size();
  const uint64_t entry = 1 + 20 + 1 + countDigits + 2;  // value: "-9223372036854775808"
  const uint64_t perPlan = 4096 + 2 * sessions * entry;
  return 65536 + perPlan * o.plans.size();
}

std::optional<Shard> readShard(const std::string& name, script::Source& source,
                               std::string& error) {
  auto bad = [&](const std::string& why) {
    error = name + ": not a result of quibelo-sim --format json (" + why + ")";
    return std::nullopt;
  };
  auto refused = [&](const std::string& why) {
    error = name + ": refused: " + why;
    return std::nullopt;
  };
  // The head of a shard (its options and split) comes first; once it is
  // read, the shard's largest size is known and the reading stops past it.
  json::StreamRules rules;
  rules.pairKeys = {"net_values", "drawdown_values"};
  bool bounded = false, headBad = false;
  rules.bound = [&](const Document& top, uint64_t& limit, std::string& why) {
    if (bounded) return true;
    const auto options = top.find("options");
    const auto shard = top.find("shard");
    if (options == top.end() || shard == top.end()) return true;
    bounded = true;
    const auto split = shardOf(*shard);
    if (!split) {
      headBad = true;
      why = "no \"shard\": [I, N]";
      return false;
    }
    Reader reader;
    std::optional<PermanenceId> permanence;
    const std::optional<Options> o =
        reader.options(*options, split->first, split->second, permanence);
    if (!o) {
      why = reader.error;
      return false;
    }
    limit = largestShard(*o, sessionsOfShard(*o, permanence));
    return true;
  };
  json::Seal seal = json::Seal::kMissing;
  json::StreamError why = json::StreamError::kNone;
  std::string readError;
  std::optional<json::Streamed> read = json::readSealedStream(source, rules, seal, why, readError);
  switch (why) {
    case json::StreamError::kUnreadable:
      error = readError;  // "cannot read NAME: why"
      return std::nullopt;
    case json::StreamError::kTooLarge:
      // readError: "larger than N bytes".
      return refused(readError + (bounded ? ", more than any shard of its run can have"
                                          : " before the options, which a result gives first"));
    case json::StreamError::kRefused:
      return headBad ? bad(readError) : refused(readError);
    case json::StreamError::kNotJson:
      return bad(readError);
    case json::StreamError::kNone:
      break;
  }
  Document& v = read->doc;
  if (!v.is_object()) return bad("no object");
  const auto version = v.find("quibelo_sim");
  if (version == v.end() || json::toInteger(*version) != kJsonVersion)
    return bad("no \"quibelo_sim\": 1");
  switch (seal) {
    case json::Seal::kMissing:
      return bad("no \"sha256\" digest");
    case json::Seal::kBroken:
      return refused("altered since quibelo-sim wrote it (its sha256 digest does not match)");
    case json::Seal::kIntact:
      break;
  }
  if (v.size() != 4) return bad("members other than quibelo_sim, options, shard and plans");
  Shard s;
  const auto shard = v.find("shard");
  const auto split = shard == v.end() ? std::nullopt : shardOf(*shard);
  if (!split) return bad("no \"shard\": [I, N]");
  s.index = split->first;
  s.count = split->second;
  const auto options = v.find("options");
  if (options == v.end()) return bad("no \"options\"");
  Reader reader;
  std::optional<PermanenceId> permanence;
  const std::optional<Options> o = reader.options(*options, s.index, s.count, permanence);
  if (!o) return refused(reader.error);
  s.options = *options;
  s.run = o;
  s.permanence = permanence;
  const auto plans = v.find("plans");
  if (plans == v.end() || !plans->is_array()) return bad("no \"plans\"");
  if (plans->size() != o->plans.size())
    return refused("it holds " + std::to_string(plans->size()) + " plans, its options name " +
                   std::to_string(o->plans.size()));
  const uint64_t sessions = sessionsOfShard(*o, permanence);
  for (size_t i = 0; i < plans->size(); ++i) {
    std::optional<PlanStats> stats =
        reader.plan((*plans)[i], i, *read, *o, o->plans[i], sessions, permanence.has_value());
    if (!stats) return refused(reader.error);
    s.plans.push_back(std::move(*stats));
  }
  return s;
}

}  // namespace

uint64_t runSessions(const Options& o, const Permanence* permanence) {
  return sessionsOfRun(o, idOf(permanence));
}

uint64_t shardSessions(const Options& o, const Permanence* permanence) {
  return sessionsOfShard(o, idOf(permanence));
}

std::string runJson(const Options& o, const Permanence* permanence,
                    const std::vector<PlanStats>& plans) {
  return resultJson(optionsValue(o, idOf(permanence)), o.shardIndex, o.shardCount, plans);
}

namespace {

// Plays a shard again from its own options and seed; false with `error`
// set when its figures are not what the play gives.
// Whether a recheck of shards like `s` has what it needs: the permanence its
// run played, when it played one.
bool canReplay(const std::string& name, const Shard& s, const Recheck& recheck,
               std::string& error) {
  if (!s.permanence) return true;
  const Permanence* given = recheck.permanence;
  if (!given) {
    error = name + ": its run played a permanence: --recheck needs it, as --permanence FILE";
    return false;
  }
  if (given->numbers.size() != s.permanence->numbers ||
      given->fingerprint != s.permanence->fingerprint) {
    error = name + ": the permanence given is not the one its run played (" +
            std::to_string(s.permanence->numbers) + " numbers of fingerprint " +
            std::to_string(s.permanence->fingerprint) + ")";
    return false;
  }
  return true;
}

bool replayed(const std::string& name, const Shard& s, Recheck& recheck, std::string& error) {
  Options o = *s.run;
  o.threads = recheck.threads;
  const RunResult again = play(o, s.permanence ? recheck.permanence : nullptr, RunHooks{});
  if (resultJson(s.options, s.index, s.count, again.plans) !=
      resultJson(s.options, s.index, s.count, s.plans)) {
    error = name + ": refused: shard " + std::to_string(s.index) + "/" +
            std::to_string(s.count) +
            " played again from its options and seed gives other figures (a faulty node, or"
            " a shard forged and sealed again)";
    return false;
  }
  recheck.done.push_back(name);
  return true;
}

}  // namespace

bool mergeShards(const std::vector<MergeInput>& inputs, Format format, std::string& out,
                 std::string& error, Recheck* recheck) {
  // The inputs played again: K of them, chosen from a source of chance
  // outside the run, so that no one preparing the shards can know which.
  std::vector<bool> chosen(inputs.size(), false);
  if (recheck && recheck->shards > 0) {
    std::vector<size_t> order(inputs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::random_device entropy;
    std::mt19937_64 pick((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
    std::shuffle(order.begin(), order.end(), pick);
    const uint64_t k = std::min<uint64_t>(recheck->shards, order.size());
    for (uint64_t i = 0; i < k; ++i) chosen[order[i]] = true;
  }
  // Shard by shard, each added to the sums as soon as it is read, so that
  // memory holds the sums and one shard.
  std::optional<Shard> first;
  std::string firstName;
  std::vector<bool> seen;
  std::vector<PlanStats> merged;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const MergeInput& input = inputs[i];
    std::optional<Shard> s = readShard(input.name, *input.source, error);
    if (!s) return false;
    if (!first) {
      if (s->count != inputs.size()) {
        error = input.name + " is one of " + std::to_string(s->count) + " shards, but " +
                std::to_string(inputs.size()) + " files were given: the shards do not make one run";
        return false;
      }
      seen.assign(s->count, false);
      firstName = input.name;
      if (recheck && recheck->shards > 0 && !canReplay(input.name, *s, *recheck, error))
        return false;
      for (const PlanStats& p : s->plans) merged.emplace_back().plan = p.plan;
      first = Shard{s->options, s->index, s->count, std::nullopt, s->permanence, {}};
    }
    // Equal options and split give equal plans: each shard's plans were
    // checked against its options.
    if (s->options != first->options || s->count != first->count) {
      error = input.name + " and " + firstName +
              " are shards of different runs (their options differ)";
      return false;
    }
    if (seen[s->index - 1]) {
      error = input.name + ": shard " + std::to_string(s->index) + "/" +
              std::to_string(s->count) + " is given twice";
      return false;
    }
    seen[s->index - 1] = true;
    if (chosen[i] && !replayed(input.name, *s, *recheck, error)) return false;
    for (size_t p = 0; p < merged.size(); ++p) {
      if (!merged[p].merge(s->plans[p])) {
        error = input.name + ": refused: its figures overflow the sums of the run";
        return false;
      }
    }
  }
  switch (format) {
    case Format::kJson: {
      // The figures are let go once the document holds them as text.
      Document v = resultDocument(first->options, 1, 1, merged);
      merged.clear();
      out = json::writeSealed(std::move(v));
      break;
    }
    case Format::kHtml:
      out = renderHtml(first->options, merged);
      break;
    default:
      out = renderTable(merged);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The command line

namespace {

std::string throughputLine(uint64_t spins, double seconds, unsigned threads) {
  char buf[160];
  const double rate = seconds > 0 ? static_cast<double>(spins) / seconds : 0.0;
  std::snprintf(buf, sizeof buf, "%llu spins in %.3f s (%.0f spins/s, %u threads)\n",
                static_cast<unsigned long long>(spins), seconds, rate, threads);
  return buf;
}

// The permanence of --permanence; nullopt with `error` the whole message,
// as written ("quibelo-sim: ...\n").
std::optional<Permanence> openPermanence(const Options& o, Io& io, std::string& error) {
  std::unique_ptr<script::Source> source = io.open(*o.permanence, error);
  if (!source) {
    error = terminal::error(kProgram, error);
    return std::nullopt;
  }
  bool unreadable = false;
  uint64_t line = 0;
  std::optional<Permanence> permanence =
      readPermanence(*source, script::ReadOptions{o.column}, error, unreadable, line);
  if (permanence) return permanence;
  const std::string name = script::printable(*o.permanence);
  if (unreadable)
    error = terminal::error(kProgram, error);
  else if (line > 0)
    error = terminal::fileError(kProgram, name, line, error);
  else
    error = terminal::error(kProgram, name + ": " + error);
  return std::nullopt;
}

}  // namespace

int runMain(const std::vector<std::string_view>& args, Io& io) {
  std::string error;
  const std::optional<Options> parsed = parseArguments(args, error);
  if (!parsed) {
    io.err(terminal::usageError(kProgram, error));
    return kExitInput;
  }
  const Options& o = *parsed;
  // Every message goes out in the one form, made safe for a terminal.
  auto complain = [&](std::string_view message) { io.err(terminal::error(kProgram, message)); };
  auto cannotWrite = [&] {
    complain("cannot write standard output");
    return kExitWrite;
  };
  if (o.help) return io.out(std::string(kUsage) + std::string(kHelp)) ? kExitOk : cannotWrite();
  if (o.version) return io.out(terminal::version(kProgram, io.version)) ? kExitOk : cannotWrite();

  // The permanence of a run, or the one a merge's recheck plays again.
  std::optional<Permanence> permanence;
  if (o.permanence) {
    permanence = openPermanence(o, io, error);
    if (!permanence) {
      io.err(error);
      return kExitInput;
    }
  }

  if (o.merge) {
    std::vector<std::unique_ptr<script::Source>> sources;
    std::vector<MergeInput> inputs;
    for (const std::string& name : o.files) {
      sources.push_back(io.open(name, error));
      if (!sources.back()) {
        complain(error);
        return kExitInput;
      }
      inputs.push_back({name == "-" ? std::string("standard input") : script::printable(name),
                        sources.back().get()});
    }
    Recheck recheck;
    recheck.shards = o.recheck;
    recheck.threads = o.threads;
    recheck.permanence = permanence ? &*permanence : nullptr;
    std::string out;
    if (!mergeShards(inputs, o.format, out, error, &recheck)) {
      complain(error);
      return kExitInput;
    }
    if (o.recheck > 0) {
      std::string line = "played again and found as written: " +
                         std::to_string(recheck.done.size()) + " of " +
                         std::to_string(inputs.size()) + " shards (";
      for (size_t i = 0; i < recheck.done.size(); ++i)
        line += (i ? ", " : "") + recheck.done[i];
      complain(line + ")");
    }
    if (!io.out(out)) return cannotWrite();
    return kExitOk;
  }

  const auto started = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  RunHooks hooks;
  bool writeFailed = false;
  if (o.format == Format::kCsv) {
    if (!io.out(kCsvHeader)) writeFailed = true;
    hooks.csv = [&](std::string_view piece) { return io.out(piece); };
  }
  bool progressShown = false;
  if (io.errIsTerminal && !o.quiet) {
    hooks.progress = [&](const Progress& p) {
      const double s = seconds();
      if (s < 1.0 || p.sessionsTotal == 0) return;
      char buf[160];
      std::snprintf(buf, sizeof buf, "\rquibelo-sim: %5.1f%% of %llu sessions, %.0f spins/s  ",
                    100.0 * static_cast<double>(p.sessionsDone) /
                        static_cast<double>(p.sessionsTotal),
                    static_cast<unsigned long long>(p.sessionsTotal),
                    static_cast<double>(p.spins) / s);
      io.err(buf);
      progressShown = true;
    };
  }
  RunResult result;
  if (!writeFailed) result = play(o, permanence ? &*permanence : nullptr, hooks);
  if (progressShown) io.err("\r" + std::string(72, ' ') + "\r");
  writeFailed = writeFailed || result.stopped;
  if (!writeFailed) {
    if (o.format == Format::kTable)
      writeFailed = !io.out(renderTable(result.plans));
    else if (o.format == Format::kJson)
      writeFailed = !io.out(runJson(o, permanence ? &*permanence : nullptr, result.plans));
    else if (o.format == Format::kHtml)
      writeFailed = !io.out(
          renderHtml(optionsValue(o, idOf(permanence ? &*permanence : nullptr)), result.plans));
  }
  // The figures of a run whose output was lost would describe nothing.
  if (!writeFailed) io.err(throughputLine(result.spins, seconds(), result.threads));
  if (writeFailed) return cannotWrite();
  return kExitOk;
}

}  // namespace sim
