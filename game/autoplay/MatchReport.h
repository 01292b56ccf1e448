#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/autoplay/AutoPlayer.h"

/// How a match ended, in the result screen's sense: "win" (first place when the clock ran
/// out), "time's up" (the clock ran out below first place) or "loss" (eaten).
std::string_view MatchOutcomeWords(const AutoPlayer::MatchResult& result);

/// The one-line summary of a finished match ("Match 3: time's up, place 2 of 7, ...").
std::string MatchSummaryLine(int matchNumber, const AutoPlayer::MatchResult& result);

/// The balance report over many bot-played matches: how often the player finished first,
/// lasted until the clock ran out, finished in the top three and was revived; the mean points, level and kills of the player and of the AI
/// sharks; and how long the run took.
std::string BalanceReport(const std::vector<AutoPlayer::MatchResult>& results, double seconds);
