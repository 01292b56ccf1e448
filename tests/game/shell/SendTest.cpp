// The message bus: who is called, in which order, and what a dispatch sees of changes made
// while it runs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/shell/Send.h"
#include "game/support/BusProbe.h"
#include "support/TestHost.h"

namespace {

using Journal = std::vector<std::string>;

class SendTest : public testing::Test {
 protected:
  static void SendInit() { Send::SendMsg(SendType::Init, EmptyArgs()); }
  static size_t Listed(SendType kind) { return Send::Instance().broadcastTable.at(kind).size(); }

  test::TestHost host;  // deletes the bus after each test
  Journal journal;
  test::BusProbe a{"a", &journal};
  test::BusProbe b{"b", &journal};
  test::BusProbe c{"c", &journal};
  test::BusProbe d{"d", &journal};
};

TEST_F(SendTest, CallsCallbacksOfAKindInRegistrationOrder) {
  c.listen(SendType::Init);
  a.listen(SendType::Init);
  b.listen(SendType::Init);
  b.listen(SendType::Play);

  SendInit();
  EXPECT_EQ(journal, (Journal{"c", "a", "b"}));

  // A callback registered again after leaving goes to the end of the list.
  journal.clear();
  c.stop(SendType::Init);
  c.listen(SendType::Init);
  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "b", "c"}));

  journal.clear();
  Send::SendMsg(SendType::Play, EmptyArgs());
  EXPECT_EQ(journal, (Journal{"b"}));
}

TEST_F(SendTest, EveryCallbackGetsTheSenderArray) {
  a.listen(SendType::LoadingProgress);
  b.listen(SendType::LoadingProgress);
  const MsgArgs progress{0.25f, std::string("scene")};
  const MsgArgs* seenByA = nullptr;
  a.onHear = [&](const MsgArgs& objs) { seenByA = &objs; };

  Send::SendMsg(SendType::LoadingProgress, progress);
  EXPECT_EQ(seenByA, &progress);
  EXPECT_EQ(b.lastArgs, &progress);
}

TEST_F(SendTest, AFreshCallbackForTheSameTargetAndMethodKeepsOneEntry) {
  a.listen(SendType::Init);
  a.listen(SendType::Init);  // a new callback object, equal to the first
  EXPECT_EQ(Listed(SendType::Init), 1u);
  SendInit();
  EXPECT_EQ(a.heard, 1);

  a.stop(SendType::Init);
  SendInit();
  EXPECT_EQ(a.heard, 1);
  EXPECT_EQ(Listed(SendType::Init), 0u);
}

// Equality is by target and method together: a different target, or another method of the
// same target, is a separate entry.
struct TwoHandlers {
  int first = 0, second = 0;
  void First(const MsgArgs&) { ++first; }
  void Second(const MsgArgs&) { ++second; }
};

TEST_F(SendTest, CallbacksDifferingInTargetOrMethodAreSeparateEntries) {
  TwoHandlers x, y;
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(&x, &TwoHandlers::First));
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(&x, &TwoHandlers::Second));
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(&y, &TwoHandlers::First));
  SendInit();
  EXPECT_EQ(x.first, 1);
  EXPECT_EQ(x.second, 1);
  EXPECT_EQ(y.first, 1);

  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(&x, &TwoHandlers::First));
  SendInit();
  EXPECT_EQ(x.first, 1);
  EXPECT_EQ(x.second, 2);
  EXPECT_EQ(y.first, 2);
}

TEST_F(SendTest, UnregisteringWhatWasNeverRegisteredDoesNothing) {
  a.stop(SendType::Win);  // a kind with no entry at all
  EXPECT_EQ(Send::Instance().broadcastTable.count(SendType::Win), 0u);

  a.listen(SendType::Init);
  b.stop(SendType::Init);  // a kind with an entry, another callback
  SendInit();
  EXPECT_EQ(journal, (Journal{"a"}));
}

TEST_F(SendTest, SendingAKindWithoutCallbacksDoesNothing) {
  SendInit();  // no entry
  EXPECT_EQ(Send::Instance().broadcastTable.count(SendType::Init), 0u);

  a.listen(SendType::Init);
  a.stop(SendType::Init);
  // The emptied list stays in the table; a send still reaches nobody.
  ASSERT_EQ(Send::Instance().broadcastTable.count(SendType::Init), 1u);
  SendInit();
  EXPECT_TRUE(journal.empty());
}

TEST_F(SendTest, ACallbackRegisteredDuringASendIsFirstCalledByTheNext) {
  a.listen(SendType::Init);
  a.onHear = [&](const MsgArgs&) { b.listen(SendType::Init); };

  SendInit();
  EXPECT_EQ(journal, (Journal{"a"}));
  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "a", "b"}));
}

// Four listeners, so that a removal in the middle would shift a later one past a walk over
// the live list.
TEST_F(SendTest, ACallbackThatUnregistersItselfIsCalledOnceByThatSend) {
  for (test::BusProbe* p : {&a, &b, &c, &d}) p->listen(SendType::Init);
  b.onHear = [&](const MsgArgs&) { b.stop(SendType::Init); };

  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "b", "c", "d"}));
  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "b", "c", "d", "a", "c", "d"}));
}

TEST_F(SendTest, ACallbackRemovedDuringASendIsStillCalledByItWhenLaterInTheList) {
  for (test::BusProbe* p : {&a, &b, &c, &d}) p->listen(SendType::Init);
  a.onHear = [&](const MsgArgs&) { c.stop(SendType::Init); };

  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "b", "c", "d"}));
  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "b", "c", "d", "a", "b", "d"}));
}

TEST_F(SendTest, ANestedSendCompletesBeforeTheOuterDispatchGoesOn) {
  test::BusProbe play{"play", &journal};
  test::BusProbe win{"win", &journal};
  a.listen(SendType::Init);
  b.listen(SendType::Init);
  c.listen(SendType::Init);
  play.listen(SendType::Play);
  win.listen(SendType::Win);
  a.onHear = [](const MsgArgs&) { Send::SendMsg(SendType::Play, EmptyArgs()); };
  play.onHear = [](const MsgArgs&) { Send::SendMsg(SendType::Win, EmptyArgs()); };
  // A callback that sends its own kind again: the inner dispatch walks its own snapshot.
  int reentered = 0;
  b.onHear = [&](const MsgArgs&) {
    if (reentered++ == 0) SendInit();
  };

  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "play", "win", "b", "a", "play", "win", "b", "c", "c"}));
}

TEST_F(SendTest, AThrowingCallbackEndsTheDispatchAndReachesTheSender) {
  a.listen(SendType::Init);
  b.listen(SendType::Init);
  c.listen(SendType::Init);
  b.onHear = [](const MsgArgs&) { throw std::runtime_error("handler failed"); };

  EXPECT_THROW(SendInit(), std::runtime_error);
  EXPECT_EQ(journal, (Journal{"a", "b"}));

  // The bus is unharmed: the next send walks the whole list again.
  b.onHear = nullptr;
  SendInit();
  EXPECT_EQ(journal, (Journal{"a", "b", "a", "b", "c"}));
}

}  // namespace
