#include "game/screens/UIIngame.h"


void UIIngame::InitCtrl() {}
void UIIngame::OnPreOpen() {}
void UIIngame::SetTime(float time) {}
void UIIngame::Set3sRemaining(float time) {}
void UIIngame::ShowPrepareHalfTime() {}
void UIIngame::Show30sRemain() {}
void UIIngame::SetKill(int kill) {}
void UIIngame::UpdateRank() {}
void UIIngame::Lose(const MsgArgs& objs) {}
void UIIngame::PlayOnClick() {}
void UIIngame::InitLeft() {}
void UIIngame::LeftAnim() {}
void UIIngame::InitRight() {}
void UIIngame::RightAnim() {}
void UIIngame::onDestroy() {}
