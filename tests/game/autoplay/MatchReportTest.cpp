// The words a finished match is summed up in: a clock-out below first place is not a win, and
// the report counts first places and clock-outs apart.
#include "game/autoplay/MatchReport.h"

#include <gtest/gtest.h>

namespace {

AutoPlayer::MatchResult Result(bool clockRanOut, int place) {
  AutoPlayer::MatchResult r;
  r.won = clockRanOut;
  r.place = place;
  r.topThree = place <= 3;
  r.points = 100;
  r.level = 2;
  return r;
}

TEST(MatchReport, TheSummaryLineNamesHowTheMatchEnded) {
  const struct {
    bool clockRanOut;
    int place;
    const char* line;
  } cases[] = {
      {true, 1, "Match 1: win, place 1 of 7,"},
      {true, 2, "Match 1: time's up, place 2 of 7,"},
      {true, 7, "Match 1: time's up, place 7 of 7,"},
      {false, 1, "Match 1: loss, place 1 of 7,"},
      {false, 5, "Match 1: loss, place 5 of 7,"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchSummaryLine(1, Result(c.clockRanOut, c.place)).rfind(c.line, 0), 0u)
        << MatchSummaryLine(1, Result(c.clockRanOut, c.place));
  }
}

TEST(MatchReport, FirstPlacesAndClockOutsAreCountedApart) {
  // Four clock-outs, one of them first; one loss.
  const std::string report =
      BalanceReport({Result(true, 1), Result(true, 7), Result(true, 4), Result(true, 2), Result(false, 6)}, 1.0);
  EXPECT_NE(report.find("first place (won):          1 (20.0%)"), std::string::npos) << report;
  EXPECT_NE(report.find("lasted until time's up:     4 (80.0%)"), std::string::npos) << report;
  EXPECT_NE(report.find("finished in the top 3:      2 (40.0%)"), std::string::npos) << report;
}

}  // namespace
