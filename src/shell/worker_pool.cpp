#include "shell/worker_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "support/log.hpp"

namespace norvix::shell {

namespace {
constexpr size_t kMinimumWorkers = 10;
}  // namespace

struct WorkerPool::Impl {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;
  size_t workers = 0;

  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !queue.empty(); });
        task = std::move(queue.front());
        queue.pop_front();
      }
      run_task(task);
    }
  }
};

void run_task(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    log::error("app_lib::runtime", std::string("Tarefa assíncrona falhou: ") + e.what());
  } catch (...) {
    log::error("app_lib::runtime", "Tarefa assíncrona falhou");
  }
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool* pool = new WorkerPool();  // never destroyed: workers may outlive main
  return *pool;
}

WorkerPool::Impl* WorkerPool::impl() {
  static std::once_flag once;
  std::call_once(once, [this] { impl_ = new Impl(); });
  return impl_;
}

void WorkerPool::spawn(std::function<void()> task) {
  Impl* p = impl();
  bool start = false;
  size_t count = 0;
  {
    std::lock_guard lock(p->mutex);
    p->queue.push_back(std::move(task));
    if (p->workers == 0) {
      // Most tasks wait on a child or a dialog rather than compute, and each of the command
      // lanes holds a worker for as long as its command takes (a file chooser: until it closes).
      // On a machine of one or two processors those alone would leave nothing for the rest.
      count = std::max<size_t>(std::thread::hardware_concurrency(), kMinimumWorkers);
      p->workers = count;
      start = true;
    }
  }
  if (start) {
    for (size_t i = 0; i < count; ++i) std::thread([p] { p->work(); }).detach();
  }
  p->ready.notify_one();
}

size_t WorkerPool::worker_count() const {
  auto* self = const_cast<WorkerPool*>(this);
  Impl* p = self->impl();
  std::lock_guard lock(p->mutex);
  return p->workers;
}

}  // namespace norvix::shell
