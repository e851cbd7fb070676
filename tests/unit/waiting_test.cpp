// The tests' own waiting helpers: they must stop reading at the first answer that decides.
#include "support/waiting.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

namespace norvix {
namespace {

using std::chrono::milliseconds;

TEST(Waiting, UntilAndStaysStopAtTheDecidingReading) {
  constexpr int kOn = std::numeric_limits<int>::max();
  // [first and last reading that answer true (1-based), until's answer and reads, stays's answer
  // and reads]; -1 reads: read again and again until the time was up.
  const std::vector<std::tuple<int, int, bool, int, bool, int>> cases = {
      {1, kOn, true, 1, true, -1},
      {3, kOn, true, 3, false, 1},
      {1, 2, true, 1, false, 3},
      {kOn, kOn, false, -1, false, 1},
  };
  for (const auto& [first, last, until_answer, until_reads, stays_answer, stays_reads] : cases) {
    int reads = 0;
    const auto probe = [&, first = first, last = last] {
      ++reads;
      return reads >= first && reads <= last;
    };
    const auto expect_reads = [&](int expected) {
      if (expected > 0)
        EXPECT_EQ(reads, expected) << first << ".." << last;
      else
        EXPECT_GT(reads, 1) << first << ".." << last;
    };
    EXPECT_EQ(testing::until(probe, milliseconds(30), milliseconds(1)), until_answer) << first << ".." << last;
    expect_reads(until_reads);
    reads = 0;
    EXPECT_EQ(testing::stays(probe, milliseconds(30), milliseconds(1)), stays_answer) << first << ".." << last;
    expect_reads(stays_reads);
  }
}

}  // namespace
}  // namespace norvix
