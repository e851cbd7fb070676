#include "shell/bridge.hpp"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "shell/assets.hpp"
#include "shell/bridge_script.hpp"
#include "support/log.hpp"

namespace norvix::shell::bridge {

namespace {

constexpr const char* kTarget = "app_lib::shell";

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

uint64_t new_document() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

// The parser's reason without the text it had read last: a message carries the user's data.
std::string parse_reason(const json::Value::parse_error& e) {
  std::string reason = e.what();
  if (const auto tag = reason.find("] "); reason.starts_with("[json.exception.") && tag != std::string::npos) {
    reason.erase(0, tag + 2);
  }
  if (const auto read = reason.find("; last read: '"); read != std::string::npos) {
    const auto expected = reason.rfind("'; expected ");
    reason =
        reason.substr(0, read) + (expected != std::string::npos && expected > read ? reason.substr(expected + 1) : "");
  }
  return reason;
}

// How deep arrays and objects nest in a JSON text, read without parsing it: the parser copies a
// member once per level while it builds, so a text far deeper than any argument may be is never
// handed to it.
size_t text_nesting(std::string_view text) {
  size_t depth = 0;
  size_t deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The one reply owed to a page's call, written in the bridge's form; a big one is kept for the
// page to fetch.
class PageResponder final : public Responder {
 public:
  PageResponder(ReplyStore& replies, previews::Store& previews, uint64_t document, std::string command, Send send)
      : replies_(replies),
        previews_(previews),
        document_(document),
        command_(std::move(command)),
        send_(std::move(send)) {}
  ~PageResponder() override {
    if (!done_.exchange(true))
      send("[1," + json::dump_compact(json::Value("command " + command_ + " gave no reply")) + "]");
  }
  void resolve(const json::Value& value) override {
    if (!done_.exchange(true)) send("[0," + json::dump_compact(value) + "]");
  }
  void resolve_json(std::shared_ptr<const std::string> text) override {
    if (done_.exchange(true)) return;
    // The pictures go before the brackets go round: a library of screenshots would be copied
    // whole once more for each, ahead of the first picture the page waits for.
    auto out = offload(*text);
    const std::string_view value = out ? std::string_view(*out) : std::string_view(*text);
    std::string wrapped;
    wrapped.reserve(value.size() + 4);
    wrapped += "[0,";
    wrapped += value;
    wrapped += ']';
    deliver(std::move(wrapped));
  }
  void reject(const std::string& message) override {
    if (!done_.exchange(true)) send("[1," + json::dump_compact(json::Value(message)) + "]");
  }

 private:
  void send(std::string text) {
    auto out = offload(text);
    deliver(out ? std::move(*out) : std::move(text));
  }

  std::optional<std::string> offload(std::string_view text) {
    return previews_.offload(text, document_, previews::kind_of_reply(command_));
  }

  void deliver(std::string text) {
    // Made into a JavaScript string on the UI thread, a reply of a hundred megabytes (a library of
    // screenshots) held it for seconds, and with it the window's first frame: the page fetches
    // such a reply instead, as bytes.
    if (text.size() >= kInlineReplyMax) {
      text = "[2," +
             json::dump_compact(
                 json::Value(replies_.keep(std::make_shared<const std::string>(std::move(text)), document_))) +
             "]";
    }
    send_(command_, std::move(text));
  }

  ReplyStore& replies_;
  previews::Store& previews_;
  uint64_t document_;
  std::string command_;
  Send send_;
  std::atomic<bool> done_{false};
};

}  // namespace

bool is_our_page(std::string_view uri) {
  return uri.starts_with(kOrigin) && uri.substr(std::string_view(kOrigin).size()).starts_with('/');
}

bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

// ---------------------------------------------------------------- pages

Page::Page(std::string label) : label_(std::move(label)), key_(assets::random_token()), document_(new_document()) {}

std::string Page::script() const {
  return bridge_script(json::dump_compact(json::Value(label_)), json::dump_compact(json::Value(key_)));
}

bool Page::listens_to(const std::string& event) const {
  auto it = listeners_.find(event);
  return it != listeners_.end() && !it->second.empty();
}

// ---------------------------------------------------------------- kept replies

std::string ReplyStore::keep(std::shared_ptr<const std::string> text, uint64_t document) {
  std::string token = assets::random_token();
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  while (!kept_.empty() && now - kept_.front().at > kHungAfter) {
    log::warn(kTarget, "Resposta grande não buscada pela página em " +
                           std::to_string(std::chrono::duration_cast<std::chrono::minutes>(kHungAfter).count()) +
                           " min; descartada");
    kept_.pop_front();
  }
  // A reply that arrives after its page has gone is never fetched.
  if (ended_.count(document) == 0) kept_.push_back({token, std::move(text), document, now});
  return token;
}

std::shared_ptr<const std::string> ReplyStore::take(std::string_view token, uint64_t document) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const Kept& k) { return k.token == token && k.document == document; });
  if (found == kept_.end()) return nullptr;
  auto text = std::move(found->text);
  kept_.erase(found);
  return text;
}

void ReplyStore::document_ended(uint64_t document) {
  std::lock_guard lock(mutex_);
  ended_.insert(document);
  std::erase_if(kept_, [&](const Kept& k) { return k.document == document; });
}

size_t ReplyStore::size() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

// ---------------------------------------------------------------- messages

Bridge::Bridge(AccessTable access, std::function<bool(App&, Invocation)> dispatch)
    : access_(std::move(access)), dispatch_(std::move(dispatch)) {}

void Bridge::document_ended(Page& page) {
  replies_.document_ended(page.document_);
  previews_.document_ended(page.document_);
  page.document_ = new_document();
  page.listeners_.clear();
}

void Bridge::handle(App& app, Page& page, std::string_view uri, std::optional<std::string> text, Send send) {
  json::Value message;
  std::optional<std::string> malformed;
  if (!text) {
    malformed = "the message is not a text";
  } else if (text_nesting(*text) > json::kMaxNesting + 1) {
    // The arguments sit one level inside the message.
    log::warn(kTarget, "Mensagem recusada na janela " + page.label() + ": aninhada além do limite");
    const std::string error = "argument nested deeper than " + std::to_string(json::kMaxNesting) + " levels";
    send("?", "[1," + json::dump_compact(json::Value(error)) + "]");
    return;
  } else {
    try {
      message = json::Value::parse(*text);
    } catch (const json::Value::parse_error& e) {
      malformed = parse_reason(e);
    }
  }
  std::string command = "?";
  if (message.is_object() && message.contains("cmd") && message["cmd"].is_string()) command = message["cmd"];
  if (trace_) trace_("call", command, page.label());
  if (malformed) {
    // Nothing of it can be trusted, so nothing runs; the reply tells the sender why.
    log::warn(kTarget, "Mensagem recusada na janela " + page.label() + ": JSON inválido (" + *malformed + ")");
    send(command, "[1," + json::dump_compact(json::Value("malformed command message: " + *malformed)) + "]");
    return;
  }
  // Only the bridge in the top-level frame knows the key. Anything else (a subframe's own message
  // handler) is answered nothing.
  const auto key = message.is_object() ? message.find("key") : message.end();
  if (!message.is_object() || key == message.end() || !key->is_string() || *key != page.key()) {
    log::warn(kTarget, "Mensagem recusada na janela " + page.label() + ": não veio do quadro principal da página");
    return;
  }
  auto responder = std::make_shared<PageResponder>(replies_, previews_, page.document(), command, std::move(send));

  // Commands come only from our own page in the window's top-level document.
  if (!is_our_page(uri)) {
    log::warn(kTarget, "Comando recusado de origem externa: " + command);
    responder->reject("command " + command + " refused: the page is not part of the application");
    return;
  }
  if (command == "?") {
    responder->reject("malformed command message");
    return;
  }
  // Moved, not copied: the copy recurses once per level of nesting. The depth was bounded on the
  // text, before parsing, so a library of a hundred megabytes is not walked once more here.
  json::Value args = json::Value::object();
  if (auto given = message.find("args"); given != message.end() && !given->is_null()) args = std::move(*given);

  if (command.starts_with("plugin:")) {
    builtin_command(app, page, command, args, responder);
    return;
  }
  // The pictures the page holds by address go to the command as the data it was handed.
  if (!previews_.restore(args)) {
    // Written on, the address would stand where the picture was: nothing runs.
    log::warn(kTarget, "Comando " + command + " recusado na janela " + page.label() + ": imagem não disponível");
    responder->reject(kPictureGone);
    return;
  }
  bool recognised = false;
  try {
    recognised = dispatch_ && dispatch_(app, Invocation{command, std::move(args), page.label(), responder});
  } catch (const std::exception& e) {
    log::error(kTarget, "Comando " + command + " falhou: " + e.what());
    responder->reject(e.what());
    return;
  }
  if (!recognised) responder->reject("command " + command + " not found");
}

void Bridge::builtin_command(App& app, Page& page, const std::string& command, const json::Value& args,
                             const std::shared_ptr<Responder>& responder) {
  if (!contains(access_.allowed_commands, command) || !contains(access_.window_labels, page.label())) {
    responder->reject(command + " not allowed on window \"" + page.label() + "\" by the access table");
    return;
  }
  if (command == kReadClipboardText) {
    app.read_clipboard_text([responder](Result<std::optional<std::string>> text) {
      if (!text)
        responder->reject(text.error());
      else if (*text)
        responder->resolve(**text);
      else
        responder->resolve(nullptr);
    });
    return;
  }
  const json::Value name = args.is_object() && args.contains("event") ? args["event"] : json::Value();
  if (!name.is_string() || !valid_event_name(name.get<std::string>())) {
    responder->reject("invalid event name");
    return;
  }
  const std::string event = name.get<std::string>();
  if (command == "plugin:event|listen") {
    const json::Value id = args.contains("handler") ? args["handler"] : json::Value();
    if (!id.is_number_unsigned()) {
      responder->reject("invalid listener id");
      return;
    }
    page.listeners_[event].insert(id.get<uint64_t>());
    responder->resolve(id);
  } else if (command == "plugin:event|unlisten") {
    const json::Value id = args.contains("eventId") ? args["eventId"] : json::Value();
    if (!id.is_number_unsigned()) {
      responder->reject("invalid listener id");
      return;
    }
    if (auto it = page.listeners_.find(event); it != page.listeners_.end()) {
      it->second.erase(id.get<uint64_t>());
      if (it->second.empty()) page.listeners_.erase(it);
    }
    responder->resolve(nullptr);
  } else {
    responder->reject("command " + command + " not found");
  }
}

// ---------------------------------------------------------------- events

std::vector<std::string> Bridge::event_scripts(std::span<const Page* const> pages, const std::string& event,
                                               const std::shared_ptr<const std::string>& payload) {
  // Pictures go as addresses, as in replies: the same text for every page. A payload still of
  // megabytes (a library of long texts after a save) is fetched by each page, as a reply of that
  // size is; the others become the script in place.
  std::vector<uint64_t> documents;
  for (const Page* page : pages) documents.push_back(page->document());
  std::shared_ptr<const std::string> text = payload;
  if (auto offloaded = previews_.offload(*payload, documents, previews::kind_of_event(event))) {
    text = std::make_shared<const std::string>(std::move(*offloaded));
  }
  const std::string start =
      "window.__NORVIX_IPC_DELIVER__&&window.__NORVIX_IPC_DELIVER__(" + json::dump_compact(json::Value(event)) + ",";
  std::vector<std::string> scripts;
  for (const Page* page : pages) {
    if (text->size() >= kInlineReplyMax) {
      scripts.push_back(start + "undefined," + json::dump_compact(json::Value(replies_.keep(text, page->document()))) +
                        ")");
    } else {
      scripts.push_back(start + *text + ")");
    }
  }
  return scripts;
}

std::vector<Delivery> Bridge::deliver(std::span<const Page* const> pages, std::string_view label,
                                      const std::string& event, const std::shared_ptr<const std::string>& payload) {
  // Hidden windows too: each page keeps its own copy of the stores in step.
  std::vector<const Page*> receiving;
  for (const Page* page : pages) {
    if ((label.empty() || page->label() == label) && page->listens_to(event)) receiving.push_back(page);
  }
  std::vector<Delivery> out;
  if (receiving.empty()) return out;
  auto scripts = event_scripts(receiving, event, payload);
  for (size_t i = 0; i < receiving.size(); ++i) out.push_back({receiving[i], std::move(scripts[i]), event, payload});
  return out;
}

void Bridge::hold(std::string label, std::string event, std::shared_ptr<const std::string> payload) {
  std::erase_if(held_, [&](const Held& h) { return h.label == label && h.event == event; });
  held_.push_back({std::move(label), std::move(event), std::move(payload)});
}

std::vector<Delivery> Bridge::release(const Page& page) {
  std::vector<Delivery> out;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->label != page.label() || !page.listens_to(it->event)) {
      ++it;
      continue;
    }
    out.push_back({&page, event_script(page, it->event, it->payload), std::move(it->event), std::move(it->payload)});
    it = held_.erase(it);
  }
  return out;
}

}  // namespace norvix::shell::bridge
