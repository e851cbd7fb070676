// The metrics sampler: its arithmetic, the /proc reader over fixture folders, and the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "support/harness.hpp"
#include "system/metrics.hpp"

namespace norvix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

constexpr uint64_t MiB = 1ULL << 20;
constexpr uint64_t GiB = 1ULL << 30;

// Byte counts going in, whole MiB coming out. The percentage is kept as text so that its printed
// form is checked too.
struct MemCase {
  const char* label;
  uint64_t total_bytes;
  uint64_t used_bytes;
  uint64_t used_mb;
  uint64_t total_mb;
  const char* json_percentage;
};

// Bytes are cut to whole MiB first and the percentage is taken from those. Just under 3 MiB total
// and just under 2 MiB used become 2 and 1, hence 50.0 rather than about 66.7. A total below 1 MiB
// becomes 0 and must give 0.0 instead of a division by zero.
TEST(DesktopMetrics, MemoryArithmetic) {
  const std::vector<MemCase> cases = {
      {"16 GiB, 8396 MiB and a part", 16 * GiB, 8396 * MiB + 123456, 8396, 16384, "51.245117"},
      {"3 GiB plus one byte of 8 GiB", 8 * GiB, 3 * GiB + 1, 3072, 8192, "37.5"},
      {"both rounded down before dividing", 3 * MiB - 1, 2 * MiB - 1, 1, 2, "50.0"},
      {"total under 1 MiB", MiB - 1, 1000, 0, 0, "0.0"},
      {"zero total", 0, 0, 0, 0, "0.0"},
      {"all used", 4 * GiB, 4 * GiB, 4096, 4096, "100.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto m = MetricsService::compute(12.5f, c.total_bytes, c.used_bytes);
    EXPECT_EQ(m.memory_used_mb, c.used_mb);
    EXPECT_EQ(m.memory_total_mb, c.total_mb);
    EXPECT_EQ(json::to_compact(m), std::string(R"({"cpu_usage":12.5,"memory_used_mb":)") + std::to_string(c.used_mb) +
                                       ",\"memory_total_mb\":" + std::to_string(c.total_mb) +
                                       ",\"memory_percentage\":" + c.json_percentage + "}");
  }
  // JSON has no NaN, so a NaN processor figure is turned into 0.
  EXPECT_EQ(MetricsService::compute(NAN, 0, 0).cpu_usage, 0.0f);
}

// Each CpuTimes here is written as busy, then total.
struct UsageCase {
  const char* label;
  CpuTimes before;
  CpuTimes after;
  float expected;
};

// Usage is the growth in busy time over the growth in total: from {100, 1000} to {150, 1200} is 50
// of 200, or 25 percent. No growth, or either counter going back, gives 0, and busy time growing
// by 500 against a total of 100 is held at 100.
TEST(DesktopMetrics, CpuUsageBetweenSnapshots) {
  const std::vector<UsageCase> cases = {
      {"quarter busy", {100, 1000}, {150, 1200}, 25.0f},
      {"fully busy", {0, 0}, {400, 400}, 100.0f},
      {"idle", {10, 100}, {10, 300}, 0.0f},
      {"identical snapshots", {500, 1000}, {500, 1000}, 0.0f},
      {"zero total", {0, 0}, {0, 0}, 0.0f},
      {"counters went back", {500, 1000}, {400, 900}, 0.0f},
      {"busy went back", {500, 1000}, {400, 1100}, 0.0f},
      {"busy beyond total is clamped", {0, 1000}, {500, 1100}, 100.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const float u = ProcSystemInfoReader::usage_between(c.before, c.after);
    EXPECT_FALSE(std::isnan(u));
    EXPECT_FLOAT_EQ(u, c.expected);
  }
}

TEST(DesktopMetrics, ParsesProcFixture) {
  const fs::path dir = fs::path(NORVIX_SOURCE_DIR) / "tests" / "fixtures" / "proc" / "sample";
  const auto cpu = ProcSystemInfoReader::parse_stat(testing::read_file(dir / "stat"));
  ASSERT_TRUE(cpu);
  EXPECT_EQ(cpu->total, 936315u);  // user..steal; guest time is inside user
  // Busy time leaves out both idle time and time spent waiting for I/O.
  EXPECT_EQ(cpu->busy, 936315u - 744976u - 1049u);
  const auto mem = ProcSystemInfoReader::parse_meminfo(testing::read_file(dir / "meminfo"));
  ASSERT_TRUE(mem);
  EXPECT_EQ(mem->first, 16 * GiB);
  // The pair holds total and used bytes. Used is total minus available: 8597504 kB, which is the
  // 8396 MiB seen in the JSON below.
  EXPECT_EQ(mem->second, (16777216ULL - 8179712ULL) * 1024);

  // Creation takes a first reading and get_metrics a second from the same unchanged files, so
  // processor usage is 0.0.
  auto service = MetricsService::create_with_source(dir);
  const auto m = service->get_metrics();
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(json::to_compact(*m),
            R"({"cpu_usage":0.0,"memory_used_mb":8396,"memory_total_mb":16384,"memory_percentage":51.245117})");
}

TEST(DesktopMetrics, ProcTextVariants) {
  // Four-field processor line of old kernels; per-processor lines alone do not count.
  EXPECT_EQ(ProcSystemInfoReader::parse_stat("cpu 1 2 3 4\n")->total, 10u);
  // The fourth field is idle time, leaving 1 + 2 + 3.
  EXPECT_EQ(ProcSystemInfoReader::parse_stat("cpu 1 2 3 4\n")->busy, 6u);
  EXPECT_FALSE(ProcSystemInfoReader::parse_stat("cpu0 1 2 3 4\n"));
  EXPECT_FALSE(ProcSystemInfoReader::parse_stat("cpu 1 2 x 4\n"));
  EXPECT_FALSE(ProcSystemInfoReader::parse_stat(""));
  // Without MemAvailable: free plus buffers and page cache count as available.
  const auto old = ProcSystemInfoReader::parse_meminfo(
      "MemTotal: 1024 kB\nMemFree: 100 kB\nBuffers: 24 kB\n"
      "Cached: 100 kB\n");
  ASSERT_TRUE(old);
  // 1024 - (100 + 24 + 100) = 800 kB used.
  EXPECT_EQ(old->second, 800u * 1024);
  EXPECT_FALSE(ProcSystemInfoReader::parse_meminfo("MemFree: 100 kB\n"));
  // More available than total never wraps around.
  EXPECT_EQ(ProcSystemInfoReader::parse_meminfo("MemTotal: 10 kB\nMemAvailable: 20 kB\n")->second, 0u);
}

// Only user and idle are non-zero in the first line, so busy equals user and total equals user
// plus idle. The fixed cpu0 line is there to be ignored.
std::string stat_line(uint64_t user, uint64_t idle) {
  return "cpu  " + std::to_string(user) + " 0 0 " + std::to_string(idle) + " 0 0 0 0 0 0\ncpu0 1 0 0 1 0 0 0 0 0 0\n";
}

TEST(DesktopMetrics, UsageIsMeasuredBetweenRefreshes) {
  TempDir proc;
  write_file(proc / "meminfo", "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\n");
  // Both files must exist before the service is created, because creation already reads them.
  write_file(proc / "stat", stat_line(1000, 9000));
  auto service = MetricsService::create_with_source(proc.path());

  // The first request measures from the creation reading.
  write_file(proc / "stat", stat_line(1300, 9100));
  // Busy grew by 300 and the total from 10000 to 10400, so 300 / 400 gives 75 percent.
  auto m = service->get_metrics();
  ASSERT_TRUE(m.ok());
  EXPECT_FLOAT_EQ(m->cpu_usage, 75.0f);
  EXPECT_EQ(m->memory_total_mb, 8192u);
  EXPECT_EQ(m->memory_used_mb, 4096u);

  // Nothing changed since: 0, not NaN.
  m = service->get_metrics();
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->cpu_usage, 0.0f);

  // Files that vanish leave the last figures in place.
  fs::remove(proc / "meminfo");
  fs::remove(proc / "stat");
  m = service->get_metrics();
  ASSERT_TRUE(m.ok());
  // The memory total shows that old figures are kept; processor usage was already 0 after the
  // previous request.
  EXPECT_EQ(m->memory_total_mb, 8192u);
  EXPECT_EQ(m->cpu_usage, 0.0f);
}

// Files missing from the start give zeros and a successful result, not an error.
TEST(DesktopMetrics, EmptySourceGivesZeros) {
  TempDir proc;
  auto service = MetricsService::create_with_source(proc.path());
  const auto m = service->get_metrics();
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(json::to_compact(*m),
            R"({"cpu_usage":0.0,"memory_used_mb":0,"memory_total_mb":0,"memory_percentage":0.0})");
}

// Live figures change from run to run, so only their bounds can be checked.
TEST(DesktopMetrics, RealProcIsReadable) {
  auto service = MetricsService::create();
  const auto m = service->get_metrics();
  ASSERT_TRUE(m.ok());
  EXPECT_GT(m->memory_total_mb, 0u);
  EXPECT_LE(m->memory_used_mb, m->memory_total_mb);
  EXPECT_GE(m->cpu_usage, 0.0f);
  EXPECT_LE(m->cpu_usage, 100.0f);
}

// A reader that can break off in the middle of a refresh, and notices overlapping use.
class ScriptedReader : public SystemInfoReader {
 public:
  // The service takes ownership of the reader, so the test watches it through these pointers. The
  // reader does not own what they point to, and both must outlive it.
  ScriptedReader(std::atomic<int>* refreshes, std::atomic<bool>* overlap, bool throw_on_second)
      : refreshes_(refreshes), overlap_(overlap), throw_on_second_(throw_on_second) {}
  void refresh_memory() override {
    // exchange returns the old value, so true means another thread is still inside. The reader
    // takes no lock itself; keeping calls apart is left to the service.
    if (inside_.exchange(true)) *overlap_ = true;
    // Gives other threads a chance to run while the flag is set, making an overlap easier to
    // catch.
    std::this_thread::yield();
    const int n = ++*refreshes_;
    // Cleared before the throw, so that a refresh that broke off is not later mistaken for an
    // overlap.
    inside_ = false;
    // Refresh 1 happens at creation, so the second is the first get_metrics call.
    if (throw_on_second_ && n == 2) throw std::runtime_error("broke off");
  }
  void refresh_cpu_usage() override {}
  float global_cpu_usage() const override { return 5.0f; }
  // With 1 MiB used this makes memory exactly 50 percent, a value floats hold without rounding.
  uint64_t total_memory() const override { return 2 * MiB; }
  uint64_t used_memory() const override { return MiB; }

 private:
  std::atomic<int>* refreshes_;
  std::atomic<bool>* overlap_;
  std::atomic<bool> inside_{false};
  bool throw_on_second_;
};

// The exception must not reach the caller: it becomes an error result, and later calls repeat that
// error. The count stays at 2 because they fail before reaching the reader.
TEST(DesktopMetrics, PoisonedLockStaysPoisoned) {
  std::atomic<int> refreshes{0};
  std::atomic<bool> overlap{false};
  auto service = MetricsService::create_with_reader(std::make_unique<ScriptedReader>(&refreshes, &overlap, true));
  EXPECT_EQ(refreshes.load(), 1);  // the creation reading
  for (int i = 0; i < 3; ++i) {
    const auto m = service->get_metrics();
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error(), "poisoned lock: another task failed inside");
  }
  EXPECT_EQ(refreshes.load(), 2);  // the reader is not touched again
}

TEST(DesktopMetrics, ReadingsDoNotOverlap) {
  // Declared before the service and so destroyed after it, which keeps the reader's pointers
  // valid.
  std::atomic<int> refreshes{0};
  std::atomic<bool> overlap{false};
  auto service = MetricsService::create_with_reader(std::make_unique<ScriptedReader>(&refreshes, &overlap, false));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        const auto m = service->get_metrics();
        // ASSERT_TRUE returns from the lambda only, so a failure ends this thread's loop and
        // leaves the others running.
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m->memory_percentage, 50.0f);
      }
    });
  }
  // Threads must be joined before the results are read, and destroying one that is still joinable
  // would end the program.
  for (auto& t : threads) t.join();
  EXPECT_FALSE(overlap.load());
  // One reading at creation plus 4 threads times 200 requests.
  EXPECT_EQ(refreshes.load(), 801);
}

}  // namespace
}  // namespace norvix
