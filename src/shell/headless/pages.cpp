// Pages of the headless shell: a test speaks for each window's page through the real bridge.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/headless/headless.hpp"
#include "shell/headless/window.hpp"

namespace norvix::shell::headless {

// Each call builds a new bridge in place of any former one, and what that one kept goes with it.
// Until the first call bridge_ is null, and the methods below that need it answer empty or zero.
void HeadlessApp::serve_pages(const AccessTable& access, std::function<bool(App&, Invocation)> dispatch) {
  bridge_ = std::make_unique<bridge::Bridge>(access, std::move(dispatch));
}

// An unknown label gives null, since the cast of a null pointer is null.
std::shared_ptr<HeadlessWindow> HeadlessApp::live_window(std::string_view label) {
  return std::dynamic_pointer_cast<HeadlessWindow>(get_window(label));
}

std::string HeadlessApp::page_key(std::string_view label) {
  auto window = live_window(label);
  return window ? window->page.key() : std::string();
}

std::string HeadlessApp::page_script(std::string_view label) {
  auto window = live_window(label);
  if (!window) return {};
  return window->page.script();
}

// Posts, releases held events, runs until idle, and only then reads the answer. It is nullopt
// without a window, a bridge or a reply; if several replies came, the last one stands.
std::optional<std::string> HeadlessApp::post_message(std::string_view label, std::optional<std::string> text) {
  auto window = live_window(label);
  if (!window || !bridge_) return std::nullopt;
  // Shared with the callback, so a reply that comes after this method returned still writes to
  // live memory.
  auto reply = std::make_shared<std::optional<std::string>>();
  auto guard = std::make_shared<std::mutex>();
  const std::string uri = std::string(bridge::kOrigin) + "/" + window->config().url;
  bridge_->handle(*this, window->page, uri, std::move(text),
                  [reply, guard](const std::string& /*command*/, std::string reply_text) {
                    std::lock_guard lock(*guard);
                    *reply = std::move(reply_text);
                  });
  // The message may have been the subscription that a held event waits for.
  record(bridge_->release(window->page));
  // The guard must not be held here: the callback takes it when a reply arrives during the wait.
  wait_idle();
  std::lock_guard lock(*guard);
  return *reply;
}

// Success means the event was queued, not that a page got it; a label without a window is not
// reported either.
Status HeadlessApp::emit_to_when_listening(std::string_view label, std::string_view event, const json::Value& payload) {
  std::unique_lock lock(mutex_);
  if (!bridge_) {
    // The mutex is not recursive, so it is let go before another method of the application is
    // called.
    lock.unlock();
    return emit_to(label, event, payload);
  }
  if (auto s = check("emit"); !s) return s;
  // The views and the payload reference may be gone when the task runs, so the label and event are
  // copied and the payload is turned into text now.
  ui_queue_.emplace_back([this, label = std::string(label), event = std::string(event),
                          text = std::make_shared<const std::string>(json::dump_compact(payload))]() mutable {
    // Held first, then released: a page that already listens gets it within this task, otherwise
    // it waits for a release in post_message.
    bridge_->hold(label, std::move(event), std::move(text));
    if (auto window = live_window(label)) record(bridge_->release(window->page));
  });
  wake_.notify_all();
  return {};
}

// What the pages were handed, as emit_to records it.
void HeadlessApp::record(std::vector<bridge::Delivery> deliveries) {
  std::lock_guard lock(mutex_);
  for (auto& delivery : deliveries) {
    // The payload's text is parsed back, so a test compares JSON values and not their spelling.
    events_.push_back({std::move(delivery.event), delivery.page->label(), json::Value::parse(*delivery.payload),
                       std::move(delivery.script)});
  }
}

// The page's document goes along with the token, so the text is asked for as that document.
std::optional<std::string> HeadlessApp::fetch_reply(std::string_view label, std::string_view token) {
  auto window = live_window(label);
  if (!window || !bridge_) return std::nullopt;
  auto text = bridge_->fetch(token, window->page.document());
  if (!text) return std::nullopt;
  return *text;
}

// Takes no label, as a picture is looked up by token alone: for an address ending in
// /.preview/abc, pass abc.
std::optional<previews::Picture> HeadlessApp::fetch_picture(std::string_view token) {
  if (!bridge_) return std::nullopt;
  return bridge_->picture(token);
}

// Does nothing before serve_pages, because the bridge is what ends the document.
void HeadlessApp::reload_page(std::string_view label) {
  auto window = live_window(label);
  if (window && bridge_) bridge_->document_ended(window->page);
}

bool HeadlessApp::page_listens_to(std::string_view label, const std::string& event) {
  auto window = live_window(label);
  return window && window->page.listens_to(event);
}

size_t HeadlessApp::kept_replies() const {
  return bridge_ ? bridge_->replies().size() : 0;
}

size_t HeadlessApp::kept_pictures() const {
  return bridge_ ? bridge_->previews().size() : 0;
}

}  // namespace norvix::shell::headless
