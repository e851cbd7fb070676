// Events to the pages: the bridge picks the listening pages, WebKit runs the script in each; events
// for a page that does not listen yet are held until it subscribes.
#include <memory>
#include <string>
#include <tuple>

#include "shell/gtk/internal.hpp"

namespace norvix::shell::gtk {

Status ShellApp::emit_to_when_listening(std::string_view label, std::string_view event, const json::Value& payload) {
  post_to_ui([this, label = std::string(label), event = std::string(event), text = json::dump_compact(payload)] {
    std::erase_if(held_events_,
                  [&](const auto& held) { return std::get<0>(held) == label && std::get<1>(held) == event; });
    held_events_.emplace_back(label, event, text);
    if (auto window = window_for(label)) deliver_held(*window);
  });
  return {};
}

void ShellApp::deliver_held(ShellWindow& window) {
  if (window.view() == nullptr) return;
  for (auto it = held_events_.begin(); it != held_events_.end();) {
    auto& [label, event, payload] = *it;
    if (label != window.label() || !window.page().listens_to(event)) {
      ++it;
      continue;
    }
    deliver(label, event, std::move(payload));
    it = held_events_.erase(it);
  }
}

Status ShellApp::emit(std::string_view event, const json::Value& payload) {
  deliver({}, std::string(event), json::dump_compact(payload));
  return {};
}

Status ShellApp::emit_to(std::string_view label, std::string_view event, const json::Value& payload) {
  deliver(std::string(label), std::string(event), json::dump_compact(payload));
  return {};
}

Status ShellApp::emit_json(std::string_view event, std::string payload) {
  deliver({}, std::string(event), std::move(payload));
  return {};
}

void ShellApp::deliver(std::string label, std::string event, std::string payload) {
  auto send = [this, label = std::move(label), event = std::move(event),
               payload = std::make_shared<const std::string>(std::move(payload))] {
    std::vector<const bridge::Page*> pages;
    for (auto& w : windows_) {
      if (w->view() != nullptr) pages.push_back(&w->page());
    }
    for (const auto& delivery : bridge_.deliver(pages, label, event, payload)) {
      for (auto& w : windows_) {
        if (&w->page() != delivery.page) continue;
        webkit_web_view_evaluate_javascript(w->view(), delivery.script.c_str(),
                                            static_cast<gssize>(delivery.script.size()), nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
      }
    }
  };
  if (on_ui_thread()) {
    send();
  } else {
    post_to_ui(std::move(send));
  }
}

}  // namespace norvix::shell::gtk
