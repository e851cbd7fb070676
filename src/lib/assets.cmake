# The compiled-in application description: src/norvix-dock.conf.json, the front end's build output
# (each file brotli-compressed, each script's policy digest) and the raw 32x32 window icon, turned
# into one generated source of norvix_core. The front end is built first when its packages are
# installed. Without them the dock executable would start with no page, so building it is an
# error; a build without the executable (NORVIX_CORE_ONLY or NORVIX_BUILD_GUI off) embeds
# whatever frontend/dist holds instead (nothing at all is fine).
set(NORVIX_FRONTEND_DIST "" CACHE PATH "Embed this folder instead of frontend/dist (the front end is then not built)")

add_executable(norvix_embed_assets ${PROJECT_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(norvix_embed_assets PRIVATE nlohmann_json::nlohmann_json PkgConfig::SODIUM PkgConfig::BROTLI)
set_target_properties(norvix_embed_assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(_norvix_conf ${PROJECT_SOURCE_DIR}/src/norvix-dock.conf.json)
set(_norvix_icon ${PROJECT_SOURCE_DIR}/icons/32x32.rgba)
set(_norvix_frontend ${PROJECT_SOURCE_DIR}/frontend)
set(_norvix_embedded ${NORVIX_GENERATED_DIR}/embedded_description.cpp)
set(_norvix_embed_deps ${_norvix_conf} ${_norvix_icon} norvix_embed_assets)

if(NORVIX_FRONTEND_DIST)
  set(_norvix_dist ${NORVIX_FRONTEND_DIST})
else()
  set(_norvix_dist ${_norvix_frontend}/dist)
endif()

find_program(NORVIX_NPM npm)
if(NOT NORVIX_FRONTEND_DIST AND EXISTS ${_norvix_frontend}/package.json AND EXISTS ${_norvix_frontend}/node_modules
   AND NORVIX_NPM)
  file(GLOB_RECURSE _norvix_frontend_sources CONFIGURE_DEPENDS ${_norvix_frontend}/src/* ${_norvix_frontend}/public/*)
  foreach(_f index.html package.json package-lock.json vite.config.ts vite.config.js tailwind.config.js
             tailwind.config.ts postcss.config.js tsconfig.json tsconfig.node.json)
    if(EXISTS ${_norvix_frontend}/${_f})
      list(APPEND _norvix_frontend_sources ${_norvix_frontend}/${_f})
    endif()
  endforeach()
  set(_norvix_frontend_stamp ${CMAKE_BINARY_DIR}/frontend-build.stamp)
  add_custom_command(
    OUTPUT ${_norvix_frontend_stamp}
    COMMAND ${CMAKE_COMMAND} -E env NORVIX_UPDATE_BASE_URL=${NORVIX_UPDATE_BASE_URL}
            NORVIX_CONTRIBUTIONS_API_URL=${NORVIX_CONTRIBUTIONS_API_URL}
            NORVIX_DEFAULT_GITHUB_USERNAME=${NORVIX_DEFAULT_GITHUB_USERNAME}
            NORVIX_REPOSITORY_PAGE_URL=${NORVIX_REPOSITORY_PAGE_URL} ${NORVIX_NPM} run build --silent
    COMMAND ${CMAKE_COMMAND} -E touch ${_norvix_frontend_stamp}
    WORKING_DIRECTORY ${_norvix_frontend}
    DEPENDS ${_norvix_frontend_sources} ${PROJECT_SOURCE_DIR}/cmake/implementation-settings.json
    COMMENT "Building the front end (npm run build)"
    VERBATIM)
  list(APPEND _norvix_embed_deps ${_norvix_frontend_stamp})
  message(STATUS "Front end: built by npm before embedding")
else()
  # Only the executable needs a page.
  if(NOT NORVIX_FRONTEND_DIST AND NORVIX_BUILD_GUI)
    set(_norvix_no_page "the page cannot be built: frontend/node_modules or npm is missing. Run `bash scripts/setup`, \
or configure with -DNORVIX_CORE_ONLY=ON to build only the core and its tests")
    message(WARNING "${_norvix_no_page}")
    # Fails the executable's build, not the configuration: the core and its tests still build.
    file(WRITE ${CMAKE_BINARY_DIR}/frontend-missing.cmake "message(FATAL_ERROR [=[norvix-dock: ${_norvix_no_page}]=])\n")
    add_custom_target(norvix_frontend_required COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/frontend-missing.cmake
                      VERBATIM)
  endif()
  file(GLOB_RECURSE _norvix_dist_files CONFIGURE_DEPENDS ${_norvix_dist}/*)
  list(APPEND _norvix_embed_deps ${_norvix_dist_files})
  message(STATUS "Front end: embedding ${_norvix_dist} as it is")
endif()

add_custom_command(
  OUTPUT ${_norvix_embedded}
  COMMAND norvix_embed_assets --config ${_norvix_conf} --dist ${_norvix_dist} --icon ${_norvix_icon}
          --out ${_norvix_embedded}
  DEPENDS ${_norvix_embed_deps}
  COMMENT "Embedding the application description and the front end"
  VERBATIM)
target_sources(norvix_core PRIVATE ${_norvix_embedded})
