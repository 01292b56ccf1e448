// Plain singletons: one instance, created on first use and kept.
#include <gtest/gtest.h>

#include "game/shell/Send.h"
#include "game/shell/Singleton.h"
#include "support/TestHost.h"

namespace {

struct Tally : Singleton<Tally> {
  Tally() { ++constructed; }
  static inline int constructed = 0;
  int value = 0;
};

TEST(SingletonTest, InstanceIsCreatedOnFirstUseAndIsTheSameObjectEveryTime) {
  test::TestHost host;  // deletes the plain singletons when it goes
  Tally::constructed = 0;

  Tally& first = Tally::Instance();
  first.value = 7;
  EXPECT_EQ(&Tally::Instance(), &first);
  EXPECT_EQ(Tally::Instance().value, 7);
  EXPECT_EQ(Tally::constructed, 1);

  // The bus is one of them: registrations made through one access are seen by the next.
  EXPECT_EQ(&Send::Instance(), &Send::Instance());
}

}  // namespace
