#pragma once
// The page's side of the bridge (the native side is bridge.cpp), injected by a backend at document
// start into the top frame of our own pages; it posts to the script message handler
// kMessageHandler, which the backend registers.
// It defines window.__NORVIX_IPC__ (invoke, listen, unlisten, metadata), whose presence tells the
// page that it runs inside the shell, and a hidden delivery function that the shell calls with
// each event. Replies come back as "[0, value]" or "[1, message]" so a failure rejects with the
// plain message string; a reply of megabytes as "[2, token]", its text fetched once from
// kReplyPath + token, as is an event's payload of megabytes. Each message carries the window's
// key, which only this script holds: the message handler is reachable from every frame, and the
// key tells the top-level page's messages from those of any other frame.
#include <string>

#include "shell/bridge.hpp"

namespace norvix::shell::bridge {

// The script message handler the bridge posts to.
inline constexpr const char* kMessageHandler = "norvix";

inline std::string bridge_script(const std::string& label_json, const std::string& key_json) {
  return R"JS((() => {
  if (window.top !== window || window.__NORVIX_IPC__) return;
  const label = )JS" +
         label_json + R"JS(;
  const key = )JS" +
         key_json +
         R"JS(;
  const port = window.webkit.messageHandlers[)JS" +
         json::dump_compact(json::Value(kMessageHandler)) + R"JS(];
  const post = port.postMessage.bind(port);
  const listeners = new Map();
  let nextId = 1;
  const invoke = (cmd, args) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(cmd), args: args === undefined || args === null ? {} : args, key });
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
    return post(message).then((raw) => {
      const reply = JSON.parse(raw);
      if (reply[0] === 2) return fetchReply(cmd, reply[1]);
      if (reply[0] === 0) return reply[1];
      throw reply[1];
    });
  };
  // A text of megabytes waits in the shell, fetched once by its token.
  const fetchText = (token) =>
    fetch(')JS" +
         std::string(kReplyPath) + R"JS(' + token).then((response) => response.text());
  const fetchReply = (cmd, token) =>
    fetchText(token)
      .then(
        (text) => JSON.parse(text),
        () => [1, 'command ' + cmd + ' lost its reply'],
      )
      .then((reply) => {
        if (reply[0] === 0) return reply[1];
        throw reply[1];
      });
  const listen = (event, handler) => {
    const id = nextId++;
    let forEvent = listeners.get(event);
    if (!forEvent) listeners.set(event, (forEvent = new Map()));
    forEvent.set(id, handler);
    return invoke('plugin:event|listen', { event, handler: id }).then(
      () => id,
      (e) => {
        forEvent.delete(id);
        throw e;
      },
    );
  };
  const unlisten = (event, id) => {
    const forEvent = listeners.get(event);
    if (forEvent) {
      forEvent.delete(id);
      if (forEvent.size === 0) listeners.delete(event);
    }
    return invoke('plugin:event|unlisten', { event, eventId: id }).then(() => undefined);
  };
  const dispatch = (event, payload) => {
    const forEvent = listeners.get(event);
    if (!forEvent) return;
    for (const handler of Array.from(forEvent.values())) {
      try {
        handler({ event, payload });
      } catch (e) {
        console.error(e);
      }
    }
  };
  // An event whose payload is fetched (given its token), and every event after it while that
  // fetch runs, are dispatched in the order the shell sent them.
  let queue = null;
  const deliver = (event, payload, token) => {
    if (token === undefined && !queue) return dispatch(event, payload);
    const ready = token === undefined ? () => payload : () => fetchText(token).then((text) => JSON.parse(text));
    const mine = (queue || Promise.resolve())
      .then(ready)
      .then((value) => dispatch(event, value))
      .catch((e) => console.error(e));
    queue = mine;
    mine.then(() => {
      if (queue === mine) queue = null;
    });
  };
  const metadata = Object.freeze({
    currentWindow: Object.freeze({ label }),
    currentWebview: Object.freeze({ label }),
  });
  Object.defineProperty(window, '__NORVIX_IPC_DELIVER__', { value: deliver });
  Object.defineProperty(window, '__NORVIX_IPC__', {
    value: Object.freeze({ invoke, listen, unlisten, metadata }),
    enumerable: true,
  });
})();
)JS";
}

}  // namespace norvix::shell::bridge
