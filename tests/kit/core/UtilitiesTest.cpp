// The kit's small utilities: web requests with a uniform result, JSON and dictionary
// conversions, text and image helpers, the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "kit/core/Dialogue.h"
#include "kit/core/JsonHelper.h"
#include "kit/core/ObjectExtensions.h"
#include "kit/core/Utils.h"
#include "kit/core/WebRequestHelper.h"
#include "support/LoopbackServer.h"
#include "support/TestHost.h"

namespace {

using namespace Quellio::Lumakit::Core;

// Exercises the kit's helpers from outside: text trimming, JSON and dictionary conversion, image
// fitting, the dialogue and web requests. Note is the sample record for the conversions and has to
// be registered through RegisterNote before they run. The UI and web fixtures own a TestHost whose
// frames advance on step(). The web tests talk to a loopback server, and several of its routes
// echo what they received, so the reply shows which headers and body were sent.
struct Note {
  int id = 0;
  std::string title;
  float score = 0;
};

// Binds each text key to a member of Note. These keys are the ones that appear in the JSON and in
// the dictionary, and the type name given here is the one FindClass finds later.
void RegisterNote() {
  engine::TypeRegistry::RegisterConfig<Note>("Note", [](engine::FieldBinder<Note>& b) {
    b.field("id", &Note::id).field("title", &Note::title).field("score", &Note::score);
  });
}

// A text of up to 20 characters comes back unchanged; a longer one becomes its first 17 characters
// and three dots, 20 in total. Characters are counted and not bytes: the Chinese text is also cut
// after 17 whole characters, though each takes three bytes in UTF-8.
TEST(KitUtils, TrimLongTextKeepsTwentyCharactersAtMost) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"12345678901234567890", "12345678901234567890"},
      {"123456789012345678901", "12345678901234567..."},
      {"鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨", "鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨鱼鲨..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::TrimLongText(c.in), c.out) << c.in;
}

TEST(KitUtils, JsonArraysAndDictionariesRoundTrip) {
  RegisterNote();
  // The second title holds quotes and a non-ASCII character, so the round trip also covers
  // escaping and UTF-8.
  std::vector<Note> notes{{1, "reef", 2.5f}, {2, "鲨\"quoted\"", -1}};
  std::string json = JsonHelper::ToJson(notes);
  // The array is not written bare: the text contains the key notes, and FromJsonToArray has to
  // read that same shape back.
  EXPECT_NE(json.find("\"notes\""), std::string::npos);
  std::vector<Note> back = JsonHelper::FromJsonToArray<Note>(json);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].title, "鲨\"quoted\"");
  EXPECT_FLOAT_EQ(back[0].score, 2.5f);

  auto one = JsonHelper::FromJsonToObject<Note>(R"({"id": 7, "title": "deep"})");
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->id, 7);
  EXPECT_FLOAT_EQ(one->score, 0);  // not in the text: the default
  // A list at the top level gives an empty optional and not a Note full of defaults, so a caller
  // can tell the two apart.
  EXPECT_FALSE(JsonHelper::FromJsonToObject<Note>("[1, 2]").has_value());

  auto dict = ObjectExtensions::AsDictionary(notes[0]);
  EXPECT_EQ(dict.size(), 3u);
  EXPECT_EQ(dict["title"], "reef");
  Note copy = ObjectExtensions::ToObject<Note>(dict);
  EXPECT_EQ(copy.id, 1);
  EXPECT_EQ(copy.title, "reef");
  // The flags ask for non-public members, and the fields of Note are public, so nothing is left.
  EXPECT_TRUE(ObjectExtensions::AsDictionary(notes[0], BindingFlags::NonPublic | BindingFlags::Instance).empty());
  EXPECT_TRUE(Utils::FindClass("", "Note").has_value());
  EXPECT_FALSE(Utils::FindClass("", "NoSuchClass").has_value());
}

class KitUiTest : public ::testing::Test {
 protected:
  // Gives a new object a RectTransform of a fixed size; nullptr, as used for Parent and Dialogue,
  // leaves it without a parent.
  engine::RectTransform* rect(const char* name, engine::Transform* parent, engine::Vector2 size) {
    auto* go = host.scene().createGameObject(name, parent);
    auto* rt = go->addComponent<engine::RectTransform>();
    rt->sizeDelta = size;
    return rt;
  }
  test::TestHost host;
};

TEST_F(KitUiTest, AnImageFitsItsParentLessThePadding) {
  engine::RectTransform* parent = rect("Parent", nullptr, {300, 300});
  engine::RectTransform* child = rect("Picture", parent, {10, 10});
  auto* image = child->gameObject().addComponent<engine::Image>();
  EXPECT_EQ(Utils::ResizeRawImgToParent(*image, 0.1f), engine::Vector2{});  // no texture: 0 x 0

  auto texture = std::make_shared<engine::Texture>();
  texture->width = 200;
  texture->height = 100;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->texture = texture;
  image->sprite = sprite;
  // A padding of 0.1 leaves 300 x 0.9 = 270 for the width. The 200 x 100 texture keeps its 2:1
  // shape, so the height is 270 / 2 = 135.
  engine::Vector2 size = Utils::ResizeRawImgToParent(*image, 0.1f);
  EXPECT_NEAR(size.x, 270, 1e-3f);
  EXPECT_NEAR(size.y, 135, 1e-3f);

  parent->sizeDelta = {300, 100};
  // A height of 100 gives a width of 200, which fits into 300; filling the width instead would
  // need a height of 150.
  size = Utils::ResizeRawImgToParent(*image, 0);  // a wide parent: the height decides
  EXPECT_NEAR(size.x, 200, 1e-3f);
  EXPECT_NEAR(size.y, 100, 1e-3f);
  child->setLocalEulerAngles({0, 0, 90});  // turned upright: the parent's sides swap
  // With the sides swapped the parent counts as 100 x 300, so now the width decides: 100, and half
  // of that for the height.
  size = Utils::ResizeRawImgToParent(*image, 0);
  EXPECT_NEAR(size.x, 100, 1e-3f);
  EXPECT_NEAR(size.y, 50, 1e-3f);
}

TEST_F(KitUiTest, TheDialogShowsYesAndNoOrOk) {
  auto* box = rect("Dialogue", nullptr, {600, 400});
  auto button = [&](const char* name) {
    auto* b = rect(name, box, {100, 60})->gameObject().addComponent<engine::Button>();
    return b;
  };
  engine::Button* yes = button("Yes");
  engine::Button* no = button("No");
  engine::Button* ok = button("OK");
  auto* msg = rect("Msg", box, {500, 200})->gameObject().addComponent<engine::Text>();
  {
    // The inner scope ends the batch once the text and the three buttons are assigned, and only
    // then is the dialogue looked up through Instance.
    engine::Scene::ActivationBatch batch(host.scene());
    auto* d = box->gameObject().addComponent<Dialogue>();
    d->txtMsg = msg;
    d->btnYes = yes;
    d->btnNo = no;
    d->btnOK = ok;
  }
  Dialogue* dialog = Dialogue::Instance.get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(box->gameObject().activeSelf());  // hidden until shown

  int yesCount = 0, okCount = 0;
  // The callbacks passed in decide which buttons appear: Yes and No without OK here, OK alone in
  // the second Show. Passing nullptr hides a button, so an empty lambda is given for No.
  dialog->Show("Sure?", [&] { ++yesCount; }, [] {}, nullptr);
  host.step();
  EXPECT_TRUE(box->gameObject().activeSelf());
  EXPECT_EQ(msg->text, "Sure?");
  EXPECT_TRUE(yes->gameObject().activeSelf());
  EXPECT_FALSE(ok->gameObject().activeSelf());
  yes->Press();
  EXPECT_EQ(yesCount, 1);

  dialog->Show("Done", nullptr, nullptr, [&] { ++okCount; });
  EXPECT_FALSE(yes->gameObject().activeSelf());
  EXPECT_TRUE(ok->gameObject().activeSelf());
  ok->Press();
  EXPECT_EQ(okCount, 1);
}

class KitWebTest : public ::testing::Test {
 protected:
  KitWebTest() {
    // Echoes the Authorization header, so the reply proves which token was sent and in what form.
    server.http.Get("/me", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("hello " + req.get_header_value("Authorization"), "text/plain");
    });
    server.http.Post("/notes", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.http.Put("/notes/1", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Authorization") + "|" + req.body, "text/plain");
    });
    server.http.Get("/denied", [](const httplib::Request&, httplib::Response& res) {
      // The body carries the fields that end up in ErrorResponseData, with statusCode as a text.
      res.status = 403;
      res.set_content(R"({"error": "Forbidden", "message": "token expired", "statusCode": "403"})", "application/json");
    });
    server.http.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      // This body is not JSON, so the error has to be built from the HTTP status instead.
      res.status = 500;
      res.set_content("<html>oops</html>", "text/html");
    });
    server.http.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
      static const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                          0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06,
                                          0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44,
                                          0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f,
                                          0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
                                          0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
      // The length is passed along because the data contains zero bytes; a string built from the
      // pointer alone would end at the first one.
      res.set_content(std::string(reinterpret_cast<const char*>(png), sizeof png), "image/png");
    });
    server.start();
  }

  // Steps the host until the call is done or ten seconds of real time have passed; the short sleep
  // keeps the loop from spinning while the server answers. After the deadline it still returns
  // result() and leaves the verdict to the caller's checks.
  ResponseData wait(WebCall& call) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!call.isDone() && std::chrono::steady_clock::now() < deadline) {
      host.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return call.result();
  }

  // Members are destroyed in reverse order, so the host goes before the server it talks to.
  test::LoopbackServer server;
  test::TestHost host;
};

TEST_F(KitWebTest, RequestsCarryTheirHeadersAndBodies) {
  engine::LogCapture log;
  WebCall get = WebRequestHelper::Get(server.url("/me"), "abc");
  ResponseData r = wait(get);
  ASSERT_NE(r.text(), nullptr);
  // The caller passed the bare token; the helper puts the word bearer in front of it.
  EXPECT_EQ(*r.text(), "hello bearer abc");
  EXPECT_FALSE(r.error.has_value());
  EXPECT_TRUE(log.has(engine::LogLevel::Info, "GET complete!"));

  WebCall post = WebRequestHelper::Post(server.url("/notes"), R"({"t": "鲨"})");
  // Post sets the JSON content type by itself, and the body arrives byte for byte, including the
  // non-ASCII character.
  EXPECT_EQ(*wait(post).text(), R"(application/json|{"t": "鲨"})");
  WebCall put = WebRequestHelper::Put(server.url("/notes/1"), "xyz", "{}");
  EXPECT_EQ(*wait(put).text(), "bearer xyz|{}");
  EXPECT_TRUE(log.has(engine::LogLevel::Info, "PUT complete!"));
}

TEST_F(KitWebTest, AFailureCarriesTheParsedErrorBodyAndLogsItsMessage) {
  engine::LogCapture log;
  WebCall call = WebRequestHelper::Get(server.url("/denied"), "old");
  ResponseData r = wait(call);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->message, "token expired");
  EXPECT_EQ(r.error->statusCode, "403");
  EXPECT_EQ(r.text(), nullptr);
  EXPECT_TRUE(log.has(engine::LogLevel::Error,
                      "GET " + server.url("/denied") + " failed: HTTP 403 Forbidden: token expired"));
  (void)call.result();
  EXPECT_EQ(log.count("token expired"), 1);  // said once, however often it is read

  // A body that is not JSON yields empty fields and no exception.
  ErrorResponseData garbage = WebRequestHelper::ParseError("<html>");
  EXPECT_TRUE(garbage.message.empty());
  EXPECT_TRUE(garbage.error.empty());
}

TEST_F(KitWebTest, EveryFailureCarriesItsCauseAndTheLogShowsNoKeyOrToken) {
  // A port that was just free: nothing listens there.
  test::LoopbackServer closed;
  closed.start();
  const std::string refusedUrl = closed.url("/gone");
  closed.stop();

  const struct {
    std::string url;
    // Empty when no HTTP reply came at all, as with the refused connection.
    const char* statusCode;
    // Just a part of the message is compared; onnect leaves out the first letter so that both
    // Connect and connect match.
    const char* causeFragment;
  } cases[] = {
      {server.url("/broken?key=s3cr3t"), "500", "HTTP 500 Internal Server Error"},
      {refusedUrl + "?key=s3cr3t", "", "onnect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    engine::LogCapture log;
    WebCall call = WebRequestHelper::Get(c.url, "tok3n");
    ResponseData r = wait(call);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->statusCode, c.statusCode);
    EXPECT_NE(r.error->message.find(c.causeFragment), std::string::npos) << r.error->message;
    EXPECT_FALSE(r.error->error.empty());
    const auto lines = log.lines();
    // One line per failed request; a second line, even a correct one, fails the case.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(lines[0].text.find(c.causeFragment), std::string::npos) << lines[0].text;
    // The address is cut at the question mark: the log must still name the target while the query,
    // which carries the key, stays out.
    EXPECT_NE(lines[0].text.find(c.url.substr(0, c.url.find('?'))), std::string::npos) << lines[0].text;
    EXPECT_EQ(lines[0].text.find("s3cr3t"), std::string::npos) << lines[0].text;
    EXPECT_EQ(lines[0].text.find("tok3n"), std::string::npos) << lines[0].text;
  }
}

TEST_F(KitWebTest, OnlyHttpAndHttpsAddressesAreFetched) {
  test::TempDir dir;
  const std::string file = dir.str() + "/secret.txt";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // fetch is tried.
  std::ofstream(file) << "local secret";
  // Covers a scheme in both letter cases, another scheme, and a bare path without one.
  for (const std::string& url : std::vector<std::string>{"file://" + file, "FILE://" + file, "ftp://127.0.0.1/x", file}) {
    SCOPED_TRACE(url);
    engine::LogCapture log;
    WebCall call = WebRequestHelper::Get(url, "t");
    // The refusal happens inside Get itself, so the call is done before a single frame is stepped.
    EXPECT_TRUE(call.isDone());
    ResponseData r = wait(call);
    EXPECT_EQ(r.text(), nullptr);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->message, "only http and https addresses are allowed");
    EXPECT_EQ(log.count("refused: only http and https addresses are allowed"), 1);
  }
}

TEST_F(KitWebTest, ADownloadedImageBecomesATexture) {
  WebCall call = WebRequestHelper::DownloadImage(server.url("/picture.png"));
  ResponseData r = wait(call);
  ASSERT_NE(r.image(), nullptr);
  EXPECT_EQ(r.image()->width, 2);
  // This route answers normally but with plain text, so the failure comes from turning the reply
  // into an image and not from the transfer.
  WebCall notImage = WebRequestHelper::DownloadImage(server.url("/me"));
  EXPECT_TRUE(wait(notImage).error.has_value());
}

TEST(KitUtils, TheSharedFolderIsCreatedUnderItsRoot) {
  test::TempDir dir;
  Utils::SharedRoot = dir.str();
  std::string path = Utils::GetSharedFolderPath("com.example.group");
  // The path comes back with a closing slash, so a file name can be appended directly.
  EXPECT_EQ(path, dir.str() + "/Quellio/com.example.group/");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // SharedRoot is static, so the temporary folder must not stay behind as the root for later
  // tests.
  Utils::SharedRoot.clear();
  engine::Application::setDataPath("/data/app/game");
  // The result addresses a file inside the Android package: the data path sits in a jar:file
  // address, and the name follows the package's assets folder.
  EXPECT_EQ(Utils::GetStreamingAssetPathForWWW("gamedata.db"), "jar:file:///data/app/game!/assets/gamedata.db");
}

}  // namespace
