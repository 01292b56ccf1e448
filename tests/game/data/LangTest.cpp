// Localised texts: the lookup, the current language, and labels that follow it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/data/D2TableMgr.h"
#include "game/data/LangProxy.h"
#include "game/data/RefLanguage.h"
#include "game/shell/Send.h"
#include "game/shell/Util.h"
#include "game/support/BusProbe.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// A name line, a header line, then rows split by tabs. There is no English column, because the key
// itself is the English text. The doubled backslash puts a backslash and an n into the table, not
// a line break. "Untranslated" has an empty CN cell, and "Broken {" has an unmatched brace in both
// columns.
constexpr const char* kTable =
    "language\n"
    "Key\tCN\n"
    "Play\t开始\n"
    "Kills:{0}\t击杀:{0}\n"
    "{0} - {1}pts {2}\t{0} - {1}分 {2}\n"
    "Download failed.\\nTry again.\t下载失败。\\n请重试。\n"
    "Untranslated\t\n"
    "Broken {\t坏了 {\n";

// Counts what is registered for LangChange. The lookup uses find(), so counting adds no entry, and
// a type nobody has listened to counts as 0.
size_t LangChangeListeners() {
  const auto& table = Send::Instance().broadcastTable;
  auto it = table.find(SendType::LangChange);
  return it == table.end() ? 0 : it->second.size();
}

// The tests change the language through RefLanguage::CurLang, which sends LangChange on the Send
// bus; every LangProxy hears it and rewrites the label on its own object. Labels with a proxy come
// from JSON templates through MakeLabel(), plain ones are added to the scene directly. The
// language and the table are static, so the constructor loads the table afresh and the destructor
// resets both.
class LangTest : public testing::Test {
 protected:
  LangTest() {
    RefLanguage::cacheMap.clear();
    EXPECT_TRUE(D2TableMgr::LoadByTable(RefLanguage::cacheMap,
                                        D2TableMgr::LoadTableByText("language", kTable, 2, 3)));
    // The templates name LangProxy as a string, so the game's types must be registered before one
    // is made.
    RegisterGameTypes();
    // Drops whatever the set-up logged, since some tests require an empty log.
    log.clear();
  }
  ~LangTest() override {
    // The setter sends LangChange again, to whatever still listens. The host and its scene are
    // still alive at this point, as members are destroyed after this body.
    RefLanguage::CurLang(SystemLanguage::English);
    RefLanguage::cacheMap.clear();
  }

  /// A label object made from a template, the way the screens make theirs.
  engine::GameObject* MakeLabel(const std::string& name, const std::string& components) {
    folder.write("UI/" + name + ".json",
                 "{\"template\": {\"name\": \"" + name + "\", \"components\": [" + components + "]}}");
    auto t = engine::Resources::LoadTemplate("UI/" + name);
    EXPECT_NE(t, nullptr) << name;
    return t ? engine::Instantiate(*t) : nullptr;
  }

  static engine::Text* LabelOf(engine::GameObject* go) { return go->getComponent<engine::Text>(); }

  test::TestHost host;
  test::ResourceFolder folder;
  LogCapture log;
};

TEST_F(LangTest, GetValueShowsTheCurrentLanguageAndFallsBackToTheKey) {
  struct Case {
    SystemLanguage language;
    const char* key;
    const char* shown;
  };
  // Traditional Chinese does not share the CN column and shows the key, as Japanese does. The
  // backslash and n become a real line break in both languages, so the conversion also applies
  // when the key itself is shown.
  const Case cases[] = {
      {SystemLanguage::English, "Play", "Play"},
      {SystemLanguage::Chinese, "Play", "开始"},
      {SystemLanguage::ChineseSimplified, "Play", "开始"},
      {SystemLanguage::ChineseTraditional, "Play", "Play"},
      {SystemLanguage::Japanese, "Play", "Play"},
      {SystemLanguage::English, "Download failed.\\nTry again.", "Download failed.\nTry again."},
      {SystemLanguage::Chinese, "Download failed.\\nTry again.", "下载失败。\n请重试。"},
      {SystemLanguage::Chinese, "Untranslated", "Untranslated"},  // an empty CN shows the English text
      {SystemLanguage::Chinese, "Not in the table", "Not in the table"},
      {SystemLanguage::Chinese, "", ""},
  };
  for (const Case& c : cases) {
    RefLanguage::CurLang(c.language);
    EXPECT_EQ(RefLanguage::GetValue(c.key), c.shown)
        << c.key << " in language " << static_cast<int>(c.language);
  }
}

TEST_F(LangTest, SettingTheLanguageSendsLangChangeEveryTime) {
  test::BusProbe probe{"lang"};
  probe.listen(SendType::LangChange);
  // Starts at a value no empty message could give, so the 0 below proves that the handler ran.
  size_t args = 99;
  probe.onHear = [&](const MsgArgs& objs) { args = objs.size(); };

  RefLanguage::CurLang(SystemLanguage::Chinese);
  EXPECT_EQ(RefLanguage::CurLang(), SystemLanguage::Chinese);
  EXPECT_EQ(probe.heard, 1);
  EXPECT_EQ(args, 0u);
  // Setting the same language again is not filtered out; listeners hear it a second time.
  RefLanguage::CurLang(SystemLanguage::Chinese);
  EXPECT_EQ(probe.heard, 2);
  // The fixture's destructor sends LangChange once more, after this local probe is gone, so it
  // leaves the bus here.
  probe.stop(SendType::LangChange);
}

TEST_F(LangTest, LabelsFollowTheLanguageWithTheirArguments) {
  struct Case {
    const char* name;
    std::string components;
    const char* english;
    const char* chinese;
  };
  // Without a "key" the proxy takes the label's own text as its key; with one, the text in the
  // template is replaced. In these raw strings the doubled backslash is JSON's escape for a single
  // one, so the label holds the same backslash and n as the table.
  const Case cases[] = {
      {"OwnText", R"({"type": "Text", "text": "Play"}, {"type": "LangProxy"})", "Play", "开始"},
      {"KeyOnTemplate", R"({"type": "Text", "text": "placeholder"}, {"type": "LangProxy", "key": "Play"})",
       "Play", "开始"},
      {"Formatted", R"({"type": "Text"}, {"type": "LangProxy", "key": "Kills:{0}", "objs": [5]})", "Kills:5",
       "击杀:5"},
      {"ThreeArguments",
       R"({"type": "Text"}, {"type": "LangProxy", "key": "{0} - {1}pts {2}", "objs": ["1st", 120, "You"]})",
       "1st - 120pts You", "1st - 120分 You"},
      {"LineBreak", R"({"type": "Text", "text": "Download failed.\\nTry again."}, {"type": "LangProxy"})",
       "Download failed.\nTry again.", "下载失败。\n请重试。"},
      {"Unknown", R"({"type": "Text", "text": "Shark Arena"}, {"type": "LangProxy"})", "Shark Arena",
       "Shark Arena"},
  };
  std::vector<engine::Text*> labels;
  for (const Case& c : cases) {
    engine::GameObject* go = MakeLabel(c.name, c.components);
    ASSERT_NE(go, nullptr) << c.name;
    labels.push_back(LabelOf(go));
    // The text is already right when the object has been made, before any language change is sent.
    EXPECT_EQ(labels.back()->text, c.english) << c.name;
  }
  // A key that is not in the table, such as "Shark Arena", is shown as it is and not reported.
  EXPECT_TRUE(log.lines().empty());

  RefLanguage::CurLang(SystemLanguage::Chinese);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(labels[i]->text, cases[i].chinese) << cases[i].name;
  // Going back works because the proxy keeps the key and the arguments: "击杀:5" is never translated
  // back, "Kills:{0}" is formatted with 5 again.
  RefLanguage::CurLang(SystemLanguage::English);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(labels[i]->text, cases[i].english) << cases[i].name;
}

TEST_F(LangTest, SetTextOnAProxiedLabelGivesItANewKeyAndArguments) {
  RefLanguage::CurLang(SystemLanguage::Chinese);
  // The language is set before the label exists, so this shows that a new proxy translates at once
  // and does not wait for the next change.
  engine::GameObject* go = MakeLabel("Kills", R"({"type": "Text", "text": "Play"}, {"type": "LangProxy"})");
  ASSERT_NE(go, nullptr);
  engine::Text* label = LabelOf(go);
  LangProxy* proxy = go->getComponent<LangProxy>();
  EXPECT_EQ(label->text, "开始");
  EXPECT_EQ(proxy->langKey, "Play");
  EXPECT_EQ(proxy->fontSize, 36);
  EXPECT_EQ(proxy->txt.get(), label);

  // The label has a proxy beside it, so the new key has to reach the proxy as well; otherwise the
  // next change of language would bring "Play" back.
  Util::SetText(label, "Kills:{0}", MsgArgs{7});
  EXPECT_EQ(label->text, "击杀:7");
  EXPECT_EQ(proxy->key, "Kills:{0}");
  RefLanguage::CurLang(SystemLanguage::English);
  EXPECT_EQ(label->text, "Kills:7");  // not back to "Play": the label shows what it was last given
}

TEST_F(LangTest, SetTextWithoutAProxyOrWithoutALabel) {
  // This object has no LangProxy, so SetText has to translate the text itself.
  engine::GameObject* go = host.scene().createGameObject("Plain");
  engine::Text* label = go->addComponent<engine::Text>();
  RefLanguage::CurLang(SystemLanguage::Chinese);
  Util::SetText(label, "Play", {});
  EXPECT_EQ(label->text, "开始");
  Util::SetText(label, "Kills:{0}", {});  // no arguments: the text is shown as written
  EXPECT_EQ(label->text, "击杀:{0}");
  Util::SetText(nullptr, "Play", {});  // nothing to show it on, nothing happens
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LangTest, ATextThatDoesNotFormatIsShownAsWrittenAndReportedOnce) {
  engine::GameObject* go = host.scene().createGameObject("Plain");
  engine::Text* label = go->addComponent<engine::Text>();
  // Only the fixed beginning of the message; the formatter's own explanation follows the colon.
  const std::string reason = "Text \"Broken {\" does not format with 1 argument(s): ";
  Util::SetText(label, "Broken {", MsgArgs{1});
  EXPECT_EQ(label->text, "Broken {");
  Util::SetText(label, "Broken {", MsgArgs{1});
  EXPECT_EQ(log.count(reason), 1);

  // A second text gets a report of its own, so "once" holds for each text and not for the whole
  // run.
  Util::SetText(label, "Kills:{0} of {1}", MsgArgs{3});  // a placeholder without its argument
  EXPECT_EQ(label->text, "Kills:{0} of {1}");
  EXPECT_EQ(log.count("Text \"Kills:{0} of {1}\" does not format with 1 argument(s): "), 1);
}

TEST_F(LangTest, ADestroyedLabelStopsListening) {
  // Other objects may be listening too, so the test compares with the count before instead of
  // expecting 1 and 0.
  const size_t before = LangChangeListeners();
  engine::GameObject* go = MakeLabel("Gone", R"({"type": "Text", "text": "Play"}, {"type": "LangProxy"})");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(LangChangeListeners(), before + 1);
  engine::Destroy(go);
  host.step();  // destruction happens at the end of the frame
  EXPECT_EQ(LangChangeListeners(), before);
  RefLanguage::CurLang(SystemLanguage::Chinese);  // must not reach the destroyed proxy
}

TEST_F(LangTest, AProxyWithoutALabelSaysSoAndDoesNothingElse) {
  engine::GameObject* go = MakeLabel("NoText", R"({"type": "LangProxy", "key": "Play"})");
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(log.has(LogLevel::Warning, "LangProxy on \"NoText\": the object has no text label"));
  // The proxy has no label to write to, and a language change must pass without using the null
  // txt.
  RefLanguage::CurLang(SystemLanguage::Chinese);
  EXPECT_EQ(go->getComponent<LangProxy>()->txt.get(), nullptr);
}

}  // namespace
