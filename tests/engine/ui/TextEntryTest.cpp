// Text reaching a field: typed keys in their order however fast they come, and whole texts from a
// page's own text box (a phone's keyboard, an IME, a paste).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// One field alone on a canvas, holding "You" with a limit of 8 characters. "Finn" fits in full, so
// the limit matters just for the long paste.
class TextEntryTest : public ::testing::Test {
 protected:
  TextEntryTest() {
    Screen::SetSize(1280, 720);
    GameObject* root = host.scene().createGameObject("Canvas");
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>();
    GameObject* go = host.scene().createGameObject("Name", &root->transform());
    go->addComponent<RectTransform>()->sizeDelta = {600, 100};
    go->addComponent<Image>();
    field = go->addComponent<InputField>();
    field->characterLimit = 8;
    field->setText("You");
    host.step();
  }

  test::TestHost host;
  InputField* field = nullptr;
};

// "You", three Backspaces and "Finn", one key every 30 ms: two keys share most 60 fps frames, and
// a slow page (or a busy machine) puts more in one.
TEST_F(TextEntryTest, FastTypingKeepsEveryKeyInItsOrder) {
  struct Step {
    const char* text;  // null: a Backspace
  };
  // Order matters as soon as a Backspace and a letter share a frame. If texts went in ahead of
  // keys, seven in one frame would make "YouFinn" and then cut it to "YouF".
  const std::vector<Step> typed = {{nullptr}, {nullptr}, {nullptr}, {"F"}, {"i"}, {"n"}, {"n"}};
  // Seven keys at two a frame put the third Backspace and "F" together, at three a frame they
  // split 3, 3 and 1, and at seven all arrive at once.
  for (int perFrame : {1, 2, 3, 7}) {
    field->setText("You");
    // The caret has to stand behind "You" for three Backspaces to empty the field.
    field->ActivateInputField();
    host.step();
    int inFrame = 0;
    for (const Step& s : typed) {
      if (s.text) {
        Input::PushText(s.text);
      } else {
        Input::PushKey(KeyCode::Backspace, true);
        Input::PushKey(KeyCode::Backspace, false);
      }
      if (++inFrame == perFrame) {
        host.step();
        inFrame = 0;
      }
    }
    // Handles the keys of a last frame that was not full: the seventh key at two or three a frame.
    // For one and seven it is an idle frame.
    host.step();
    EXPECT_EQ(field->text(), "Finn") << perFrame << " keys a frame";
    field->DeactivateInputField();
  }
}

TEST_F(TextEntryTest, ThePagesTextBoxEditsTheFieldUnderTheSameRules) {
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&changes](const std::string& t) { changes.push_back(t); });
  Input::PushFieldEdit({FieldEdit::Kind::Text, "ignored"});
  host.step();
  EXPECT_EQ(field->text(), "You") << "no edit before the box has the focus";

  Input::PushFieldEdit({FieldEdit::Kind::Focus, ""});
  host.step();
  ASSERT_TRUE(field->isFocused()) << "the box's focus is the field's";
  EXPECT_EQ(host.engine().eventSystem().selected(), field);
  // Each text is the box's whole content and replaces the field's, so "shayu" turns into the two
  // chosen characters instead of standing before them. The long paste keeps 2 characters, the
  // emoji and the 5 of " and ", which makes 8.
  struct Case {
    const char* what;
    const char* boxHolds;
    const char* fieldShows;
  } cases[] = {
      {"a keyboard's word", "Finn", "Finn"},
      {"an IME's composition, then its choice", "shayu", "shayu"},
      {"the chosen characters", "鲨鱼", "鲨鱼"},
      {"an emoji", "鲨鱼🦈", "鲨鱼🦈"},
      {"a paste past the limit, cut by characters", "鲨鱼🦈 and more text", "鲨鱼🦈 and "},
      {"a pasted line break", "Fi\nnn", "Finn"},
      {"everything deleted", "", ""},
  };
  for (const Case& c : cases) {
    Input::PushFieldEdit({FieldEdit::Kind::Text, c.boxHolds});
    host.step();
    EXPECT_EQ(field->text(), c.fieldShows) << c.what;
    // The caret counts bytes, not characters: behind the two Chinese characters it stands at 6.
    // Every edit from the box puts it at the end.
    EXPECT_EQ(field->caretPosition(), field->text().size()) << c.what;
  }
  // Emptying the field is reported to listeners like any other change.
  EXPECT_EQ(changes.back(), "");
  // Text and blur arrive in one frame and must be taken in order. Were the blur handled first, the
  // text would find no focus and be dropped, like the one at the start.
  Input::PushFieldEdit({FieldEdit::Kind::Text, "Ada"});
  Input::PushFieldEdit({FieldEdit::Kind::Blur, ""});
  host.step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "Ada") << "edits before the blur count";
}

TEST_F(TextEntryTest, WithNoFieldOnTheScreenTheBoxesFocusDoesNothing) {
  // The canvas has no other field, so switching this one off leaves the box's focus with nothing
  // to go to.
  field->gameObject().setActive(false);
  host.step();
  EXPECT_EQ(host.engine().eventSystem().textFieldOnScreen(), nullptr);
  Input::PushFieldEdit({FieldEdit::Kind::Focus, ""});
  host.step();
  EXPECT_EQ(host.engine().eventSystem().focused(), nullptr);
}

}  // namespace
