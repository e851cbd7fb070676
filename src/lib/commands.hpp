#pragma once
#include <chrono>

#include "json/record.hpp"
#include "lib/state.hpp"
#include "shell/shell.hpp"

namespace norvix {

// Answers whether the command name is one of ours (exact, case-sensitive). A recognised
// invocation gets exactly one reply: before returning for a command that only touches memory,
// files or windows; later from a worker for one that waits for a child process or the library
// file (in its lane, see Runs in commands.cpp) and for an asynchronous one. An unrecognised one is
// dropped without a reply.
bool dispatch_command(shell::App& app, AppState& state, shell::Invocation invocation);

// How long the ways out of the program (the status-bar item quit, restart_and_update, SIGTERM)
// wait for the library's saves and the child programs still running, so that nothing hung keeps
// the process alive.
inline constexpr std::chrono::milliseconds kLibraryWritesAtExit{std::chrono::seconds(10)};

// What every way out of the program does before it ends: waits for the library's saves asked so
// far to be written, then ends the child programs the commands still wait for (a
// file chooser, a text recognition, a media or window script), all within kLibraryWritesAtExit.
void wind_up();

// Ends the program with `code` once wind_up() is done: the status-bar item quit and
// restart_and_update.
void leave(shell::App& app, int code);

// The argument errors, worded by the shell side of the boundary.
std::string missing_argument_message(std::string_view command, std::string_view key);
std::string invalid_argument_message(std::string_view command, std::string_view key, std::string_view reason);

// The command surface as the page sees it: {"commands": [{"name", "args", "reply"}...] in table
// order, "events": [{"name", "payload"}...] for the events the pages hear (lib/events.hpp),
// "records": {NAME: {"fields": [...]}}} for every record the arguments, replies and payloads name.
// Arguments are listed as fields: name, type, and whether the key may be left out.
json::Value command_contract();

// Whether `args` read as the command's arguments, or `reply` as its reply, by the readers the
// command itself uses; an unknown command fails too.
Status check_command_args(std::string_view command, const json::Value& args);
Status check_command_reply(std::string_view command, const json::Value& reply);
// Whether `payload` reads as the event's payload; an unknown event fails too.
Status check_event_payload(std::string_view event, const json::Value& payload);

}  // namespace norvix
