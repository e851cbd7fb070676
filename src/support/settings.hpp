#pragma once
// Settings of the implementation: compiled in from the build's cache variables.
#include <string>
#include <string_view>

namespace norvix::settings {

struct Table {
  std::string update_base_url;          // UPDATE_BASE_URL: "https://...", ends in "/"
  std::string update_public_key;        // UPDATE_PUBLIC_KEY: Base64 Ed25519 key, empty = none
  std::string contributions_api_url;    // CONTRIBUTIONS_API_URL: no trailing "/"
  std::string default_github_username;  // DEFAULT_GITHUB_USERNAME
  std::string repository_page_url;      // REPOSITORY_PAGE_URL
};

const Table& get();

// The values compiled into this build, whatever was overridden.
const Table& built_in();

// For test tools only: replaces one setting by its upper-case name. False for an unknown name.
bool override_for_tests(std::string_view name, std::string value);

}  // namespace norvix::settings
