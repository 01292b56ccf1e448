// The benchmark binary's entry: the usual console output, then one table of the figures the
// game is held to, each with its value in this run, its goal, and "met" or "MISSED". With repetitions the medians
// are taken; a figure whose benchmarks did not run (a filter) shows "-".
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One benchmark's latest kept result. The goals below are bare numbers, so each holds only in the
// unit its benchmark reports: 4 means microseconds for BM_MatchFrame, while 20 means milliseconds
// for BM_PlayPressToHudWithCachedSong.
struct Figures {
  double time = 0;  // in the benchmark's own unit
  std::map<std::string, double> counters;
};

// Prints to the console as its base class does and also keeps one result per benchmark name, which
// the two tables read through find() once the runs are over.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  // Called during the run with finished results. Without repetitions the single run is kept; with
  // them each repetition overwrites the one before, until a median replaces them all.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A failed run stores nothing, so a benchmark that only ever fails is absent from the map
      // and shows "-".
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // Other aggregates, such as the mean and standard deviation, would otherwise overwrite the
      // figures under the same name.
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      // The key is built from the function and its arguments alone, as in
      // "BM_SchoolSteeringStep/10". Leaving out suffixes such as a minimum time or repetition
      // count lets the lookups below use fixed names, and gives a median the same key as its
      // single runs.
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      // Medians replace the single runs they summarise.
      if (!median && medians_.count(name)) continue;
      if (median) medians_[name] = true;
      Figures& f = figures_[name];
      f.time = run.GetAdjustedRealTime();
      // The entry may hold an earlier repetition, so its counters go first and none outlives the
      // run it came from.
      f.counters.clear();
      for (const auto& [key, counter] : run.counters) f.counters[key] = counter.value;
    }
    // The base class gets the full list, including the runs skipped above, so the console output
    // loses nothing.
    ConsoleReporter::ReportRuns(runs);
  }

  // Returns a copy, which lets callers use the non-const operator[] on the counters. That operator
  // yields 0 for an unknown key, so the counter names used below must match the benchmarks' own
  // exactly.
  [[nodiscard]] std::optional<Figures> find(const std::string& name) const {
    auto it = figures_.find(name);
    if (it == figures_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, Figures> figures_;
  // Used as a set: only the presence of a name matters, and the stored value is always true.
  std::map<std::string, bool> medians_;
};

// One row of the table: what is measured, its value, its goal, and whether this run met it
// (nullopt when its benchmarks did not run).
struct Row {
  std::string figure, value, goal;
  std::optional<bool> met;
};

// Collects the rows first, because the column widths depend on the longest text in each. A goal is
// written twice, as text and as the comparison that sets `met`, and the two must change together.
void PrintSummary(const SummaryReporter& r) {
  std::vector<Row> rows;
  const auto none = std::string("-");
  // Judged on CPU time alone; the elapsed time and the real-time factor are only shown.
  auto match = r.find("BM_HeadlessMatchProcess");
  rows.push_back({"whole headless match, seed 2",
                  match ? fmt::format("{:.0f} ms ({:.0f}x real time), {:.1f} ms CPU", match->time,
                                      match->counters["real_time_factor"], match->counters["cpu_ms"])
                        : none,
                  "<= 30 ms CPU", match ? std::optional(match->counters["cpu_ms"] <= 30) : std::nullopt});
  // Both halves must hold: 18 ms with 3.5 MB is met, 18 ms with 4.2 MB is missed. The two-core
  // condition is only text, so whoever starts the run has to apply it.
  auto decode = r.find("BM_PlayPressToHudWithCachedSong");
  // The layers stream: the press waits for their first frames, and asks the heap for their rings
  // and decoders (a whole decode of the song asked for 30 MB and took 49 ms).
  rows.push_back({"play press to HUD, song cached",
                  decode ? fmt::format("{:.1f} ms, {:.1f} MB asked for {:.1f} MB of rings", decode->time,
                                       decode->counters["requested_MB"], decode->counters["clip_MB"])
                         : none,
                  "<= 20 ms on 2 cores (taskset -c 0,1), <= 4 MB asked of the heap",
                  decode ? std::optional(decode->time <= 20 && decode->counters["requested_MB"] <= 4) : std::nullopt});
  // The mean decides; the 99th percentile is only shown.
  auto frame = r.find("BM_MatchFrame");
  rows.push_back({"BM_MatchFrame (two matches)",
                  frame ? fmt::format("{:.2f} us mean, p99 {:.1f} us", frame->time, frame->counters["p99_us"]) : none,
                  "<= 4 us", frame ? std::optional(frame->time <= 4) : std::nullopt});
  auto step = r.find("BM_SchoolSteeringStep/10"), plain = r.find("BM_SchoolSteeringReference/10");
  // The 0 is a filler that never reaches the table, since the cells below test the same two
  // results. For example 240 ns against 200 ns gives 1.20x, which is met. The instruction count in
  // the goal is not measured here.
  const double ratio = step && plain ? step->counters["ns_per_fish"] / plain->counters["ns_per_fish"] : 0;
  rows.push_back({"fish steering against the plain kernel",
                  step && plain ? fmt::format("{:.2f}x ({:.0f} / {:.0f} ns a fish)", ratio,
                                              step->counters["ns_per_fish"] * 1e9, plain->counters["ns_per_fish"] * 1e9)
                                : none,
                  "<= 1.3x; <= 400 instructions a fish (callgrind)",
                  step && plain ? std::optional(ratio <= 1.3) : std::nullopt});
  // Reads the BM_MatchFrame result fetched above, so both rows appear or go blank together. One
  // allocation in either match is enough to miss.
  rows.push_back({"allocations in play after 10 s",
                  frame ? fmt::format("{:.0f} in match 1, {:.0f} in match 2", frame->counters["allocs_match1"],
                                      frame->counters["allocs_match2"])
                        : none,
                  "0 in every match",
                  frame ? std::optional(frame->counters["allocs_match1"] == 0 && frame->counters["allocs_match2"] == 0)
                        : std::nullopt});
  auto rss = r.find("BM_TwentyMatchesPeakRss");
  rows.push_back({"peak RSS, 20 matches",
                  rss ? fmt::format("{:.0f} MB, +{:.1f} MB after match 2", rss->counters["peak_rss_MB"],
                                    rss->counters["growth_after_match2_MB"])
                      : none,
                  "<= 120 MB, flat from match 2 (+1 MB at most)",
                  rss ? std::optional(rss->counters["peak_rss_MB"] <= 120 && rss->counters["growth_after_match2_MB"] <= 1)
                      : std::nullopt});
  // The same two counters as the row above, held to a lower peak.
  auto windowed = r.find("BM_WindowedTwentyMatchesPeakRss");
  rows.push_back({"peak RSS in a window under Xvfb, 20 matches",
                  windowed ? fmt::format("{:.0f} MB, +{:.1f} MB after match 2", windowed->counters["peak_rss_MB"],
                                         windowed->counters["growth_after_match2_MB"])
                           : none,
                  "<= 90 MB, flat from match 2 (+1 MB at most)",
                  windowed ? std::optional(windowed->counters["peak_rss_MB"] <= 90 &&
                                           windowed->counters["growth_after_match2_MB"] <= 1)
                           : std::nullopt});
  auto start = r.find("BM_StartupProcess");
  rows.push_back({"start to main screen, whole process",
                  start ? fmt::format("{:.1f} ms, {:.1f} ms CPU", start->time, start->counters["cpu_ms"]) : none,
                  "<= 6 ms CPU", start ? std::optional(start->counters["cpu_ms"] <= 6) : std::nullopt});
  auto busy = r.find("BM_RenderMatchFrame");
  rows.push_back({"software render, busy test scene", busy ? fmt::format("{:.2f} ms", busy->time) : none, "<= 3 ms",
                  busy ? std::optional(busy->time <= 3) : std::nullopt});
  auto played = r.find("BM_RenderPlayedMatchFrame");
  rows.push_back({"software render, a match 20 s in", played ? fmt::format("{:.2f} ms", played->time) : none,
                  "<= 1.5 ms", played ? std::optional(played->time <= 1.5) : std::nullopt});
  auto menu = r.find("BM_RenderLivingMainScreen");
  rows.push_back({"main screen and its sea, frame and render",
                  menu ? fmt::format("{:.2f} ms, {:.0f} meshes", menu->time, menu->counters["meshes"]) : none,
                  "<= 1.5 ms", menu ? std::optional(menu->time <= 1.5) : std::nullopt});

  // per_call is in seconds, hence the 1e9 for display; the ratio needs no conversion.
  auto world = r.find("BM_WorldMaths"), library = r.find("BM_LibraryMaths");
  const double mathsRatio = world && library ? world->counters["per_call"] / library->counters["per_call"] : 0;
  rows.push_back({"world maths against the C library's",
                  world && library ? fmt::format("{:.2f}x ({:.1f} / {:.1f} ns a call)", mathsRatio,
                                                 world->counters["per_call"] * 1e9, library->counters["per_call"] * 1e9)
                                   : none,
                  "<= 2x (the same bits on every build cost something)",
                  world && library ? std::optional(mathsRatio <= 2) : std::nullopt});

  auto large = r.find("BM_SchoolSteeringBySize/192"), small = r.find("BM_SchoolSteeringBySize/12");
  // Compares the cost per fish, not per step. With 16 times the fish, a linear cost stays near 1x
  // while a quadratic one would approach 16x, so 1.5x tells them apart.
  const double growth = large && small ? large->counters["ns_per_fish"] / small->counters["ns_per_fish"] : 0;
  rows.push_back({"fish steering, a fish of the largest school",
                  large && small ? fmt::format("{:.2f}x one of 12 ({:.0f} fish: {:.0f} / {:.0f} ns)", growth,
                                               large->counters["fish"], large->counters["ns_per_fish"] * 1e9,
                                               small->counters["ns_per_fish"] * 1e9)
                                 : none,
                  "<= 1.5x (cost linear in the school)", large && small ? std::optional(growth <= 1.5) : std::nullopt});

  auto manyMarkers = r.find("BM_ArrangeMarkerNames/96/1"), fewMarkers = r.find("BM_ArrangeMarkerNames/6/1");
  // Unlike the school row, this divides whole times, so linear growth from 6 to 96 markers gives
  // 16x: 8000 ns against 500 ns just meets the goal. The times are in nanoseconds, the library's
  // default unit, and are divided by 1000 for display.
  const double markerGrowth = manyMarkers && fewMarkers ? manyMarkers->time / fewMarkers->time : 0;
  rows.push_back({"rivals' marker names, 96 against 6, all moving",
                  manyMarkers && fewMarkers ? fmt::format("{:.1f}x ({:.1f} / {:.2f} us)", markerGrowth,
                                                          manyMarkers->time / 1000, fewMarkers->time / 1000)
                                            : none,
                  "<= 16x (16 times the rivals)", manyMarkers && fewMarkers ? std::optional(markerGrowth <= 16) : std::nullopt});

  // The starting widths are the lengths of the headings "figure", "value" and "goal", so a column
  // is never narrower than its title.
  size_t w0 = 6, w1 = 5, w2 = 4;
  int measured = 0, met = 0;
  for (const Row& row : rows) {
    w0 = std::max(w0, row.figure.size());
    w1 = std::max(w1, row.value.size());
    w2 = std::max(w2, row.goal.size());
    // A row without a result adds to neither count, so the closing line speaks only of goals that
    // were measured.
    measured += row.met.has_value();
    met += row.met.value_or(false);
  }
  // Each `{:<{}}` takes two arguments, the text and then its width, so they must stay in pairs.
  std::printf("\n%s\n", fmt::format("{:<{}}  {:<{}}  {:<{}}  {}", "figure", w0, "value", w1, "goal", w2, "result").c_str());
  // The first 6 covers the three two-space gaps, the second the width of "result" and "MISSED".
  std::printf("%s\n", std::string(w0 + w1 + w2 + 6 + 6, '-').c_str());
  for (const Row& row : rows) {
    // The empty case is tested first, because the second test dereferences the optional.
    const char* mark = !row.met ? "-" : *row.met ? "met" : "MISSED";
    std::printf("%s\n", fmt::format("{:<{}}  {:<{}}  {:<{}}  {}", row.figure, w0, row.value, w1, row.goal, w2, mark).c_str());
  }
  std::printf("%s\n", fmt::format("{} of the {} goals measured were met", met, measured).c_str());
}

// The frame of play at 1x, 4x and 16x fish per school, schools and AI sharks, each with its
// growth over the 1x run of the same row.
void PrintScaling(const SummaryReporter& r) {
  // Hides the outer Row inside this function. `axis` is the number in the benchmark's argument
  // name, and `goal` is only printed: nothing here compares a result with it.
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
    // 1 has to come first, since it sets the base that the 4x and 16x cells divide by.
    for (int k : {1, 4, 16}) {
      const auto f = r.find(fmt::format("BM_ScaledMatchFrame/axis:{}/k:{}", row.axis, k));
      // The cell keeps its "-", and the row is still printed with whatever else ran.
      if (!f) continue;
      any = true;
      if (k == 1) base = f;
      const size_t column = k == 1 ? 1 : k == 4 ? 2 : 3;
      // Growth is added only when the 1x run is there: 10 us at 1x and 80 us at 16x print "80.0 us
      // (8.0x)". Without a base the time stands alone.
      line[column] = k == 1 || !base ? fmt::format("{:.1f} us", f->time)
                                     : fmt::format("{:.1f} us ({:.1f}x)", f->time, f->time / base->time);
    }
    lines.push_back(line);
  }
  // When a filter left out all the scaling runs, the whole table is dropped instead of showing
  // rows of dashes.
  if (!any) return;
  std::printf("\n%s\n", fmt::format("{:<16}  {:<10}  {:<16}  {:<16}  {}", "frame of play", "1x", "4x", "16x", "goal").c_str());
  std::printf("%s\n", std::string(80, '-').c_str());
  for (const auto& l : lines) {
    std::printf("%s\n", fmt::format("{:<16}  {:<10}  {:<16}  {:<16}  {}", l[0], l[1], l[2], l[3], l[4]).c_str());
  }
}

}  // namespace

// The tables come last because they read what the reporter gathered during the run. A missed goal
// does not change the exit status; only an unrecognised argument returns 1, before anything is
// run.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // OO_None turns off the base reporter's colour and tabular counters.
  SummaryReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummary(reporter);
  PrintScaling(reporter);
  return 0;
}
