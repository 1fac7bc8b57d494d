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
#include <thread>

#include "generator.h"
#include "session.h"
#include "worker.h"

namespace sim {

// ---------------------------------------------------------------------------
// Permanence

std::optional<Permanence> readPermanence(script::Source& source, const script::ReadOptions& read,
                                         std::string& error, bool& unreadable) {
  Permanence p;
  uint64_t hash = 0xCBF29CE484222325ULL;
  unreadable = false;
  script::Reader reader(source, read);
  for (;;) {
    switch (reader.next()) {
      case script::Reader::Next::kAction: {
        const script::Action& a = reader.action();
        if (a.what != script::Kind::kNumber) {
          error = "line " + std::to_string(a.line) + ": " + script::quoted(reader.token()) +
                  ": a permanence holds numbers only";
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
        [[fallthrough]];
      case script::Reader::Next::kBad:
        error = reader.error();
        return std::nullopt;
    }
  }
}

uint64_t runSessions(const Options& o, const Permanence* permanence) {
  if (!permanence) return o.sessions;
  const uint64_t length = permanence->numbers.size();
  if (length == 0) return 0;
  return std::min<uint64_t>(o.sessions, (length - 1) / o.stride + 1);
}

uint64_t shardSessions(const Options& o, const Permanence* permanence) {
  const uint64_t total = runSessions(o, permanence);
  if (o.shardIndex > total) return 0;
  return (total - o.shardIndex) / o.shardCount + 1;
}

// ---------------------------------------------------------------------------
// The run

namespace {

SessionRules rulesOf(const Options& o) {
  SessionRules r;
  r.settings.NUMSTEP = o.numStep;
  r.settings.VALSTEP = o.valStep;
  r.settings.VALUETEXT = o.valueText();
  r.settings.WINLIMIT = o.stopWin;
  r.settings.LOSELIMIT = o.stopLose;
  r.spins = o.spins;
  r.bankroll = o.bankroll;
  r.tableMax = o.tableMax;
  return r;
}

void csvRow(std::string& out, int32_t plan, uint64_t session, uint64_t start,
            const SessionResult& r) {
  char buf[256];
  const int n = std::snprintf(
      buf, sizeof buf, "%d,%llu,%llu,%lld,%lld,%s,%lld,%lld,%lld,%lld,%lld\n", plan,
      static_cast<unsigned long long>(session), static_cast<unsigned long long>(start),
      static_cast<long long>(r.spins), static_cast<long long>(r.bets),
      kEndNames[static_cast<int>(r.end)].data(), static_cast<long long>(r.net),
      static_cast<long long>(r.staked), static_cast<long long>(r.drawdown),
      static_cast<long long>(r.largestStake), static_cast<long long>(r.longestLosingRun));
  out.append(buf, static_cast<size_t>(n));
}


}  // namespace

RunResult play(const Options& o, const Permanence* permanence, const RunHooks& hooks) {
  RunResult result;
  result.threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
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
  const uint64_t window = 4 * static_cast<uint64_t>(result.threads);

  std::atomic<uint64_t> nextChunk{0}, sessionsDone{0}, spinsDone{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint64_t, std::string> ready;  // CSV pieces waiting for their turn
  uint64_t nextWrite = 0;
  unsigned finished = 0;

  auto worker = [&] {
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
      uint64_t spins = 0;
      text.clear();
      for (uint64_t j = first; j < last; ++j) {
        const uint64_t session = o.shardIndex + j * o.shardCount;  // 1-based, in the whole run
        SessionResult r;
        uint64_t start = 0;
        if (permanence) {
          start = 1 + (session - 1) * o.stride;
          r = player.play(rules, plan,
                          std::span<const int8_t>(permanence->numbers).subspan(start - 1));
        } else {
          SessionWheel wheel(o.seed, session);
          r = player.play(rules, plan, wheel);
        }
        local[p].add(r);
        spins += static_cast<uint64_t>(r.spins);
        if (csv) csvRow(text, plan, session, start, r);
      }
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
    for (size_t p = 0; p < local.size(); ++p) result.plans[p].merge(local[p]);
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

json::Value optionsValue(const Options& o, const Permanence* permanence) {
  json::Value plans = json::Value::array();
  for (int32_t p : o.plans) plans.push(json::Value::number(p));
  json::Value perm = json::Value::null();
  if (permanence) {
    perm = json::Value::object();
    perm.add("numbers", json::Value::number(static_cast<Int128>(permanence->numbers.size())));
    perm.add("fnv1a64", json::Value::number(static_cast<Int128>(permanence->fingerprint)));
  }
  json::Value v = json::Value::object();
  v.add("plans", std::move(plans));
  v.add("sessions", json::Value::number(o.sessions));
  v.add("spins", json::Value::number(o.spins));
  v.add("seed", json::Value::number(o.seed));
  v.add("permanence", std::move(perm));
  v.add("stride", json::Value::number(o.stride));
  v.add("numstep", json::Value::number(o.numStep));
  v.add("valstep", json::Value::number(o.valStep));
  v.add("value", json::Value::number(*unit1::TOINTEGER(o.valueText())));
  v.add("stop_win", json::Value::number(o.stopWin));
  v.add("stop_lose", json::Value::number(o.stopLose));
  v.add("bankroll", json::Value::number(o.bankroll));
  v.add("table_max", json::Value::number(o.tableMax));
  return v;
}

json::Value distributionValue(const Distribution& d) {
  json::Value a = json::Value::array();
  for (const auto& [value, count] : d.sorted()) {
    json::Value pair = json::Value::array();
    pair.push(json::Value::number(value)).push(json::Value::number(count));
    a.push(std::move(pair));
  }
  return a;
}

json::Value planValue(const PlanStats& p) {
  json::Value ends = json::Value::object();
  for (int e = 0; e < kEndCount; ++e)
    ends.add(std::string(kEndNames[e]), json::Value::number(p.ends[e]));
  json::Value v = json::Value::object();
  v.add("plan", json::Value::number(p.plan));
  v.add("sessions", json::Value::number(p.sessions));
  v.add("ends", std::move(ends));
  v.add("spins", json::Value::number(p.spins));
  v.add("bets", json::Value::number(p.bets));
  v.add("net", json::Value::number(p.net));
  v.add("staked", json::Value::number(p.staked));
  v.add("drawdown", json::Value::number(p.drawdown));
  v.add("squared_stakes", json::Value::number(static_cast<Int128>(p.squaredStakes)));
  v.add("largest_stake", json::Value::number(p.largestStake));
  v.add("longest_losing_run", json::Value::number(p.longestLosingRun));
  v.add("net_values", distributionValue(p.netValues));
  v.add("drawdown_values", distributionValue(p.drawdownValues));
  return v;
}

std::string resultJson(const json::Value& options, uint64_t shardIndex, uint64_t shardCount,
                       const std::vector<PlanStats>& plans) {
  json::Value shard = json::Value::array();
  shard.push(json::Value::number(shardIndex)).push(json::Value::number(shardCount));
  json::Value list = json::Value::array();
  for (const PlanStats& p : plans) list.push(planValue(p));
  json::Value v = json::Value::object();
  v.add("quibelo_sim", json::Value::number(kJsonVersion));
  v.add("options", options);
  v.add("shard", std::move(shard));
  v.add("plans", std::move(list));
  return json::write(v);
}

// Reading back, every field checked: merge must refuse what it cannot add up.
class Reader {
 public:
  std::string error;

  std::optional<Int128> integer(const json::Value& object, std::string_view key, Int128 lo,
                                Int128 hi) {
    const json::Value* v = object.find(key);
    if (!v || v->kind != json::Value::Kind::kInteger || v->integer < lo || v->integer > hi) {
      fail("\"" + std::string(key) + "\" missing or out of range");
      return std::nullopt;
    }
    return v->integer;
  }
  bool distribution(const json::Value& object, std::string_view key, uint64_t sessions,
                    Distribution& out) {
    const json::Value* v = object.find(key);
    if (!v || v->kind != json::Value::Kind::kArray) return fail("\"" + std::string(key) + "\" missing");
    UInt128 total = 0;
    for (const json::Value& pair : v->items) {
      if (pair.kind != json::Value::Kind::kArray || pair.items.size() != 2 ||
          pair.items[0].kind != json::Value::Kind::kInteger ||
          pair.items[1].kind != json::Value::Kind::kInteger ||
          pair.items[0].integer < kInt64Min || pair.items[0].integer > kInt64Max ||
          pair.items[1].integer < 1 || pair.items[1].integer > kUInt64Max)
        return fail("a bad entry in \"" + std::string(key) + "\"");
      out.add(static_cast<int64_t>(pair.items[0].integer),
              static_cast<uint64_t>(pair.items[1].integer));
      total += static_cast<UInt128>(pair.items[1].integer);
    }
    if (total != sessions) return fail("\"" + std::string(key) + "\" does not count the sessions");
    return true;
  }
  std::optional<PlanStats> plan(const json::Value& v) {
    if (v.kind != json::Value::Kind::kObject) {
      fail("a plan that is no object");
      return std::nullopt;
    }
    PlanStats p;
    const auto plan = integer(v, "plan", 1, 4);
    const auto sessions = integer(v, "sessions", 0, kUInt64Max);
    const auto spins = integer(v, "spins", 0, kUInt64Max);
    const auto bets = integer(v, "bets", 0, kUInt64Max);
    const auto net = integer(v, "net", kInt128Min, kInt128Max);
    const auto staked = integer(v, "staked", kInt128Min, kInt128Max);
    const auto drawdown = integer(v, "drawdown", kInt128Min, kInt128Max);
    const auto squares = integer(v, "squared_stakes", 0, kInt128Max);
    const auto largest = integer(v, "largest_stake", kInt64Min, kInt64Max);
    const auto longest = integer(v, "longest_losing_run", 0, kInt64Max);
    const json::Value* ends = v.find("ends");
    if (!plan || !sessions || !spins || !bets || !net || !staked || !drawdown || !squares ||
        !largest || !longest)
      return std::nullopt;
    if (!ends || ends->kind != json::Value::Kind::kObject) {
      fail("\"ends\" missing");
      return std::nullopt;
    }
    p.plan = static_cast<int32_t>(*plan);
    p.sessions = static_cast<uint64_t>(*sessions);
    UInt128 endTotal = 0;
    for (int e = 0; e < kEndCount; ++e) {
      const auto n = integer(*ends, kEndNames[e], 0, kUInt64Max);
      if (!n) return std::nullopt;
      p.ends[e] = static_cast<uint64_t>(*n);
      endTotal += p.ends[e];
    }
    if (endTotal != p.sessions) {
      fail("\"ends\" does not count the sessions");
      return std::nullopt;
    }
    p.spins = static_cast<uint64_t>(*spins);
    p.bets = static_cast<uint64_t>(*bets);
    p.net = *net;
    p.staked = *staked;
    p.drawdown = *drawdown;
    p.squaredStakes = static_cast<UInt128>(*squares);
    p.largestStake = static_cast<int64_t>(*largest);
    p.longestLosingRun = static_cast<int64_t>(*longest);
    if (!distribution(v, "net_values", p.sessions, p.netValues) ||
        !distribution(v, "drawdown_values", p.sessions, p.drawdownValues))
      return std::nullopt;
    return p;
  }

 private:
  static constexpr Int128 kInt64Min = std::numeric_limits<int64_t>::min();
  static constexpr Int128 kInt64Max = std::numeric_limits<int64_t>::max();
  static constexpr Int128 kUInt64Max = std::numeric_limits<uint64_t>::max();
  static constexpr Int128 kInt128Max =
      static_cast<Int128>(~static_cast<UInt128>(0) >> 1);
  static constexpr Int128 kInt128Min = -kInt128Max;
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
};

struct Shard {
  json::Value options;
  std::string optionsText;
  uint64_t index = 0, count = 0;
  std::vector<PlanStats> plans;
};

std::optional<Shard> readShard(const MergeInput& input, std::string& error) {
  auto bad = [&](const std::string& why) {
    error = input.name + ": not a result of quibelo-sim --format json (" + why + ")";
    return std::nullopt;
  };
  std::string parseError;
  std::optional<json::Value> v = json::parse(input.text, parseError);
  if (!v) return bad(parseError);
  if (v->kind != json::Value::Kind::kObject) return bad("no object");
  const json::Value* version = v->find("quibelo_sim");
  if (!version || version->kind != json::Value::Kind::kInteger || version->integer != kJsonVersion)
    return bad("no \"quibelo_sim\": 1");
  Shard s;
  const json::Value* options = v->find("options");
  if (!options || options->kind != json::Value::Kind::kObject) return bad("no \"options\"");
  s.options = *options;
  s.optionsText = json::write(*options);
  const json::Value* shard = v->find("shard");
  if (!shard || shard->kind != json::Value::Kind::kArray || shard->items.size() != 2 ||
      shard->items[0].kind != json::Value::Kind::kInteger ||
      shard->items[1].kind != json::Value::Kind::kInteger || shard->items[1].integer < 1 ||
      shard->items[0].integer < 1 || shard->items[0].integer > shard->items[1].integer ||
      shard->items[1].integer > static_cast<Int128>(std::numeric_limits<uint64_t>::max()))
    return bad("no \"shard\": [I, N]");
  s.index = static_cast<uint64_t>(shard->items[0].integer);
  s.count = static_cast<uint64_t>(shard->items[1].integer);
  const json::Value* plans = v->find("plans");
  if (!plans || plans->kind != json::Value::Kind::kArray) return bad("no \"plans\"");
  Reader reader;
  for (const json::Value& p : plans->items) {
    std::optional<PlanStats> stats = reader.plan(p);
    if (!stats) return bad(reader.error);
    s.plans.push_back(std::move(*stats));
  }
  return s;
}

}  // namespace

std::string runJson(const Options& o, const Permanence* permanence,
                    const std::vector<PlanStats>& plans) {
  return resultJson(optionsValue(o, permanence), o.shardIndex, o.shardCount, plans);
}

bool mergeShards(const std::vector<MergeInput>& inputs, Format format, std::string& out,
                 std::string& error) {
  std::vector<Shard> shards;
  for (const MergeInput& input : inputs) {
    std::optional<Shard> s = readShard(input, error);
    if (!s) return false;
    shards.push_back(std::move(*s));
  }
  const Shard& first = shards.front();
  std::vector<bool> seen;
  if (first.count != shards.size()) {
    error = inputs.front().name + " is one of " + std::to_string(first.count) + " shards, but " +
            std::to_string(shards.size()) + " files were given: the shards do not make one run";
    return false;
  }
  seen.assign(first.count, false);
  for (size_t i = 0; i < shards.size(); ++i) {
    const Shard& s = shards[i];
    if (s.optionsText != first.optionsText || s.count != first.count ||
        s.plans.size() != first.plans.size()) {
      error = inputs[i].name + " and " + inputs.front().name +
              " are shards of different runs (their options differ)";
      return false;
    }
    for (size_t p = 0; p < s.plans.size(); ++p) {
      if (s.plans[p].plan != first.plans[p].plan) {
        error = inputs[i].name + " and " + inputs.front().name + " are shards of different runs";
        return false;
      }
    }
    if (seen[s.index - 1]) {
      error = inputs[i].name + ": shard " + std::to_string(s.index) + "/" +
              std::to_string(s.count) + " is given twice";
      return false;
    }
    seen[s.index - 1] = true;
  }
  std::vector<PlanStats> merged = first.plans;
  for (PlanStats& p : merged) {
    const int32_t plan = p.plan;
    p = PlanStats();
    p.plan = plan;
  }
  for (const Shard& s : shards)
    for (size_t p = 0; p < merged.size(); ++p) merged[p].merge(s.plans[p]);
  out = format == Format::kJson ? resultJson(first.options, 1, 1, merged) : renderTable(merged);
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

}  // namespace

int runMain(const std::vector<std::string_view>& args, Io& io) {
  std::string error;
  const std::optional<Options> parsed = parseArguments(args, error);
  if (!parsed) {
    io.err("quibelo-sim: " + error + "\n" + std::string(kUsage));
    return kExitInput;
  }
  const Options& o = *parsed;
  if (o.help) return io.out(std::string(kUsage) + std::string(kHelp)) ? kExitOk : kExitWrite;
  if (o.version) return io.out("quibelo-sim " + io.version + "\n") ? kExitOk : kExitWrite;

  if (o.merge) {
    std::vector<MergeInput> inputs;
    for (const std::string& name : o.files) {
      MergeInput input{name, {}};
      if (!io.read(name, input.text, error)) {
        io.err("quibelo-sim: " + error + "\n");
        return kExitInput;
      }
      inputs.push_back(std::move(input));
    }
    std::string out;
    if (!mergeShards(inputs, o.format, out, error)) {
      io.err("quibelo-sim: " + error + "\n");
      return kExitInput;
    }
    if (!io.out(out)) {
      io.err("quibelo-sim: cannot write standard output\n");
      return kExitWrite;
    }
    return kExitOk;
  }

  std::optional<Permanence> permanence;
  if (o.permanence) {
    const std::string name = *o.permanence == "-" ? std::string("standard input")
                                                  : script::printable(*o.permanence);
    std::unique_ptr<script::Source> source = io.open(*o.permanence, error);
    if (!source) {
      io.err("quibelo-sim: " + error + "\n");
      return kExitInput;
    }
    bool unreadable = false;
    permanence = readPermanence(*source, script::ReadOptions{o.column}, error, unreadable);
    if (!permanence) {
      io.err("quibelo-sim: " + (unreadable ? error : name + ": " + error) + "\n");
      return kExitInput;
    }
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
  }
  // The figures of a run whose output was lost would describe nothing.
  if (!writeFailed) io.err(throughputLine(result.spins, seconds(), result.threads));
  if (writeFailed) {
    io.err("quibelo-sim: cannot write standard output\n");
    return kExitWrite;
  }
  return kExitOk;
}

}  // namespace sim
