// norvix-dock-commands: runs the real start-up path and the real command dispatcher over the
// headless shell, answering one JSON request per line of standard input. A test tool, not part
// of the product.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "lib/run.hpp"
#include "lib/windows.hpp"
#include "shell/assets.hpp"
#include "shell/headless/headless.hpp"
#include "support/files.hpp"
#include "support/log.hpp"
#include "support/settings.hpp"

namespace {

using norvix::json::Value;
namespace headless = norvix::shell::headless;

// Filled by main before norvix::run and only read from then on. Without `setup` the requests are
// served with no start-up handler run first.
struct Options {
  headless::Desktop desktop = headless::Desktop::defaults();
  bool setup = true;
  bool pages = false;  // the windows' pages speak through the real bridge
};

// Each answer is one compact line, flushed at once. A program driving the tool through a pipe
// waits for the answer before it sends more, so a line left in the stdout buffer would stall both
// sides.
void out(const Value& line) {
  const std::string text = norvix::json::dump_compact(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The prefix tells a fault in the request from a command's own rejection, since both are sent
// under the `error` key.
Value runner_error(const std::string& message) {
  return Value{{"error", "runner: " + message}};
}

// Holds the first reply to one call until serve has printed the events. The mutex lets the reply
// come from another thread than the one that reads it. A second reply goes to stderr and is
// dropped, so standard output still carries one answer per call.
class RecordingResponder final : public norvix::shell::Responder {
 public:
  void resolve(const Value& value) override { record(Value{{"reply", value}}); }
  void reject(const std::string& message) override { record(Value{{"error", message}}); }

  // Returns a copy made under the lock. Empty means that no reply has come so far, which is final
  // only once the app is idle.
  std::optional<Value> answer() {
    std::lock_guard lock(mutex_);
    return answer_;
  }

 private:
  void record(Value line) {
    std::lock_guard lock(mutex_);
    if (answer_) {
      std::fprintf(stderr, "runner: a second reply to one call: %s\n", norvix::json::dump_compact(line).c_str());
      return;
    }
    answer_ = std::move(line);
  }
  std::mutex mutex_;
  std::optional<Value> answer_;
};

// A missing key and a value of another type both give nullopt. A caller that must tell them apart
// tests `contains` first, as serve does for `window`.
std::optional<std::string> string_member(const Value& request, const char* key) {
  auto it = request.find(key);
  if (it == request.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Called before the answer is written, so whoever reads the output can take the answer as the end
// of the request, with at most an `exit` line after it.
void print_events(headless::HeadlessApp& app) {
  for (auto& e : app.take_events()) {
    Value line{{"event", e.event}, {"window", e.window}, {"payload", e.payload}};
    if (!e.script.empty()) line["script"] = e.script;
    out(line);
  }
}

// A page's side of the bridge: its script, a message it posts, a kept text it fetches.
void serve_page(headless::HeadlessApp& app, const std::string& label, const Value& request) {
  // The first key that matches decides: a request with both `script` and `message` gets the
  // script, and its message is never posted.
  if (request.contains("script")) {
    out(Value{{"script", app.page_script(label)}});
  } else if (auto message = request.find("message"); message != request.end()) {
    // A message that is not a string is handed on as nullopt instead of being refused here, so the
    // app decides what becomes of it. No reply from the app is printed as a null `reply`.
    auto reply = app.post_message(
        label, message->is_string() ? std::optional<std::string>(message->get<std::string>()) : std::nullopt);
    print_events(app);
    out(Value{{"reply", reply ? Value(*reply) : Value()}});
  } else if (auto token = string_member(request, "fetch")) {
    auto text = app.fetch_reply(label, *token);
    out(text ? Value{{"text", Value(*text)}} : runner_error("no such reply"));
  } else if (request.contains("reload")) {
    app.reload_page(label);
    out(Value{{"done", true}});
  } else {
    out(runner_error("unknown page request"));
  }
}

// A page as the shell completes it: `html` with its nonce placeholders filled from `nonces` in
// turn, and the description's policy completed with them and the script `digests` given.
void complete_page(norvix::shell::AppDescription description, const Value& request) {
  // The const operator[] of the JSON library requires the key to exist. serve has tested for this
  // one, and the `contains` calls below guard the others in the same way.
  const Value& given = request["complete_page"];
  if (!given.is_object() || !given.contains("html") || !given["html"].is_string() || !given.contains("nonces") ||
      !given["nonces"].is_array()) {
    out(runner_error("`complete_page` needs `html` and `nonces`"));
    return;
  }
  std::string html = given["html"];
  // The description was passed by value, so emptying its digests affects this request alone. A
  // request without `digests` completes the page with none.
  description.script_digests.clear();
  if (given.contains("digests") && given["digests"].is_array()) {
    for (const auto& d : given["digests"]) description.script_digests.push_back(d.get<std::string>());
  }
  std::vector<uint64_t> nonces;
  // Nonces come as decimal strings. std::stoull throws on text without a leading number or above
  // 64 bits, and neither this function nor serve catches that.
  for (const auto& n : given["nonces"]) nonces.push_back(std::stoull(n.get<std::string>()));
  size_t next = 0;
  // The lambda hands out the nonces in order and then answers 0: given "5" and "9", a third
  // placeholder would get 0. `html` is completed in place, which is why it is printed after the
  // call.
  const std::string csp = norvix::shell::assets::complete_page(
      description, html, [&]() -> uint64_t { return next < nonces.size() ? nonces[next++] : 0; });
  out(Value{{"html", html}, {"csp", csp}});
}

// Answers one request; the exit status when the program ended.
std::optional<int> serve(headless::HeadlessApp& app, const norvix::shell::Handlers& handlers,
                         const norvix::shell::AppDescription& description, Value& request) {
  // The keys are tried from top to bottom and the first match wins, so a request with both `page`
  // and `call` is a page request. Returning nullopt means that the loop in serve_stdin reads the
  // next line.
  if (request.contains("complete_page")) {
    complete_page(description, request);
  } else if (request.contains("page")) {
    const auto label = string_member(request, "page");
    if (!label) {
      out(runner_error("`page` must be a string"));
      return std::nullopt;
    }
    serve_page(app, *label, request);
  } else if (request.contains("call")) {
    const auto name = string_member(request, "call");
    if (!name) {
      out(runner_error("`call` must be a string"));
      return std::nullopt;
    }
    // Moved, not copied: the copy recurses once per level of nesting.
    auto given = request.find("args");
    // A call without `args` is dispatched with an empty object. The move guts the member inside
    // `request`, so nothing below may read `args` from there again.
    Value args = given == request.end() ? Value::object() : std::move(*given);
    // Runs before a handler sees the value. The error goes out without the runner prefix, in the
    // same shape as a rejection by the command.
    if (auto nesting = norvix::json::check_nesting(args); !nesting) {
      out(Value{{"error", nesting.error()}});
      return std::nullopt;
    }
    // The default applies only when the key is absent; a `window` of another type is refused.
    std::string window = "main";
    if (request.contains("window")) {
      const auto w = string_member(request, "window");
      if (!w) {
        out(runner_error("`window` must be a string"));
        return std::nullopt;
      }
      window = *w;
    }
    // Shared with the invocation so that a command may answer after dispatch has returned.
    // wait_idle must come before the events and the answer are read, or a late reply would be
    // reported as missing.
    auto responder = std::make_shared<RecordingResponder>();
    const bool handled = handlers.dispatch(app, norvix::shell::Invocation{*name, std::move(args), window, responder});
    app.wait_idle();
    print_events(app);
    if (!handled) {
      if (responder->answer()) std::fprintf(stderr, "runner: an unhandled command replied\n");
      out(Value{{"unhandled", *name}});
    } else if (auto answer = responder->answer()) {
      out(*answer);
    } else {
      out(runner_error("the command sent no reply"));
    }
  } else if (request.contains("tray")) {
    const auto id = string_member(request, "tray");
    if (!id) {
      out(runner_error("`tray` must be a string"));
      return std::nullopt;
    }
    const bool chosen = app.choose_tray_item(*id);
    app.wait_idle();
    print_events(app);
    if (!chosen) {
      out(runner_error("there is no status-bar icon"));
      return std::nullopt;
    }
    // When the choice ended the app, the `exit` line written below takes the place of `done`.
    if (!app.exit_code()) out(Value{{"done", true}});
  } else if (request.contains("close") || request.contains("minimize")) {
    const bool close = request.contains("close");
    const auto label = string_member(request, close ? "close" : "minimize");
    if (!label) {
      out(runner_error("the window label must be a string"));
      return std::nullopt;
    }
    // The answer is `done` whatever these calls return; a test sees their effect in the events or
    // through a `state` request.
    if (close)
      (void)app.request_close(*label);
    else
      (void)app.minimize(*label);
    app.wait_idle();
    print_events(app);
    out(Value{{"done", true}});
  } else if (request.contains("state")) {
    out(Value{{"ignore_cursor_state", norvix::IGNORE_CURSOR_STATE.load()}, {"windows", app.windows_state()}});
  } else if (request.contains("desktop")) {
    // The nesting check comes before the patch reads the value. Both steps share one status, so
    // either failure is answered by the same branch.
    auto s = norvix::json::check_nesting(request);
    if (s) s = app.patch_desktop(request["desktop"]);
    if (!s) {
      out(runner_error(s.error()));
      return std::nullopt;
    }
    out(Value{{"done", true}});
  } else {
    out(runner_error("unknown request"));
  }
  // Looked at after the answer is out, because the request itself may have ended the app. `exit`
  // is then the last line, and the returned code stops the reading of input.
  if (auto code = app.exit_code()) {
    out(Value{{"exit", *code}});
    return code;
  }
  return std::nullopt;
}

// The window event handler is set before the first windows are created, and page serving before
// the start-up handler runs, so each step finds the earlier ones in place. The result is the exit
// status: 101 when start-up fails, the app's own code once it has ended, or 0 at the end of input.
norvix::Result<int> serve_stdin(const Options& options, const norvix::shell::AppDescription& description,
                                const norvix::shell::Handlers& handlers) {
  headless::HeadlessApp app(options.desktop);
  app.set_window_event_handler(handlers.on_window_event);
  for (const auto& window : description.windows) app.create_initial_window(window);
  if (options.pages) app.serve_pages(description.access, handlers.dispatch);
  if (options.setup) {
    if (auto s = handlers.setup(app); !s) {
      std::fprintf(stderr, "norvix-dock-commands: the start-up step failed: %s\n", s.error().c_str());
      return 101;
    }
    app.wait_idle();
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    // The last argument turns parse exceptions off: malformed text, an empty line included, gives
    // a discarded value. One bad line thus costs one error answer and the loop goes on.
    Value request = Value::parse(line, nullptr, false);
    if (request.is_discarded()) {
      out(runner_error("not a JSON line"));
      continue;
    }
    if (!request.is_object()) {
      out(runner_error("expected a JSON object"));
      continue;
    }
    if (auto code = serve(app, handlers, description, request)) return *code;
  }
  app.wait_idle();
  return 0;
}

// Being noreturn, it lets main use a value directly after the test that would have ended here, as
// with `*text`.
[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr,
               "norvix-dock-commands: %s\n"
               "usage: norvix-dock-commands [--desktop FILE] [--no-setup] [--pages] [--set NAME=VALUE]...\n",
               problem.c_str());
  std::exit(2);
}

}  // namespace

// An exception that escapes ends the tool with the standard library's message, as it should.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  // Done before anything else can log, since standard output is reserved for the answer lines.
  norvix::log::set_console_to_stderr(true);
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-setup") {
      options.setup = false;
    } else if (arg == "--pages") {
      options.pages = true;
    } else if (arg == "--desktop" || arg == "--set") {
      if (i + 1 >= argc) usage(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--set") {
        // Splits at the first `=`, so the value may hold more of them: `a=b=c` sets `a` to `b=c`,
        // and `a=` sets it to an empty text.
        const auto eq = value.find('=');
        if (eq == std::string::npos ||
            !norvix::settings::override_for_tests(value.substr(0, eq), value.substr(eq + 1))) {
          usage("unknown setting in --set " + value);
        }
      } else {
        auto text = norvix::files::read_all(value);
        if (!text) usage("cannot read " + value + ": " + text.error());
        const Value desktop = Value::parse(*text, nullptr, false);
        if (desktop.is_discarded()) usage(value + " is not JSON");
        // Applied on top of what `options.desktop` already holds, so several --desktop files take
        // effect in the order given.
        if (auto s = headless::apply_desktop_json(options.desktop, desktop); !s) usage(s.error());
      }
    } else {
      usage("unknown option " + arg);
    }
  }
  norvix::run([&options](const norvix::shell::AppDescription& description, const norvix::shell::Handlers& handlers) {
    return serve_stdin(options, description, handlers);
  });
}
