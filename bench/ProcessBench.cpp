// The game as a player starts it: whole processes, timed from outside. One plays a seeded 120 s
// match headless (its real-time factor is the match's length over the wall time); two play
// twenty matches in one process, headless and in a window under Xvfb, and report the peak
// resident memory of each (the game writes it into its log after each match).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  bool ok = false;
  double seconds = 0;
  double cpuSeconds = 0;  // user and system, every thread
};

// Runs the game with `args` on the data folder `data`, output dropped; `env` adds to (or
// replaces in) this process's environment.
Run RunGame(std::vector<std::string> args, const fs::path& data, const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), SHARK_GAME_BINARY);
  args.insert(args.end(), {"--data-dir", data.string()});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars(env);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var(*e);
    const auto named = [&](const std::string& v) { return v.substr(0, v.find('=') + 1) == var.substr(0, var.find('=') + 1); };
    if (std::none_of(env.begin(), env.end(), named)) vars.emplace_back(var);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
  }
  posix_spawn_file_actions_destroy(&files);
  return run;
}

// A data folder as a player's is after the first start: databases copied and migrated, the
// packaged song fetched (which the first play press does). The first start's one-time work is
// not what these figures follow.
fs::path PreparedDataFolder() {
  const fs::path data = fs::temp_directory_path() / ("sharkarena-process-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  RunGame({"--headless", "--autoplay", "--seed", "1", "--duration", "1"}, data);
  return data;
}

// An X server of the benchmark's own (1920x1080, 24 bits), for the window's figures; its
// display is empty when Xvfb is not installed or does not start.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", displayFd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, fds[0]);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const bool started = posix_spawnp(&pid_, "Xvfb", &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    close(fds[1]);
    if (!started) {
      pid_ = 0;
      close(fds[0]);
      return;
    }
    // Xvfb writes its display number once it accepts clients.
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n')));
  }
  ~Xvfb() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  [[nodiscard]] const std::string& display() const noexcept { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// The peak resident memory of each match, from the run's log: "Match N: peak resident memory X MB"
// (the child's own rusage would count the benchmark's memory too: a spawned child shares it
// until it runs the game).
std::vector<double> PeakRssPerMatch(const fs::path& data) {
  std::vector<double> perMatch;
  std::ifstream in(data / "sharkarena.log");
  const std::string mark = ": peak resident memory ";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(mark);
    if (at != std::string::npos) perMatch.push_back(std::strtod(line.c_str() + at + mark.size(), nullptr));
  }
  return perMatch;
}

// The game clock a run's log says it played: "Ran N frames (X s of game time)", 0 if none.
double GameSecondsPlayed(const fs::path& data) {
  std::ifstream in(data / "sharkarena.log");
  const std::string mark = " frames (";
  double seconds = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(mark);
    if (line.find("Ran ") != std::string::npos && at != std::string::npos)
      seconds = std::strtod(line.c_str() + at + mark.size(), nullptr);
  }
  return seconds;
}

// A seed whose bot lives through the whole match, half-time ad included (seed 1 is eaten at 14 s
// since the bot and the ad units draw from their own random streams, which made it time only the
// start-up and a seventh of a match).
constexpr const char* kFullMatchSeed = "2";

void BM_HeadlessMatchProcess(benchmark::State& state) {
  const fs::path data = PreparedDataFolder();
  Run run;
  double played = 0;
  std::vector<double> peaks;
  for (auto _ : state) {
    fs::remove(data / "sharkarena.log");  // only this run's lines
    run = RunGame({"--headless", "--autoplay", "--seed", kFullMatchSeed}, data);
    played = GameSecondsPlayed(data);
    peaks = PeakRssPerMatch(data);
    if (!run.ok || played < 120) {
      state.SkipWithError("the game did not play a whole 120 s match");
      break;
    }
    state.SetIterationTime(run.seconds);
  }
  fs::remove_all(data);
  state.counters["game_seconds"] = played;
  state.counters["real_time_factor"] = played / run.seconds;
  state.counters["peak_rss_MB"] = peaks.empty() ? 0 : peaks.back();
  state.counters["cpu_ms"] = run.cpuSeconds * 1000;
}
BENCHMARK(BM_HeadlessMatchProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From start to the main screen (it opens on the first frame) and out again.
void BM_StartupProcess(benchmark::State& state) {
  const fs::path data = PreparedDataFolder();
  double cpu = 0;
  int runs = 0;
  for (auto _ : state) {
    Run run = RunGame({"--headless", "--frames", "1"}, data);
    if (!run.ok) {
      state.SkipWithError("the game did not start");
      break;
    }
    state.SetIterationTime(run.seconds);
    cpu += run.cpuSeconds;
    ++runs;
  }
  fs::remove_all(data);
  state.counters["cpu_ms"] = runs ? cpu / runs * 1000 : 0;
}
BENCHMARK(BM_StartupProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Twenty bot matches of the game with `args`, in a fresh prepared data folder: the time they
// took and each match's peak RSS as the game logs it.
void TwentyMatchesPeakRss(benchmark::State& state, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, const char* failure) {
  const fs::path data = PreparedDataFolder();
  for (auto _ : state) {
    fs::remove(data / "sharkarena.log");  // only this run's lines
    Run run = RunGame(args, data, env);
    const std::vector<double> perMatch = PeakRssPerMatch(data);
    if (!run.ok || perMatch.size() != 20) {
      state.SkipWithError(failure);
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["rss_match1_MB"] = perMatch[0];
    state.counters["rss_match2_MB"] = perMatch[1];
    state.counters["rss_match20_MB"] = perMatch[19];
    // The game's per-match readings restart the kernel's peak, so the process's is theirs.
    state.counters["peak_rss_MB"] = *std::max_element(perMatch.begin(), perMatch.end());
    // Flat from the second match on: the most any later match rose above the second's peak.
    state.counters["growth_after_match2_MB"] = *std::max_element(perMatch.begin() + 1, perMatch.end()) - perMatch[1];
  }
  fs::remove_all(data);
}

void BM_TwentyMatchesPeakRss(benchmark::State& state) {
  TwentyMatchesPeakRss(state, {"--headless", "--autoplay", "--seed", "1", "--matches", "20"}, {},
                       "the game did not play its twenty matches");
}
BENCHMARK(BM_TwentyMatchesPeakRss)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The game a player runs: a window (under Xvfb, so Mesa's software GL draws it) with its song
// playing through a sound card (SDL's dummy driver, which pulls like one), the bot playing
// twenty short matches on the real clock. About three minutes.
void BM_WindowedTwentyMatchesPeakRss(benchmark::State& state) {
  Xvfb x;
  if (x.display().empty()) {
    state.SkipWithError("Xvfb is not installed or does not start (Debian package xvfb)");
    return;
  }
  TwentyMatchesPeakRss(state, {"--autoplay", "--seed", "1", "--matches", "20", "--duration", "2"},
                       {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"},
                       "the game did not play its twenty matches in a window");
}
BENCHMARK(BM_WindowedTwentyMatchesPeakRss)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
