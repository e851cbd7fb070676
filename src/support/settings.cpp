/*
 * Keeps one process-wide table, copied from the build's macros on first use. Readers and overrides
 * share that copy, while built_in() holds a separate constant one that overrides cannot reach.
 */
#include "support/settings.hpp"

#include "norvix_build_settings.hpp"

namespace norvix::settings {

namespace {
Table& mutable_table() {
  static Table table = built_in();
  return table;
}
}  // namespace

const Table& built_in() {
  // Filled by position: the order must follow Table's fields, and since all are strings a swap
  // would still compile.
  static const Table table{NORVIX_UPDATE_BASE_URL, NORVIX_UPDATE_PUBLIC_KEY, NORVIX_CONTRIBUTIONS_API_URL,
                           NORVIX_DEFAULT_GITHUB_USERNAME, NORVIX_REPOSITORY_PAGE_URL};
  return table;
}

const Table& get() {
  return mutable_table();
}

// Names match exactly, case included; an unknown one changes nothing.
bool override_for_tests(std::string_view name, std::string value) {
  Table& t = mutable_table();
  if (name == "UPDATE_BASE_URL")
    t.update_base_url = std::move(value);
  else if (name == "UPDATE_PUBLIC_KEY")
    t.update_public_key = std::move(value);
  else if (name == "CONTRIBUTIONS_API_URL")
    t.contributions_api_url = std::move(value);
  else if (name == "DEFAULT_GITHUB_USERNAME")
    t.default_github_username = std::move(value);
  else if (name == "REPOSITORY_PAGE_URL")
    t.repository_page_url = std::move(value);
  else
    return false;
  return true;
}

}  // namespace norvix::settings
