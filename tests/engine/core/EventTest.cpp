// An event's listeners are called from a snapshot however many there are: the few copied onto
// the stack and the many copied to the heap behave alike.
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(Event, ListenersChangingTheListDuringInvokeAffectOnlyLaterInvokes) {
  for (const int count : {3, 20}) {
    SCOPED_TRACE(count);
    engine::Event<int> event;
    std::vector<int> calls;
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      ids.push_back(event.AddListener([&, i](int value) {
        calls.push_back(i * 100 + value);
        if (i == 0) {
          event.RemoveListener(ids[1]);                          // removed now, still called this time
          event.AddListener([&](int v) { calls.push_back(-v); });  // added now, called next time
        }
      }));
    }
    event.Invoke(1);
    ASSERT_EQ(calls.size(), static_cast<size_t>(count));
    EXPECT_EQ(calls[1], 101);
    calls.clear();
    event.Invoke(2);
    ASSERT_EQ(calls.size(), static_cast<size_t>(count));  // one gone, one added
    EXPECT_EQ(calls[1], 202);
    EXPECT_EQ(calls.back(), -2);
  }
}

TEST(Event, AListenerMayDestroyTheEventItRuns) {
  for (const int count : {2, 20}) {
    SCOPED_TRACE(count);
    auto event = std::make_unique<engine::Event<>>();
    int calls = 0;
    event->AddListener([&] {
      ++calls;
      event.reset();
    });
    for (int i = 1; i < count; ++i) event->AddListener([&] { ++calls; });
    event->Invoke();
    EXPECT_EQ(calls, count);
    EXPECT_EQ(event, nullptr);
  }
}

}  // namespace
