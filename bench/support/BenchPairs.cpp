// What the entry point of every benchmark binary runs. Without --pair_list
// it is Google Benchmark's own main. With --pair_list=FILE (lines "BM_X<TAB>BM_X_Baseline",
// as scripts/bench.sh writes them) it measures each pair in rounds, the two
// benchmarks back to back and their order swapped every round, so that a
// change in machine load hits both alike; one round before them warms
// caches and lazily built state and is not kept. It writes the times of
// every round (nanoseconds per iteration) as JSON to --pair_out=FILE and
// leaves the ratios to the script.
#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keeps the time of the one run a filter selects; prints nothing.
class TimeCollector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      if (run.error_occurred) {
        error = run.error_message.empty() ? "failed" : run.error_message;
        continue;
      }
      nanoseconds = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
    }
  }
  void Reset() {
    nanoseconds = -1.0;
    error.clear();
  }

  double nanoseconds = -1.0;
  std::string error;

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
};

// A filter that selects exactly `name`.
std::string ExactFilter(const std::string& name) {
  std::string filter = "^";
  for (char c : name) {
    if (std::strchr(".[]()*+?{}|^$\\", c)) filter += '\\';
    filter += c;
  }
  return filter + "$";
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct PairTimes {
  std::string measured, baseline, error;
  std::vector<double> measuredTimes, baselineTimes;
};

// One run of `name`: its time, or a negative value with `error` set.
double RunOne(TimeCollector& collector, const std::string& name, std::string& error) {
  collector.Reset();
  if (benchmark::RunSpecifiedBenchmarks(&collector, ExactFilter(name)) != 1) {
    error = "no benchmark named " + name;
    return -1.0;
  }
  if (!collector.error.empty() || collector.nanoseconds < 0.0) {
    error = collector.error.empty() ? "no time reported" : collector.error;
    return -1.0;
  }
  return collector.nanoseconds;
}

int RunPairs(const std::string& listFile, const std::string& outFile, int rounds) {
  std::ifstream list(listFile);
  if (!list) {
    std::cerr << "cannot read " << listFile << "\n";
    return 2;
  }
  std::vector<PairTimes> pairs;
  for (std::string line; std::getline(list, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    PairTimes pair;
    pair.measured = line.substr(0, tab);
    pair.baseline = line.substr(tab + 1);
    pairs.push_back(std::move(pair));
  }
  TimeCollector collector;
  for (PairTimes& pair : pairs) {
    std::cerr << "  " << pair.measured << "\n";
    for (int round = 0; round <= rounds && pair.error.empty(); ++round) {
      const bool measuredFirst = round % 2 == 0;
      const std::string& first = measuredFirst ? pair.measured : pair.baseline;
      const std::string& second = measuredFirst ? pair.baseline : pair.measured;
      const double a = RunOne(collector, first, pair.error);
      const double b = a < 0.0 ? -1.0 : RunOne(collector, second, pair.error);
      if (a < 0.0 || b < 0.0 || round == 0) continue;
      pair.measuredTimes.push_back(measuredFirst ? a : b);
      pair.baselineTimes.push_back(measuredFirst ? b : a);
    }
  }
  std::ostringstream json;
  json << "{\"pairs\": [";
  for (size_t i = 0; i < pairs.size(); ++i) {
    const PairTimes& pair = pairs[i];
    json << (i ? ",\n" : "\n") << "{\"measured\": " << JsonText(pair.measured)
         << ", \"baseline\": " << JsonText(pair.baseline) << ", \"error\": " << JsonText(pair.error)
         << ", \"measured_ns\": [";
    for (size_t k = 0; k < pair.measuredTimes.size(); ++k) json << (k ? ", " : "") << pair.measuredTimes[k];
    json << "], \"baseline_ns\": [";
    for (size_t k = 0; k < pair.baselineTimes.size(); ++k) json << (k ? ", " : "") << pair.baselineTimes[k];
    json << "]}";
  }
  json << "\n]}\n";
  std::ofstream out(outFile);
  out << json.str();
  return out ? 0 : 2;
}

// Takes "--name=value" out of argv.
bool TakeFlag(int& argc, char** argv, const char* name, std::string& value) {
  const std::string prefix = std::string("--") + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
    value = argv[i] + prefix.size();
    for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
    --argc;
    return true;
  }
  return false;
}

}  // namespace

int RunBenchmarks(int argc, char** argv) {
  std::string pairList, pairOut, rounds = "5";
  const bool pairMode = TakeFlag(argc, argv, "pair_list", pairList);
  TakeFlag(argc, argv, "pair_out", pairOut);
  TakeFlag(argc, argv, "pair_rounds", rounds);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  if (pairMode) {
    if (pairOut.empty()) {
      std::cerr << "--pair_list needs --pair_out\n";
      return 1;
    }
    status = RunPairs(pairList, pairOut, std::max(1, std::atoi(rounds.c_str())));
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return status;
}
