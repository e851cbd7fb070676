/*
 * Runs submitted closures on detached threads that the first submit starts. The queue, the flags
 * and the mutex sit in a State that each thread co-owns through a shared_ptr, so a thread may
 * outlive the Workers object. The destructor raises `stopping` and wakes the threads without
 * waiting for them; tasks still queued are then dropped, because loop tests the flag before it
 * takes work.
 */
#include "shell/gtk/internal.hpp"
#include "support/log.hpp"

namespace norvix::shell::gtk {

Workers::~Workers() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->ready.notify_all();
}

void Workers::submit(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->started) {
      state_->started = true;
      const unsigned n = std::max(1u, std::thread::hardware_concurrency());
      // Tasks are never joined; a worker still busy at exit ends with the process.
      for (unsigned i = 0; i < n; ++i) std::thread(loop, state_).detach();
    }
    state_->queue.push_back(std::move(task));
  }
  state_->ready.notify_one();
}

void Workers::loop(std::shared_ptr<State> state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->mutex);
      state->ready.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
      if (state->stopping) return;
      task = std::move(state->queue.front());
      state->queue.pop_front();
    }
    // The lock is already released here, so a running task can submit others.
    try {
      task();
    } catch (const std::exception& e) {
      log::error("app_lib::shell", std::string("tarefa em segundo plano falhou: ") + e.what());
    }
  }
}

}  // namespace norvix::shell::gtk
