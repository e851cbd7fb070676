#pragma once
// The page bridge, whichever backend carries it: how a page's command message is read and
// checked (the window's key, our own origin, the nesting bound), which built-in commands a window
// may call, the events each page listens to, the replies too big to pass inline, which the
// page fetches once by token, and the pictures a page gets as addresses (shell/previews.hpp). A backend carries the
// texts (a script message and its reply, an event's script, a fetch on the private scheme) and leaves every rule to
// this.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/description.hpp"
#include "shell/previews.hpp"
#include "shell/shell.hpp"

namespace norvix::shell::bridge {

// Our own pages live at this origin; nothing else may call a command.
inline constexpr const char* kOrigin = "norvix://localhost";
// Replies and event payloads of this many bytes or more are fetched by the page from
// kReplyPath + token instead of passing as one script string.
inline constexpr size_t kInlineReplyMax = size_t{1} << 20;
inline constexpr const char* kReplyPath = "/.reply/";
// The built-in command that answers the clipboard's text (or null) to a page.
inline constexpr const char* kReadClipboardText = "plugin:clipboard-manager|read_text";

// The refusal of a command whose picture fields hold an address the shell no longer keeps.
inline constexpr const char* kPictureGone =
    "Uma imagem enviada por esta janela não está mais disponível no Norvix Dock; nada foi salvo. Tente de novo.";

bool is_our_page(std::string_view uri);

// Event names that a page may listen to: the characters our events and their kin use.
bool valid_event_name(std::string_view name);

// One window's top-level page as the bridge knows it: the key its injected script sends with
// every message, the document it shows now, and the events that document listens to. The key
// stays for the window's life; documents and listeners change with each load. UI thread only.
class Page {
 public:
  explicit Page(std::string label);
  const std::string& label() const { return label_; }
  const std::string& key() const { return key_; }
  uint64_t document() const { return document_; }
  bool listens_to(const std::string& event) const;
  // The script that gives the page its bridge, run before the page's own.
  std::string script() const;

 private:
  friend class Bridge;
  std::string label_;
  std::string key_;
  uint64_t document_;
  std::map<std::string, std::set<uint64_t>> listeners_;
};

// Texts kept for one fetch by the document they were made for. A page fetches at once, so a text
// waits only while its document lives: its end (a new load, a crash, the window's close) lets its
// texts go, and so does a wait far beyond any live page's (a hung one). Any thread.
class ReplyStore {
 public:
  static constexpr auto kHungAfter = std::chrono::minutes(10);

  // The token under which `document` fetches `text`.
  std::string keep(std::shared_ptr<const std::string> text, uint64_t document);
  // The text, once, and only to the document it was kept for; nullptr otherwise.
  std::shared_ptr<const std::string> take(std::string_view token, uint64_t document);
  void document_ended(uint64_t document);
  size_t size() const;

 private:
  struct Kept {
    std::string token;
    std::shared_ptr<const std::string> text;
    uint64_t document;
    std::chrono::steady_clock::time_point at;
  };
  mutable std::mutex mutex_;
  std::deque<Kept> kept_;     // oldest first
  std::set<uint64_t> ended_;  // documents that will never fetch
};

// One event's script for one page that listens to it, with the event and its payload as sent.
struct Delivery {
  const Page* page;
  std::string script;
  std::string event;
  std::shared_ptr<const std::string> payload;
};

// Called with each reply's text ("[0,value]", "[1,message]" or "[2,token]") exactly once, from
// any thread; `command` names the call it answers.
using Send = std::function<void(const std::string& command, std::string text)>;

// With NORVIX_IPC_TRACE (benchmarks): one line per call, with the command and the window.
using Trace = std::function<void(const char* what, const std::string& command, const std::string& label)>;

class Bridge {
 public:
  Bridge(AccessTable access, std::function<bool(App&, Invocation)> dispatch);

  void set_trace(Trace trace) { trace_ = std::move(trace); }

  // One message from the page of `page`, whose top-level document is at `uri`; `text` is the
  // message when it was a text. Replies through `send` once, now or later: a message that cannot be
  // read (not JSON, or nested far too deep) with the reason; one without the page's key came from
  // some other frame and gets no reply at all. UI thread.
  void handle(App& app, Page& page, std::string_view uri, std::optional<std::string> text, Send send);

  // The page's document was replaced, its process ended or its window closed: its listeners and
  // the texts kept for it go. UI thread.
  void document_ended(Page& page);

  // A kept text fetched by `document`; nullptr when there is none for it.
  std::shared_ptr<const std::string> fetch(std::string_view token, uint64_t document) {
    return replies_.take(token, document);
  }

  // A picture a page was handed the address of (previews::kPath + token).
  std::optional<previews::Picture> picture(std::string_view token) const { return previews_.picture(token); }

  // Which of `pages` receive an event (those that listen to it, of the window `label` or of any
  // when it is empty) and the script that hands it to each, in their order. Both backends deliver
  // through this.
  std::vector<Delivery> deliver(std::span<const Page* const> pages, std::string_view label, const std::string& event,
                                const std::shared_ptr<const std::string>& payload);

  // The scripts that hand an event to each of `pages`, in their order, a big payload kept for
  // each page to fetch. Pictures become addresses once for all of them, the pages' latest of the
  // event's kind.
  std::vector<std::string> event_scripts(std::span<const Page* const> pages, const std::string& event,
                                         const std::shared_ptr<const std::string>& payload);
  // An event for the window `label` that waits until its page listens (a window made just now
  // has no page yet); a later one of the same name for that window replaces it. UI thread.
  void hold(std::string label, std::string event, std::shared_ptr<const std::string> payload);
  // The scripts of the held events that `page` listens to now, in the order they were held;
  // those stop waiting. A backend runs them after a message, which may have been the page's
  // subscription, and after a hold. UI thread.
  std::vector<Delivery> release(const Page& page);

  std::string event_script(const Page& page, const std::string& event,
                           const std::shared_ptr<const std::string>& payload) {
    const Page* one = &page;
    return event_scripts(std::span<const Page* const>(&one, 1), event, payload).front();
  }

  ReplyStore& replies() { return replies_; }
  previews::Store& previews() { return previews_; }
  const previews::Store& previews() const { return previews_; }

 private:
  void builtin_command(App& app, Page& page, const std::string& command, const json::Value& args,
                       const std::shared_ptr<Responder>& responder);

  struct Held {
    std::string label;
    std::string event;
    std::shared_ptr<const std::string> payload;
  };

  AccessTable access_;
  std::function<bool(App&, Invocation)> dispatch_;
  std::vector<Held> held_;  // at most one per window and event name
  ReplyStore replies_;
  previews::Store previews_;
  Trace trace_;
};

}  // namespace norvix::shell::bridge
