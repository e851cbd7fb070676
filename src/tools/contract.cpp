// norvix-dock-contract: the command surface as the page sees it, from the command table itself.
// A build and test tool, not part of the product.
//
//   norvix-dock-contract            prints the contract (commands, arguments, replies, events,
//                                   records)
//   norvix-dock-contract --check    reads one {"command": NAME, "args": OBJECT},
//                                   {"command": NAME, "reply": VALUE} or
//                                   {"event": NAME, "payload": VALUE} per line of standard input
//                                   and answers {"ok": true} or {"error": TEXT} per line, by the
//                                   readers the command itself uses
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "lib/commands.hpp"

namespace {

using norvix::json::Value;

Value check(const std::string& line) {
  Value request;
  try {
    request = Value::parse(line);
  } catch (const std::exception& e) {
    return Value{{"error", std::string("not JSON: ") + e.what()}};
  }
  if (!request.is_object()) return Value{{"error", "a request is an object"}};
  norvix::Status status;
  if (request.contains("event") && request["event"].is_string()) {
    status = norvix::check_event_payload(request["event"].get<std::string>(),
                                         request.contains("payload") ? request["payload"] : Value());
  } else if (!request.contains("command") || !request["command"].is_string()) {
    return Value{{"error", "a request names its command or its event"}};
  } else if (request.contains("args")) {
    status = norvix::check_command_args(request["command"].get<std::string>(), request["args"]);
  } else if (request.contains("reply")) {
    status = norvix::check_command_reply(request["command"].get<std::string>(), request["reply"]);
  } else {
    return Value{{"error", "a request holds args or a reply"}};
  }
  if (!status) return Value{{"error", status.error()}};
  return Value{{"ok", true}};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode.empty()) {
    std::cout << norvix::json::dump_pretty(norvix::command_contract()) << "\n";
    return 0;
  }
  if (mode != "--check") {
    std::fprintf(stderr, "usage: norvix-dock-contract [--check]\n");
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::cout << norvix::json::dump_compact(check(line)) << "\n" << std::flush;
  }
  return 0;
}
