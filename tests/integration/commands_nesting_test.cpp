// Deeply nested command arguments: refused with an error reply before anything recurses over them.
#include <gtest/gtest.h>

#include "commands_runner_client.hpp"

namespace norvix::testing {
namespace {

std::string nested_arrays(size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(CommandsNesting, ArgumentsNestedTooDeepAreRefusedAndTheRunnerGoesOn) {
  TempHome home;
  FakeBin bin;
  bin.add("osascript");
  CommandRunner runner;
  struct Case {
    size_t inner;  // levels below the argument object, which is one level itself
    bool answered;
  };
  // 50,000 levels is about 100 KB of text: far past any stack when copied recursively.
  const std::vector<Case> cases = {{511, true}, {512, false}, {50000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    const Answer a = runner.send_line(R"({"call":"load_config","args":{"x":)" + nested_arrays(c.inner) + "}}");
    EXPECT_TRUE(a.events.empty());
    if (c.answered)
      EXPECT_TRUE(a.last.contains("reply")) << a.last.dump();
    else
      EXPECT_EQ(a.last, (Json{{"error", "argument nested deeper than 512 levels"}}));
  }
  const Answer deep_desktop = runner.send_line(R"({"desktop":{"x":)" + nested_arrays(50000) + "}}");
  EXPECT_EQ(deep_desktop.last, (Json{{"error", "runner: argument nested deeper than 512 levels"}}));
  EXPECT_TRUE(runner.quiet_call("load_config").contains("reply"));
}

}  // namespace
}  // namespace norvix::testing
