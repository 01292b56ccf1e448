#include "game/screens/RankUIProxy.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"
#include "game/world/sharks/SharkStatistics.h"

namespace {

// Writes the row's text and colour; the text is assigned only when it changes, since the live
// panel is refreshed after every gain of every shark.
template <class Place>
void Fill(engine::Text* label, const SharkStatistics& statistic, const Place& place) {
  if (!label) return;
  label->color = statistic._NameColor;
  fmt::memory_buffer text;
  fmt::format_to(std::back_inserter(text), fmt::runtime(RankUIProxy::formatStr), place, statistic._Point,
                 statistic._Name);
  std::string_view view(text.data(), text.size());
  if (label->text != view) label->text.assign(view);
}

}  // namespace

RankUIProxy::RankUIProxy() {
  // Made with its window, before any match: a row that first shows in play (the player's extra
  // row) then copies a name of up to 64 bytes without a new buffer.
  shownName_.reserve(64);
}

void RankUIProxy::awake() { TakeRect(); }

void RankUIProxy::TakeRect() {
  // A result row may be filled before its first activation: SetText2 takes the rectangle then,
  // and the later creation hook must not take the lowered position as the origin.
  if (_rectTrf) return;
  auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
  _rectTrf = rect;
  if (rect) _originY = rect->anchoredPosition.y;
}

void RankUIProxy::MarkPlayer(const SharkStatistics& statistic) {
  if (!_playerSprite) return;
  if (!boxTaken_) {
    boxTaken_ = true;
    box_ = gameObject().getComponent<engine::Image>();
    if (engine::Image* box = box_.get()) ownSprite_ = box->sprite;
  }
  engine::Image* box = box_.get();
  if (!box) return;
  const auto& wanted = statistic._isAi ? ownSprite_ : _playerSprite;
  if (box->sprite != wanted) box->sprite = wanted;
}

void RankUIProxy::SetText(const SharkStatistics& statistic, int id) {
  engine::Text* label = _rankTxt.get();
  const bool same = label && shownRecord_ == &statistic && shownPlace_ == id && shownPoints_ == statistic._Point &&
                    shownName_ == statistic._Name && !label->text.empty();
  if (same) {
    label->color = statistic._NameColor;
  } else {
    Fill(label, statistic, id + 1);
    shownRecord_ = &statistic;
    shownPlace_ = id;
    shownPoints_ = statistic._Point;
    shownName_.assign(statistic._Name);
  }
  MarkPlayer(statistic);
}

void RankUIProxy::SetText2(const SharkStatistics& statistic, int id) {
  if (id < 0 || id >= static_cast<int>(order.size())) {
    engine::Log::Error(fmt::format("RankUIProxy: no place label for row {}", id));
    return;
  }
  TakeRect();
  // A rise still on its way (the screen opened again at once) ends at the origin first, so
  // that the row does not start from somewhere in between.
  riseTw_.kill(true);
  gameObject().setActive(false);
  shownRecord_ = nullptr;  // a live row's text is not this one
  Fill(_rankTxt.get(), statistic, order[static_cast<size_t>(id)]);
  MarkPlayer(statistic);
  engine::RectTransform* rect = _rectTrf.get();
  if (!rect) return;
  rect->anchoredPosition.y -= 200;
  // One tween with a start delay rather than a delayed call that starts the slide: the slide
  // then moves in the frame its delay runs out, so the rows stay exactly 0.15 s apart.
  riseTw_ = engine::UITweens::AnchoredPosition(*rect, {rect->anchoredPosition.x, _originY}, 0.1f)
                .setDelay(static_cast<float>(id) * 0.15f)
                .setUnscaled()
                .onUpdate([this] {
                  if (!gameObject().activeSelf()) gameObject().setActive(true);
                });
}
