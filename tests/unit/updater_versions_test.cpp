// Version rules: the strict form every offered and signed version must have, and the lenient
// comparison against the running version.
#include <gtest/gtest.h>

#include "updater/updater.hpp"

namespace norvix {
namespace {

TEST(UpdaterVersions, StrictForm) {
  const struct {
    const char* text;
    bool strict;
  } cases[] = {
      {"0.4.0", true},       {"01.002.3", true}, {"000000001.0.0", true}, {"999999999.0.0", true},
      {"V1.0.0", false},     {"v1.0.0", false},  {"1.0", false},          {"1.0.0.0", false},
      {"1.0.0-beta", false}, {" 1.0.0", false},  {"1.0.0 ", false},       {"1234567890.0.0", false},
      {"1..0", false},       {"", false},        {"..", false},           {"+1.0.0", false},
      {"1.0.0\n", false},    {"１.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdaterService::is_strict_semver(c.text), c.strict) << "'" << c.text << "'";
  }
}

TEST(UpdaterVersions, NewerThanTheRunningVersion) {
  const struct {
    const char* candidate;
    bool newer;
  } cases[] = {
      {"0.4.1", true},
      {"0.10.0", true},
      {"1.0.0", true},
      {"0.4.0", false},
      {"00.04.00", false},
      {"0.3.99", false},
      {"V0.5", true},
      {"vV0.5.0", true},
      {"  v0.5.0\t", true},
      {"\u00a00.5.0", true},  // no-break space is trimmed
      {"0.4.0-rc1", false},
      {"0.4", false},
      {"0.4.0.9", false},
      {"x.5.0", true},   // x counts as 0: 0.5.0
      {"0.4.+1", true},  // a single leading plus is allowed
      {"0.4.++1", false},
      {"0.4.+", false},
      {"0.4. 1", false},          // white space inside a part counts as 0
      {"0.4294967296.0", false},  // above u32 counts as 0
      {"0.4294967295.0", true},
      {"0.5-0.0", true},  // only the part before the first "-"
      {"", false},
      {"-1.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdaterService::is_newer_version(UpdaterService::CURRENT_VERSION, c.candidate), c.newer)
        << "'" << c.candidate << "'";
  }
  // The current version is read by the same rules.
  EXPECT_TRUE(UpdaterService::is_newer_version("v0.4.0-rc", "0.4.1"));
  EXPECT_FALSE(UpdaterService::is_newer_version("1.0.0", "0.9.9"));
}

}  // namespace
}  // namespace norvix
