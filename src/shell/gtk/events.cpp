// Events to the pages: the bridge picks the listening pages (and holds events for a page that does
// not listen yet), WebKit runs the script in each.
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/internal.hpp"

namespace norvix::shell::gtk {

Status ShellApp::emit_to_when_listening(std::string_view label, std::string_view event, const json::Value& payload) {
  // The views and the payload are turned into owned strings before posting, because the caller's
  // memory may be gone when the task runs.
  post_to_ui([this, label = std::string(label), event = std::string(event),
              text = std::make_shared<const std::string>(json::dump_compact(payload))]() mutable {
    // Held first and released straight after, so a page that already listens gets the event in
    // this same task; otherwise it stays with the bridge.
    bridge_.hold(label, std::move(event), std::move(text));
    if (auto window = window_for(label); window && window->view() != nullptr) run(bridge_.release(window->page()));
  });
  return {};
}

Status ShellApp::emit(std::string_view event, const json::Value& payload) {
  // An empty label addresses every window.
  deliver({}, std::string(event), json::dump_compact(payload));
  return {};
}

Status ShellApp::emit_to(std::string_view label, std::string_view event, const json::Value& payload) {
  deliver(std::string(label), std::string(event), json::dump_compact(payload));
  return {};
}

Status ShellApp::emit_json(std::string_view event, std::string payload) {
  // The text goes on as it is, so it must already be valid compact JSON.
  deliver({}, std::string(event), std::move(payload));
  return {};
}

void ShellApp::deliver(std::string label, std::string event, std::string payload) {
  // std::function may copy the closure; sharing the payload keeps a large text from being copied
  // with it.
  auto send = [this, label = std::move(label), event = std::move(event),
               payload = std::make_shared<const std::string>(std::move(payload))] {
    std::vector<const bridge::Page*> pages;
    for (auto& w : windows_) {
      if (w->view() != nullptr) pages.push_back(&w->page());
    }
    run(bridge_.deliver(pages, label, event, payload));
  };
  if (on_ui_thread()) {
    // On the UI thread the scripts are handed to WebKit before the caller goes on; from other
    // threads the call returns first, so an OK status does not mean delivered.
    send();
  } else {
    post_to_ui(std::move(send));
  }
}

void ShellApp::run(const std::vector<bridge::Delivery>& deliveries) {
  for (const auto& delivery : deliveries) {
    for (auto& w : windows_) {
      // Pages are matched by address, so a delivery whose window has gone or lost its view is
      // dropped.
      if (&w->page() != delivery.page || w->view() == nullptr) continue;
      webkit_web_view_evaluate_javascript(w->view(), delivery.script.c_str(),
                                          static_cast<gssize>(delivery.script.size()), nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    }
  }
}

}  // namespace norvix::shell::gtk
