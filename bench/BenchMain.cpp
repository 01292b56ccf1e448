// The benchmark binary's entry: the usual console output, then one table of the figures the
// game is held to, each with its value in this run and its goal. With repetitions the medians
// are taken; a figure whose benchmarks did not run (a filter) shows "-".
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Figures {
  double time = 0;  // in the benchmark's own unit
  std::map<std::string, double> counters;
};

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      // Medians replace the single runs they summarise.
      if (!median && medians_.count(name)) continue;
      if (median) medians_[name] = true;
      Figures& f = figures_[name];
      f.time = run.GetAdjustedRealTime();
      f.counters.clear();
      for (const auto& [key, counter] : run.counters) f.counters[key] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  [[nodiscard]] std::optional<Figures> find(const std::string& name) const {
    auto it = figures_.find(name);
    if (it == figures_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, Figures> figures_;
  std::map<std::string, bool> medians_;
};

void PrintSummary(const SummaryReporter& r) {
  std::vector<std::array<std::string, 3>> rows;
  auto add = [&](std::string figure, std::string value, std::string goal) {
    rows.push_back({std::move(figure), std::move(value), std::move(goal)});
  };
  const auto none = std::string("-");
  auto match = r.find("BM_HeadlessMatchProcess");
  add("whole headless match, seed 2", match ? fmt::format("{:.0f} ms ({:.0f}x real time), {:.1f} ms CPU", match->time,
                                                          match->counters["real_time_factor"], match->counters["cpu_ms"])
                                            : none,
      "<= 30 ms CPU");
  auto decode = r.find("BM_PlayPressToHudWithCachedSong");
  add("play press to HUD, song cached", decode ? fmt::format("{:.1f} ms, {:.0f} MB asked for {:.0f} MB of audio",
                                                             decode->time, decode->counters["requested_MB"],
                                                             decode->counters["clip_MB"])
                                               : none,
      "<= 20 ms on 2 cores (taskset -c 0,1), one buffer per clip");
  auto frame = r.find("BM_MatchFrame");
  add("BM_MatchFrame (two matches)", frame ? fmt::format("{:.2f} us mean, p99 {:.1f} us", frame->time,
                                                         frame->counters["p99_us"])
                                           : none,
      "<= 4 us");
  auto step = r.find("BM_SchoolSteeringStep/10"), plain = r.find("BM_SchoolSteeringReference/10");
  add("fish steering against the plain kernel",
      step && plain ? fmt::format("{:.2f}x ({:.0f} / {:.0f} ns a fish)",
                                  step->counters["ns_per_fish"] / plain->counters["ns_per_fish"],
                                  step->counters["ns_per_fish"] * 1e9, plain->counters["ns_per_fish"] * 1e9)
                    : none,
      "<= 1.3x; <= 400 instructions a fish (callgrind)");
  add("allocations in play after 10 s", frame ? fmt::format("{:.0f} in match 1, {:.0f} in match 2",
                                                            frame->counters["allocs_match1"],
                                                            frame->counters["allocs_match2"])
                                              : none,
      "0 in every match");
  auto rss = r.find("BM_TwentyMatchesPeakRss");
  add("peak RSS, 20 matches", rss ? fmt::format("{:.0f} MB, +{:.1f} MB after match 2", rss->counters["peak_rss_MB"],
                                                rss->counters["growth_after_match2_MB"])
                                  : none,
      "<= 120 MB, flat from match 2");
  auto start = r.find("BM_StartupProcess");
  add("start to main screen, whole process",
      start ? fmt::format("{:.1f} ms, {:.1f} ms CPU", start->time, start->counters["cpu_ms"]) : none, "<= 6 ms CPU");
  auto busy = r.find("BM_RenderMatchFrame");
  add("software render, busy test scene", busy ? fmt::format("{:.2f} ms", busy->time) : none, "<= 3 ms");
  auto played = r.find("BM_RenderPlayedMatchFrame");
  add("software render, a match 20 s in", played ? fmt::format("{:.2f} ms", played->time) : none, "<= 1.5 ms");

  auto large = r.find("BM_SchoolSteeringBySize/192"), small = r.find("BM_SchoolSteeringBySize/12");
  add("fish steering, a fish of the largest school",
      large && small ? fmt::format("{:.2f}x one of 12 ({:.0f} fish: {:.0f} / {:.0f} ns)",
                                   large->counters["ns_per_fish"] / small->counters["ns_per_fish"],
                                   large->counters["fish"], large->counters["ns_per_fish"] * 1e9,
                                   small->counters["ns_per_fish"] * 1e9)
                     : none,
      "<= 1.5x (cost linear in the school)");

  size_t w0 = 6, w1 = 5;
  for (const auto& row : rows) {
    w0 = std::max(w0, row[0].size());
    w1 = std::max(w1, row[1].size());
  }
  std::printf("\n%s\n", fmt::format("{:<{}}  {:<{}}  {}", "figure", w0, "value", w1, "goal").c_str());
  std::printf("%s\n", std::string(w0 + w1 + 4 + 30, '-').c_str());
  for (const auto& row : rows) {
    std::printf("%s\n", fmt::format("{:<{}}  {:<{}}  {}", row[0], w0, row[1], w1, row[2]).c_str());
  }
}

// The frame of play at 1x, 4x and 16x fish per school, schools and AI sharks, each with its
// growth over the 1x run of the same row.
void PrintScaling(const SummaryReporter& r) {
  struct Row {
    const char* name;
    int axis;
    const char* goal;
  };
  const Row rows[] = {{"fish per school", 0, "16x: <= 9x"}, {"schools", 1, "16x: <= 9x"}, {"AI sharks", 2, "16x: <= 4x"}};
  bool any = false;
  std::vector<std::array<std::string, 5>> lines;
  for (const Row& row : rows) {
    std::array<std::string, 5> line{row.name, "-", "-", "-", row.goal};
    std::optional<Figures> base;
    for (int k : {1, 4, 16}) {
      const auto f = r.find(fmt::format("BM_ScaledMatchFrame/axis:{}/k:{}", row.axis, k));
      if (!f) continue;
      any = true;
      if (k == 1) base = f;
      const size_t column = k == 1 ? 1 : k == 4 ? 2 : 3;
      line[column] = k == 1 || !base ? fmt::format("{:.1f} us", f->time)
                                     : fmt::format("{:.1f} us ({:.1f}x)", f->time, f->time / base->time);
    }
    lines.push_back(line);
  }
  if (!any) return;
  std::printf("\n%s\n", fmt::format("{:<16}  {:<10}  {:<16}  {:<16}  {}", "frame of play", "1x", "4x", "16x", "goal").c_str());
  std::printf("%s\n", std::string(80, '-').c_str());
  for (const auto& l : lines) {
    std::printf("%s\n", fmt::format("{:<16}  {:<10}  {:<16}  {:<16}  {}", l[0], l[1], l[2], l[3], l[4]).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummary(reporter);
  PrintScaling(reporter);
  return 0;
}
