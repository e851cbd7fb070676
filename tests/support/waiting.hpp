#pragma once
// Waiting in tests on conditions rather than on the clock: `until` for something that is to come,
// `stays` for something that must not change. Both answer a bool, so that the caller's
// ASSERT/EXPECT names what was awaited.
#include <algorithm>
#include <chrono>
#include <thread>

namespace norvix::testing {

using std::chrono::milliseconds;

// Reads `probe` every `every` until it answers true; false once `limit` has passed. The last reading
// is taken after the limit, so a slow machine that is late waking up still gets its answer.
template <class Probe>
bool until(Probe&& probe, milliseconds limit = milliseconds(5000), milliseconds every = milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const bool last = std::chrono::steady_clock::now() >= end;
    if (probe()) return true;
    if (last) return false;
    std::this_thread::sleep_for(every);
  }
}

// Reads `probe` every `every` throughout `window`; false at the first reading that is not true,
// true if it held from the start to the end of the window.
template <class Probe>
bool stays(Probe&& probe, milliseconds window, milliseconds every = milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + window;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const bool last = now >= end;
    if (!probe()) return false;
    if (last) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(every, end - now));
  }
}

}  // namespace norvix::testing
