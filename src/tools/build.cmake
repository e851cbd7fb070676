# Test tool: the command surface over the headless shell, driven through standard input.
add_executable(norvix-dock-commands ${CMAKE_CURRENT_LIST_DIR}/commands_runner.cpp)
target_link_libraries(norvix-dock-commands PRIVATE norvix_core)

# Test tool: kills saves at random moments and checks what the data files hold afterwards.
add_executable(norvix-save-crash-check ${CMAKE_CURRENT_LIST_DIR}/save_crash_check.cpp)
target_link_libraries(norvix-save-crash-check PRIVATE norvix_core)

# Build and test tool: prints the command surface as JSON, and checks values against it.
add_executable(norvix-dock-contract ${CMAKE_CURRENT_LIST_DIR}/contract.cpp)
target_link_libraries(norvix-dock-contract PRIVATE norvix_core)
