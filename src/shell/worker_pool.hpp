#pragma once
// The asynchronous runtime's workers: one per logical processor and never fewer than ten, started
// on first use. Tasks are
// never joined; their results travel through their own replies. Both shell backends use it.
#include <cstddef>
#include <functional>

namespace norvix::shell {

// Runs a task on the calling thread; an exception it lets escape is logged, so the thread that
// runs tasks goes on with the next.
void run_task(const std::function<void()>& task);

class WorkerPool {
 public:
  // The process's one pool. It is never destroyed, so a task still running when the
  // program ends cannot touch a pool that has gone away.
  static WorkerPool& shared();

  // Queues a task; the first call starts the workers. An exception a task lets escape is
  // logged and the worker goes on.
  void spawn(std::function<void()> task);

  // Workers started so far: 0 before the first task, then one per logical processor (at least ten).
  size_t worker_count() const;

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

 private:
  WorkerPool() = default;
  struct Impl;
  Impl* impl();
  Impl* impl_ = nullptr;
};

}  // namespace norvix::shell
