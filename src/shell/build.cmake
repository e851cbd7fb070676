# The shell's build steps: the embedded description and front end, then the GTK executable.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/assets.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/gtk/build.cmake)
