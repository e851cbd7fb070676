// The page bridge over the headless shell: what a page's message must carry, what it gets back,
// and how replies too big to pass inline wait for their page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/context.hpp"
#include "shell/bridge.hpp"
#include "shell/headless/headless.hpp"

namespace norvix {
namespace {

using shell::headless::HeadlessApp;
namespace bridge = shell::bridge;

// A text just over the inline bound, with characters outside ASCII at both ends.
const std::string kBig = "início " + std::string(bridge::kInlineReplyMax, 'x') + " fim ✓";

// Commands of a small program: `echo` answers its arguments (so do the library's load and the
// capture, standing in for theirs), `big` a text of megabytes, `later`
// answers from a worker, `length` the length of the picture field `image_preview` as the command
// got it, `throws` throws.
bool dispatch(shell::App& app, shell::Invocation call) {
  if (call.command == "echo" || call.command == "load_clipboard_library" ||
      call.command == "save_clipboard_image_for_wsl") {
    call.responder->resolve(call.args);
  } else if (call.command == "big") {
    call.responder->resolve(kBig);
  } else if (call.command == "later") {
    app.spawn([responder = call.responder] { responder->resolve("done"); });
  } else if (call.command == "length") {
    call.responder->resolve(call.args["image_preview"].get<std::string>().size());
  } else if (call.command == "throws") {
    throw std::runtime_error("boom");
  } else {
    return false;
  }
  return true;
}

shell::WindowConfig page_window(const std::string& label) {
  shell::WindowConfig c;
  c.label = label;
  c.url = label == "main" ? "index.html" : "index.html?view=" + label;
  return c;
}

class PageBridge : public ::testing::Test {
 protected:
  PageBridge() {
    for (const char* label : {"main", "settings", "clipboard-library", "other"}) {
      app.create_initial_window(page_window(label));
    }
    app.serve_pages(build_app_context().access, dispatch);
  }

  // A message as the page's script writes it, with the window's key.
  std::string message(const std::string& label, const std::string& cmd, const std::string& args = "{}") {
    return R"({"cmd":)" + json::Value(cmd).dump() + R"(,"args":)" + args + R"(,"key":)" +
           json::Value(app.page_key(label)).dump() + "}";
  }

  json::Value call(const std::string& cmd, const std::string& args = "{}", const std::string& label = "main") {
    auto reply = app.post_message(label, message(label, cmd, args));
    if (!reply) return "no reply";
    return json::Value::parse(*reply);
  }

  HeadlessApp app;
};

TEST_F(PageBridge, AnswersCallsOfThePageThatHoldsTheKey) {
  EXPECT_EQ(call("echo", R"({"a":[1,"dois"]})"), json::Value::parse(R"([0,{"a":[1,"dois"]}])"));
  EXPECT_EQ(call("later"), json::Value::parse(R"([0,"done"])"));
  // Absent and null arguments are an empty object.
  EXPECT_EQ(call("echo", "null"), json::Value::parse("[0,{}]"));
  EXPECT_EQ(app.post_message("main", R"({"cmd":"echo","key":)" + json::Value(app.page_key("main")).dump() + "}"),
            "[0,{}]");
}

TEST_F(PageBridge, MessagesWithoutTheKeyGetNoReply) {
  const std::string other_key = app.page_key("settings");
  ASSERT_NE(other_key, app.page_key("main"));
  for (const std::string& text : std::vector<std::string>{
           R"({"cmd":"echo","args":{}})",
           R"({"cmd":"echo","args":{},"key":"0123456789abcdef0123456789abcdef"})",
           R"({"cmd":"echo","args":{},"key":)" + json::Value(other_key).dump() + "}",
           R"({"cmd":"echo","args":{},"key":7})",
           R"(["echo"])",
           R"("echo")",
       }) {
    EXPECT_EQ(app.post_message("main", text), std::nullopt) << text;
  }
}

TEST_F(PageBridge, MalformedMessagesAreAnsweredWithTheReason) {
  struct Case {
    std::optional<std::string> text;
    std::string reason;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"cmd":"echo","args":{"senha":"s3cr3t"})", "syntax error"},
           {R"({"cmd":"echo","args":{"t":"\ud800 s3cr3t"}})", "surrogate"},
           {"", "syntax error"},
           {std::nullopt, "not a text"},
       }) {
    const auto reply = app.post_message("main", c.text);
    ASSERT_TRUE(reply) << c.text.value_or("(not a text)");
    const auto parsed = json::Value::parse(*reply);
    ASSERT_EQ(parsed[0], 1) << *reply;
    const std::string text = parsed[1];
    EXPECT_TRUE(text.starts_with("malformed command message: ")) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    // The message's own data never comes back (nor goes to the log, which takes the same reason).
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
  }
  // With the key but no usable command name.
  for (const std::string& text :
       std::vector<std::string>{R"({"args":{},"key":)" + json::Value(app.page_key("main")).dump() + "}",
                                R"({"cmd":5,"args":{},"key":)" + json::Value(app.page_key("main")).dump() + "}"}) {
    EXPECT_EQ(app.post_message("main", text), R"([1,"malformed command message"])") << text;
  }
}

TEST_F(PageBridge, RefusesArgumentsNestedTooDeep) {
  for (const size_t depth : {512, 50000}) {
    const std::string args = R"({"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_EQ(call("echo", args), json::Value::parse(R"([1,"argument nested deeper than 512 levels"])"));
  }
  const std::string fine = R"({"x":)" + std::string(511, '[') + std::string(511, ']') + "}";
  EXPECT_EQ(call("echo", fine)[0], 0);
  // Brackets inside texts are only characters.
  const std::string texts = R"({"x":")" + std::string(5000, '[') + R"(\"{{"})";
  EXPECT_EQ(call("echo", texts)[0], 0);
}

TEST_F(PageBridge, BuiltInCommandsFollowTheAccessTable) {
  // Not in the table, or a window the table does not name.
  EXPECT_EQ(call("plugin:window|set_title", R"({"title":"x"})"),
            json::Value::parse(R"([1,"plugin:window|set_title not allowed on window \"main\" by the access table"])"));
  EXPECT_EQ(call("plugin:event|listen", R"({"event":"config-updated","handler":1})", "other")[0], 1);
  EXPECT_EQ(call("no_such_command"), json::Value::parse(R"([1,"command no_such_command not found"])"));
  EXPECT_EQ(call("throws"), json::Value::parse(R"([1,"boom"])"));

  for (const std::string label : {"main", "settings", "clipboard-library"}) {
    EXPECT_EQ(call("plugin:event|listen", R"({"event":"config-updated","handler":3})", label),
              json::Value::parse("[0,3]"));
    EXPECT_TRUE(app.page_listens_to(label, "config-updated")) << label;
  }
  EXPECT_EQ(call("plugin:event|unlisten", R"({"event":"config-updated","eventId":3})"), json::Value::parse("[0,null]"));
  EXPECT_FALSE(app.page_listens_to("main", "config-updated"));
  EXPECT_EQ(call("plugin:event|listen", R"({"event":"bad name!","handler":4})"),
            json::Value::parse(R"([1,"invalid event name"])"));
  EXPECT_EQ(call("plugin:event|listen", R"({"event":"x","handler":-1})"),
            json::Value::parse(R"([1,"invalid listener id"])"));

  // A new document starts without listeners.
  app.reload_page("settings");
  EXPECT_FALSE(app.page_listens_to("settings", "config-updated"));
  EXPECT_TRUE(app.page_listens_to("clipboard-library", "config-updated"));

  EXPECT_EQ(call(bridge::kReadClipboardText), json::Value::parse("[0,null]"));
  ASSERT_TRUE(app.patch_desktop(json::Value::parse(R"({"clipboard":"copiado"})")));
  EXPECT_EQ(call(bridge::kReadClipboardText), json::Value::parse(R"([0,"copiado"])"));
}

TEST_F(PageBridge, BigReplyIsFetchedOnceByItsOwnPage) {
  const json::Value reply = call("big");
  ASSERT_EQ(reply[0], 2) << reply.dump().substr(0, 80);
  const std::string token = reply[1];
  // Another window's page cannot take it.
  EXPECT_EQ(app.fetch_reply("settings", token), std::nullopt);
  const auto text = app.fetch_reply("main", token);
  ASSERT_TRUE(text);
  EXPECT_EQ(json::Value::parse(*text), json::Value::array({0, kBig}));
  EXPECT_EQ(app.fetch_reply("main", token), std::nullopt);
  EXPECT_EQ(app.kept_replies(), 0u);
}

TEST_F(PageBridge, BigRepliesWaitForTheirLivePageHoweverMany) {
  // Each save makes every window reload the library: a page may owe many fetches at once.
  std::vector<std::string> tokens;
  for (int i = 0; i < 20; ++i) tokens.push_back(call("big")[1]);
  const std::string settings_token = call("big", "{}", "settings")[1];
  for (const auto& token : tokens) EXPECT_TRUE(app.fetch_reply("main", token)) << token;

  // A page that loads again never fetches what its old document was owed; nor does a closed one.
  const std::string stale = call("big")[1];
  app.reload_page("main");
  EXPECT_EQ(app.fetch_reply("main", stale), std::nullopt);
  EXPECT_EQ(app.kept_replies(), 1u);
  ASSERT_TRUE(app.request_close("settings"));
  EXPECT_EQ(app.kept_replies(), 0u);
  EXPECT_EQ(app.fetch_reply("settings", settings_token), std::nullopt);
}

// An image data URL past the bound (its Base64 decodes to 9,000 zero bytes), and one below it.
const std::string kPicture = "data:image/png;base64," + std::string(12000, 'A');
const std::string kIcon = "data:image/png;base64,AAAA";
const std::string kAddress = std::string(bridge::kOrigin) + shell::previews::kPath;

TEST_F(PageBridge, PicturesReachThePageAsAddressesAndComeBackAsTheirData) {
  json::Value sent = json::Value::object();
  sent["clips"] = json::Value::array({json::Value::object({{"image_preview", kPicture}, {"content", "a"}}),
                                      json::Value::object({{"image_preview", kPicture}})});
  sent["capture"] = json::Value::object({{"data_url", kPicture}});
  sent["icon"] = json::Value::object({{"image_preview", kIcon}});
  sent["quoted"] = json::Value::object({{"image_preview", "\"" + kPicture + "\""}});  // not a data URL
  sent["escaped"] = json::Value::object({{"image_preview", kPicture + "\n"}});        // its text is not its value
  sent[kPicture] = 1;                                                                 // a key stays a key
  const json::Value reply = call("echo", sent.dump());
  ASSERT_EQ(reply[0], 0);
  const std::string address = reply[1]["clips"][0]["image_preview"];
  ASSERT_TRUE(address.starts_with(kAddress)) << address.substr(0, 80);
  EXPECT_EQ(reply[1]["clips"][1]["image_preview"], address);  // one picture, one address
  EXPECT_EQ(reply[1]["capture"]["data_url"], address);
  for (const char* same : {"icon", "quoted", "escaped"}) EXPECT_EQ(reply[1][same], sent[same]) << same;
  EXPECT_TRUE(reply[1].contains(kPicture));
  // Asked again, the same picture keeps its address, so a page's copy stays as it was.
  EXPECT_EQ(call("echo", sent.dump())[1]["clips"][0]["image_preview"], address);

  const std::string token = address.substr(kAddress.size());
  const auto picture = app.fetch_picture(token);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->mime, "image/png");
  EXPECT_EQ(picture->body, std::string(9000, '\0'));

  // What the page sends back reaches the command as the data it was handed; an address the
  // bridge does not hold is refused before any command runs (written, it would stand where the
  // picture was), unless a page was handed it as text (a library file may hold any text).
  const auto length = [&](const std::string& v, const std::string& label = "main") {
    return call("length", json::Value::object({{"image_preview", v}}).dump(), label);
  };
  const json::Value gone = json::Value::array({1, bridge::kPictureGone});
  EXPECT_EQ(length(address), json::Value::array({0, kPicture.size()}));
  EXPECT_EQ(length(address, "settings"), json::Value::array({0, kPicture.size()}));
  EXPECT_EQ(length(kAddress + "0123"), gone);
  const std::string as_text = kAddress + "in-the-file";
  EXPECT_EQ(length(as_text), gone);
  ASSERT_EQ(call("plugin:event|listen", R"({"event":"clipboard-library-updated","handler":1})")[0], 0);
  ASSERT_TRUE(app.emit("clipboard-library-updated", json::Value::object({{"image_preview", as_text}})));
  app.wait_idle();
  (void)app.take_events();
  EXPECT_EQ(length(as_text), json::Value::array({0, as_text.size()}));

  // Kept while a live page was handed it: the library window's copy outlives the dock page's load.
  EXPECT_EQ(call("echo", sent.dump(), "clipboard-library")[1]["clips"][0]["image_preview"], address);
  app.reload_page("main");
  EXPECT_TRUE(app.fetch_picture(token));
  ASSERT_TRUE(app.request_close("clipboard-library"));
  EXPECT_FALSE(app.fetch_picture(token));
  EXPECT_EQ(length(address), gone);
}

TEST_F(PageBridge, TextStaysTextWhereverItHoldsADataUrl) {
  // A snippet, a note or any field but a picture's that holds an image data URL reaches the page
  // as it is, and an edit sends it back as it is.
  json::Value clip = json::Value::object({{"id", "c1"},
                                          {"content", kPicture},
                                          {"ocr_text", kPicture},
                                          {"shortcut", kPicture},
                                          {"nested", json::Value::object({{"content", kPicture}})},
                                          {"list", json::Value::array({kPicture})},
                                          {"image_preview", kPicture}});
  const json::Value library = json::Value::object({{"clips", json::Value::array({clip})}});
  const json::Value reply = call("echo", library.dump());
  ASSERT_EQ(reply[0], 0);
  const json::Value& shown = reply[1]["clips"][0];
  for (const char* field : {"content", "ocr_text", "shortcut"}) EXPECT_EQ(shown[field], kPicture) << field;
  EXPECT_EQ(shown["nested"]["content"], kPicture);
  EXPECT_EQ(shown["list"][0], kPicture);
  const std::string address = shown["image_preview"];
  ASSERT_TRUE(address.starts_with(kAddress));
  // A text that is an address we handed out stays text too; only the picture field comes back.
  json::Value edited = shown;
  edited["content"] = address;
  const json::Value back = call("echo", json::Value::object({{"clip", edited}}).dump());
  EXPECT_EQ(back[1]["clip"]["content"], address);
}

TEST_F(PageBridge, APageHoldsThePicturesOfWhatItWasHandedLast) {
  // Each save hands every listening page the library with a new picture; the page reloads it.
  for (const char* label : {"main", "clipboard-library"}) {
    ASSERT_EQ(call("plugin:event|listen", R"({"event":"clipboard-library-updated","handler":1})", label)[0], 0);
  }
  // A picture of its own for each n: its last two Base64 digits.
  const auto picture = [](int n) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return "data:image/png;base64," + std::string(11998, 'A') + digits[n / 64] + digits[n % 64];
  };
  const auto library = [&](int n) {
    return json::Value::object(
        {{"clips", json::Value::array({json::Value::object({{"id", "c"}, {"image_preview", picture(n)}})})}});
  };
  std::vector<std::string> addresses;
  for (int n = 0; n < 30; ++n) {
    ASSERT_TRUE(app.emit("clipboard-library-updated", library(n)));
    app.wait_idle();
    for (const auto& event : app.take_events()) {
      EXPECT_NE(event.script.find(kAddress), std::string::npos) << event.window;
      EXPECT_EQ(event.script.find(picture(n)), std::string::npos) << event.window;
    }
    addresses.push_back(call("load_clipboard_library", library(n).dump())[1]["clips"][0]["image_preview"]);
    EXPECT_LE(app.kept_pictures(), 2u) << n;
  }
  const auto token = [&](int n) { return addresses[n].substr(kAddress.size()); };
  EXPECT_TRUE(app.fetch_picture(token(29)));
  // The one before stays for a save the page sent before it took the newest.
  EXPECT_TRUE(app.fetch_picture(token(28)));
  EXPECT_EQ(call("length", json::Value::object({{"image_preview", addresses[28]}}).dump()),
            json::Value::array({0, picture(28).size()}));
  EXPECT_FALSE(app.fetch_picture(token(27)));
  EXPECT_FALSE(app.fetch_picture(token(0)));

  // A capture's picture is held until a library holding it is handed out (its save was written),
  // however many captures come meanwhile, up to kPendingCaptures.
  const auto capture = [&](int n) {
    const json::Value reply =
        call("save_clipboard_image_for_wsl", json::Value::object({{"data_url", picture(100 + n)}}).dump());
    return reply[1]["data_url"].get<std::string>().substr(kAddress.size());
  };
  const std::string first = capture(0);
  ASSERT_TRUE(app.emit("clipboard-library-updated", library(30)));
  app.wait_idle();
  const std::string second = capture(1);
  capture(2);
  capture(3);
  EXPECT_TRUE(app.fetch_picture(first));
  EXPECT_TRUE(app.fetch_picture(second));
  EXPECT_TRUE(app.fetch_picture(token(29)));  // the library's own pictures are still there
  // The library with the first capture saved: held as the library's from now on, until two more
  // libraries have been handed out.
  json::Value with_first = library(31);
  with_first["clips"].push_back(json::Value::object({{"id", "c0"}, {"image_preview", picture(100)}}));
  ASSERT_TRUE(app.emit("clipboard-library-updated", with_first));
  app.wait_idle();
  for (int n = 32; n < 34; ++n) {
    ASSERT_TRUE(app.emit("clipboard-library-updated", library(n)));
    app.wait_idle();
  }
  EXPECT_FALSE(app.fetch_picture(first));
  EXPECT_TRUE(app.fetch_picture(second));
  for (int n = 4; n < 4 + static_cast<int>(shell::previews::kPendingCaptures); ++n) capture(n);
  EXPECT_FALSE(app.fetch_picture(second)) << "the oldest unsaved capture goes past the bound";
}

TEST_F(PageBridge, EventsGoOnlyToPagesThatListen) {
  ASSERT_EQ(call("plugin:event|listen", R"({"event":"config-updated","handler":7})", "settings")[0], 0);
  ASSERT_TRUE(app.emit("config-updated", json::Value::object({{"a", 1}})));
  ASSERT_TRUE(app.emit_to("main", "config-updated", json::Value::object({{"a", 2}})));
  app.wait_idle();
  const auto events = app.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, "settings");
  EXPECT_EQ(events[0].script,
            R"(window.__NORVIX_IPC_DELIVER__&&window.__NORVIX_IPC_DELIVER__("config-updated",{"a":1}))");
  app.reload_page("settings");
  ASSERT_TRUE(app.emit("config-updated", json::Value::object({{"a", 3}})));
  app.wait_idle();
  EXPECT_TRUE(app.take_events().empty());
}

// A window made again has no page yet: its event waits for the page's subscription, the latest
// of each name only, and goes once.
TEST_F(PageBridge, AHeldEventReachesItsPageOnceItListens) {
  const std::string listen = R"({"event":"global-hotkey","handler":3})";
  ASSERT_TRUE(app.emit_to_when_listening("main", "global-hotkey", "primeira"));
  ASSERT_TRUE(app.emit_to_when_listening("main", "global-hotkey", "quick-paste"));
  ASSERT_TRUE(app.emit_to_when_listening("main", "config-updated", json::Value::object({{"a", 1}})));
  app.wait_idle();
  EXPECT_TRUE(app.take_events().empty());
  // Another window's subscription does not take it.
  ASSERT_EQ(call("plugin:event|listen", listen, "settings")[0], 0);
  EXPECT_TRUE(app.take_events().empty());

  ASSERT_EQ(call("plugin:event|listen", listen)[0], 0);
  auto events = app.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, "main");
  EXPECT_EQ(events[0].event, "global-hotkey");
  EXPECT_EQ(events[0].payload, json::Value("quick-paste"));
  EXPECT_EQ(events[0].script,
            R"(window.__NORVIX_IPC_DELIVER__&&window.__NORVIX_IPC_DELIVER__("global-hotkey","quick-paste"))");
  ASSERT_EQ(call("plugin:event|listen", R"({"event":"global-hotkey","handler":4})")[0], 0);
  EXPECT_TRUE(app.take_events().empty());  // delivered once

  // A page that listens already gets it at once; the other held event still waits for its own.
  ASSERT_TRUE(app.emit_to_when_listening("main", "global-hotkey", "de novo"));
  app.wait_idle();
  events = app.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, json::Value("de novo"));
  ASSERT_EQ(call("plugin:event|listen", R"({"event":"config-updated","handler":5})")[0], 0);
  events = app.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, json::Value::object({{"a", 1}}));
}

TEST(ReplyStore, AReplyForAGonePageIsNotKept) {
  bridge::ReplyStore store;
  auto text = std::make_shared<const std::string>("texto");
  store.document_ended(41);
  const std::string late = store.keep(text, 41);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.take(late, 41), nullptr);
  const std::string kept = store.keep(text, 42);
  EXPECT_EQ(store.take(kept, 41), nullptr);
  EXPECT_EQ(store.take(kept, 42), text);
}

TEST(BridgeEvents, ABigPayloadIsKeptForEachPageItGoesTo) {
  bridge::Bridge b({}, nullptr);
  bridge::Page main("main");
  bridge::Page settings("settings");
  EXPECT_EQ(b.event_script(main, "config-updated", std::make_shared<const std::string>(R"({"a":1})")),
            R"(window.__NORVIX_IPC_DELIVER__&&window.__NORVIX_IPC_DELIVER__("config-updated",{"a":1}))");
  auto big = std::make_shared<const std::string>(json::Value(kBig).dump());
  std::vector<std::string> tokens;
  for (const bridge::Page* page : {&main, &settings}) {
    const std::string script = b.event_script(*page, "clipboard-library-updated", big);
    const auto at = script.find(",undefined,\"");
    ASSERT_NE(at, std::string::npos) << script.substr(0, 120);
    tokens.push_back(script.substr(at + 12, script.size() - at - 14));
  }
  ASSERT_NE(tokens[0], tokens[1]);
  EXPECT_EQ(b.fetch(tokens[0], settings.document()), nullptr);
  EXPECT_EQ(b.fetch(tokens[0], main.document()), big);
  b.document_ended(settings);
  EXPECT_EQ(b.fetch(tokens[1], settings.document()), nullptr);
  EXPECT_EQ(b.replies().size(), 0u);

  // A library of pictures after a save reaches each page as addresses, inline, the same text for both.
  const std::string library =
      json::Value::object({{"clips", json::Value::array({json::Value::object({{"content", kBig.substr(0, 10)}}),
                                                         json::Value::object({{"image_preview", kPicture}})})}})
          .dump();
  const std::vector<const bridge::Page*> both = {&main, &settings};
  const auto scripts = b.event_scripts(both, "clipboard-library-updated", std::make_shared<const std::string>(library));
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], scripts[1]);
  const std::string& script = scripts[0];
  EXPECT_TRUE(script.starts_with(
      R"(window.__NORVIX_IPC_DELIVER__&&window.__NORVIX_IPC_DELIVER__("clipboard-library-updated",{"clips":[)"))
      << script;
  EXPECT_NE(script.find(kAddress), std::string::npos);
  EXPECT_EQ(script.find(kPicture), std::string::npos);
  EXPECT_EQ(b.previews().size(), 1u);
  b.document_ended(main);
  EXPECT_EQ(b.previews().size(), 1u);  // the other page still holds its address
  b.document_ended(settings);
  EXPECT_EQ(b.previews().size(), 0u);
}

TEST(BridgeRules, OriginsAndEventNames) {
  EXPECT_TRUE(bridge::is_our_page("norvix://localhost/index.html?view=settings"));
  for (const char* uri : {"norvix://localhost", "norvix://localhost.evil/", "https://localhost/", "", "about:blank"}) {
    EXPECT_FALSE(bridge::is_our_page(uri)) << uri;
  }
  EXPECT_TRUE(bridge::valid_event_name("clipboard-library-updated"));
  for (const char* name : {"", "a b", "a\"b", "é"}) EXPECT_FALSE(bridge::valid_event_name(name)) << name;
}

}  // namespace
}  // namespace norvix
