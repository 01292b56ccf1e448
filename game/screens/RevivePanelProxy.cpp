#include "game/screens/RevivePanelProxy.h"


void RevivePanelProxy::Init() {}
void RevivePanelProxy::Show() {}
void RevivePanelProxy::ReviveBtn() {}
void RevivePanelProxy::HomeBtn() {}
void RevivePanelProxy::ShowNoAdsActive() {}
void RevivePanelProxy::awake() {}
