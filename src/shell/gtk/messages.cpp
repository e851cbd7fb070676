// The page bridge's GTK half: a page's message taken from WebKit to the bridge, and the reply
// handed back on the UI thread.
#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/internal.hpp"

namespace norvix::shell::gtk {

namespace {

// Hands a reply's text to WebKit's reply object, on the UI thread where WebKit may be touched.
class ReplyChannel {
 public:
  ReplyChannel(ShellApp& app, WebKitScriptMessageReply* reply, JSCContext* context, std::string label)
      : app_(app),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        label_(std::move(label)) {}
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;
  ~ReplyChannel() {
    // Never answered (a message from another frame): WebKit settles the page's promise with undefined.
    if (reply_ == nullptr) return;
    auto release = [reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (app_.on_ui_thread()) {
      release();
    } else {
      app_.post_to_ui(release);
    }
  }

  void send(const std::string& command, std::string text) {
    auto deliver = [app = &app_, reply = reply_, context = context_, text = std::move(text), command, label = label_] {
      app->trace("reply", command, label);
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    reply_ = nullptr;
    context_ = nullptr;
    if (app_.on_ui_thread()) {
      deliver();
    } else {
      app_.post_to_ui(std::move(deliver));
    }
  }

 private:
  ShellApp& app_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::string label_;
};

}  // namespace

void ShellApp::handle_message(ShellWindow& window, JSCValue* value, WebKitScriptMessageReply* reply) {
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  const char* uri = webkit_web_view_get_uri(window.view());
  auto channel = std::make_shared<ReplyChannel>(*this, reply, jsc_value_get_context(value), window.label());
  bridge_.handle(
      *this, window.page(), uri != nullptr ? uri : "", std::move(text),
      [channel](const std::string& command, std::string reply_text) { channel->send(command, std::move(reply_text)); });
  // The message may have been the page's subscription that a held event waits for.
  run(bridge_.release(window.page()));
}

}  // namespace norvix::shell::gtk
