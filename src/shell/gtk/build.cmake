# The GTK 3 + WebKitGTK backend and the executable build/bin/norvix-dock.
if(NOT NORVIX_BUILD_GUI)
  return()
endif()
pkg_check_modules(NORVIX_GTK IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 ayatana-appindicator3-0.1 x11 xi)
if(NOT NORVIX_GTK_FOUND)
  message(WARNING "GTK 3, WebKitGTK 4.1, ayatana-appindicator3 or Xlib with XInput 2 missing (run scripts/setup): no dock executable")
  return()
endif()

file(GLOB _norvix_gtk_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(norvix_gtk STATIC ${_norvix_gtk_sources})
target_link_libraries(norvix_gtk PUBLIC norvix_core PkgConfig::NORVIX_GTK)
# GLib's callback casts are the toolkit's idiom.
target_compile_options(norvix_gtk PRIVATE -Wno-cast-function-type)

add_executable(norvix-dock ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(norvix-dock PRIVATE norvix_gtk)
if(TARGET norvix_frontend_required)
  add_dependencies(norvix-dock norvix_frontend_required)
endif()

# A small X client for the end-to-end test: reads a window's input shape and sends close requests.
if(NORVIX_BUILD_TESTS)
  pkg_check_modules(NORVIX_XPROBE IMPORTED_TARGET x11 xext)
  if(NORVIX_XPROBE_FOUND)
    add_executable(norvix_xprobe ${PROJECT_SOURCE_DIR}/tests/e2e/xprobe.c)
    target_link_libraries(norvix_xprobe PRIVATE PkgConfig::NORVIX_XPROBE)
  endif()
endif()
