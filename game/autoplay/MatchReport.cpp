/*
 * Turns finished match results into text, either one line per match or totals over a whole run. It
 * only reads the results it is given and returns strings, so printing is left to the caller.
 */
#include "game/autoplay/MatchReport.h"

#include <fmt/format.h>

std::string_view MatchOutcomeWords(const AutoPlayer::MatchResult& r) {
  // The clock running out is the game's "win" state whatever the place; only first place is
  // what its title calls a win.
  if (!r.won) return "loss";
  return r.place == 1 ? "win" : "time's up";
}

std::string MatchSummaryLine(int matchNumber, const AutoPlayer::MatchResult& r) {
  // Only a count of exactly 1 drops the plural "s": 0 gives "0 kills", 1 gives "1 kill".
  return fmt::format("Match {}: {}, place {} of 7, {} points, level {}, {} kill{}, {} revive{}", matchNumber,
                     MatchOutcomeWords(r), r.place, r.points, r.level, r.kills, r.kills == 1 ? "" : "s", r.revives,
                     r.revives == 1 ? "" : "s");
}

std::string BalanceReport(const std::vector<AutoPlayer::MatchResult>& results, double seconds) {
  const size_t n = results.size();
  // Returning here keeps every division by the match count below away from zero.
  if (n == 0) return "Balance report: no match was finished\n";
  int clockOuts = 0, first = 0, top = 0, revived = 0, killed = 0;
  double points = 0, level = 0, kills = 0, aiPoints = 0, aiLevel = 0, aiKills = 0;
  for (const auto& r : results) {
    clockOuts += r.won;
    // Being ranked first is not enough: a match lost while in place 1 is left out, as in
    // MatchOutcomeWords.
    first += r.won && r.place == 1;
    top += r.topThree;
    revived += r.revives > 0;
    // Counts matches, while aiKills below sums every death: 3 deaths in one match add 1 here and 3
    // there.
    killed += r.aiKills > 0;
    points += r.points;
    level += r.level;
    kills += r.kills;
    // Adds up per-match means, so each match weighs the same in the final figure.
    aiPoints += r.aiMeanPoints;
    aiLevel += r.aiMeanLevel;
    aiKills += r.aiKills;
  }
  const double d = static_cast<double>(n);
  // The rows overlap, so their percentages need not add up to 100; 1 match of 3 gives 33.3.
  auto pct = [d](int count) { return 100.0 * count / d; };
  std::string out = fmt::format("Balance report over {} match{}\n", n, n == 1 ? "" : "es");
  out += fmt::format("  first place (won):       {:4} ({:.1f}%)\n", first, pct(first));
  out += fmt::format("  lasted until time's up:  {:4} ({:.1f}%)\n", clockOuts, pct(clockOuts));
  out += fmt::format("  finished in the top 3:   {:4} ({:.1f}%)\n", top, pct(top));
  out += fmt::format("  eaten at least once:     {:4} ({:.1f}%)\n", killed, pct(killed));
  out += fmt::format("  revived:                 {:4} ({:.1f}%)\n", revived, pct(revived));
  out += fmt::format("  player: mean points {:.1f}, mean level {:.2f}, mean kills {:.2f}\n", points / d, level / d,
                     kills / d);
  out += fmt::format("  AI sharks: mean points {:.1f}, mean level {:.2f}, kills of the player {:.2f} a match\n",
                     aiPoints / d, aiLevel / d, aiKills / d);
  out += fmt::format("  time: {:.2f} s ({:.3f} s a match)\n", seconds, seconds / d);
  return out;
}
