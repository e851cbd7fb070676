# Test tool: the command surface over the headless shell, driven through standard input.
add_executable(norvix-dock-commands ${CMAKE_CURRENT_LIST_DIR}/commands_runner.cpp)
target_link_libraries(norvix-dock-commands PRIVATE norvix_core)
