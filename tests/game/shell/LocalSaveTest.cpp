/*
 * Checks the game's key-value store, which sits on engine preferences opened in a temporary
 * folder. The fixture opens the preferences for each test and closes them afterwards. A test that
 * cares about persistence calls restart(), which closes and reopens them on the same folder before
 * reading back.
 */
#include "game/shell/LocalSave.h"

#include <gtest/gtest.h>

#include "engine/prefs/Preferences.h"
#include "support/TestHost.h"

namespace {

class LocalSaveTest : public ::testing::Test {
 protected:
  LocalSaveTest() { engine::Preferences::Open(dir.str()); }
  // Runs before dir is destroyed, so the preferences are closed while their folder still exists.
  ~LocalSaveTest() override { engine::Preferences::Close(); }

  void restart() {
    engine::Preferences::Close();
    engine::Preferences::Open(dir.str());
  }

  test::TempDir dir;
};

TEST_F(LocalSaveTest, TheGamesKeysHaveTheirDefaultsUntilStored) {
  EXPECT_EQ(LocalSave::GetInt(LocalSave::SoundKey, LocalSave::SoundDefault), 1);
  EXPECT_EQ(LocalSave::GetInt(LocalSave::VibrateKey, LocalSave::VibrateDefault), 1);
  EXPECT_EQ(LocalSave::GetString(LocalSave::NameKey, LocalSave::NameDefault), "You");
  EXPECT_EQ(LocalSave::GetInt(LocalSave::LevelKey, LocalSave::LevelDefault), 0);
  EXPECT_EQ(LocalSave::GetInt(LocalSave::OpenSessionKey, LocalSave::OpenSessionDefault), 0);
  EXPECT_FALSE(LocalSave::HasKey(LocalSave::LevelKey));  // reading a default stores nothing
}

TEST_F(LocalSaveTest, AnEmptyNickNameStaysEmptyAcrossARestart) {
  LocalSave::SetString(LocalSave::NameKey, "");
  restart();
  // HasKey tells a stored empty name from an absent one, which would read as the default "You".
  EXPECT_TRUE(LocalSave::HasKey(LocalSave::NameKey));
  EXPECT_EQ(LocalSave::GetString(LocalSave::NameKey, LocalSave::NameDefault), "");
}

TEST_F(LocalSaveTest, BoolsAreOneOrZeroAndOnlyOneReadsTrue) {
  LocalSave::SetInt("flag", 2);
  // The default is true, so a false result can only come from the stored 2.
  EXPECT_FALSE(LocalSave::GetBool("flag", true));
  EXPECT_EQ(LocalSave::GetInt("flag", 0), 2);
  LocalSave::SetBool("flag", true);
  EXPECT_EQ(LocalSave::GetInt("flag", 0), 1);
  EXPECT_TRUE(LocalSave::GetBool("absent", true));
  EXPECT_FALSE(LocalSave::GetBool("absent", false));
}

TEST_F(LocalSaveTest, AnObjectKeyIsItsTextForm) {
  LocalSave::SetInt(42, 7);
  EXPECT_EQ(LocalSave::GetInt("42", 0), 7);
  EXPECT_EQ(LocalSave::GetInt(42, 0), 7);
}

TEST_F(LocalSaveTest, DeleteAllForgetsEveryKey) {
  LocalSave::SetInt(LocalSave::LevelKey, 3);
  LocalSave::SetFloat("volume", 0.5f);
  LocalSave::DeleteAll();
  // Reopening shows that the deletion itself was persisted.
  restart();
  EXPECT_FALSE(LocalSave::HasKey(LocalSave::LevelKey));
  EXPECT_FALSE(LocalSave::HasKey("volume"));
}

}  // namespace
