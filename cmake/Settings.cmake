# Settings of the implementation: one cache variable each, defaults from implementation-settings.json
# (the front end's build reads the same file), compiled into the core as one table.
file(READ ${CMAKE_CURRENT_LIST_DIR}/implementation-settings.json _norvix_settings_json)
foreach(_name UPDATE_BASE_URL UPDATE_PUBLIC_KEY CONTRIBUTIONS_API_URL DEFAULT_GITHUB_USERNAME REPOSITORY_PAGE_URL)
  string(JSON _default GET "${_norvix_settings_json}" ${_name})
  set(NORVIX_${_name} "${_default}" CACHE STRING "Setting of the implementation: ${_name}")
endforeach()

if(NOT NORVIX_UPDATE_BASE_URL MATCHES "^https://.*/$")
  message(FATAL_ERROR "NORVIX_UPDATE_BASE_URL must begin with https:// and end with /: '${NORVIX_UPDATE_BASE_URL}'")
endif()
if(NOT NORVIX_CONTRIBUTIONS_API_URL MATCHES "^https://[^ ]*[^/]$")
  message(FATAL_ERROR "NORVIX_CONTRIBUTIONS_API_URL must be an https:// address without a trailing /")
endif()
if(NOT NORVIX_UPDATE_PUBLIC_KEY STREQUAL "" AND NOT NORVIX_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$")
  message(FATAL_ERROR "NORVIX_UPDATE_PUBLIC_KEY must be empty or 44 characters of Base64 ending in '='")
endif()

set(NORVIX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/norvix_build_settings.hpp.in ${NORVIX_GENERATED_DIR}/norvix_build_settings.hpp @ONLY)
