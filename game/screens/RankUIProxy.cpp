#include "game/screens/RankUIProxy.h"


void RankUIProxy::SetText(const SharkStatistics& statistic, int id) {}
void RankUIProxy::SetText2(const SharkStatistics& statistic, int id) {}
void RankUIProxy::awake() {}
