# The command line, run as a user would in temporary folders.
add_executable(cli_tests
    tests/cli/CliRun.cpp
    tests/cli/render_tests.cpp
    tests/cli/refusal_tests.cpp
    tests/cli/analyze_tests.cpp)
target_include_directories(cli_tests PRIVATE tools/cli)
target_link_libraries(cli_tests PRIVATE zovra_test_support)
zovra_test_settings(cli_tests)
if(UNIX AND NOT APPLE)
    target_link_libraries(cli_tests PRIVATE util) # forkpty
endif()
target_compile_definitions(cli_tests PRIVATE ZOVRA_CLI_PATH="$<TARGET_FILE:zovra-width>"
    ZOVRA_EXPECTED_VERSION="${ZOVRA_VERSION}")
add_dependencies(cli_tests zovra-width)
gtest_discover_tests(cli_tests DISCOVERY_TIMEOUT 60)
