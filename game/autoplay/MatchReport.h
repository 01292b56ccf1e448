#pragma once
#include <string>
#include <vector>

#include "game/autoplay/AutoPlayer.h"

/// The one-line summary of a finished match ("Match 3: win, place 2 of 7, ...").
std::string MatchSummaryLine(int matchNumber, const AutoPlayer::MatchResult& result);

/// The balance report over many bot-played matches: how often the player won, finished in the
/// top three and was revived; the mean points, level and kills of the player and of the AI
/// sharks; and how long the run took.
std::string BalanceReport(const std::vector<AutoPlayer::MatchResult>& results, double seconds);
