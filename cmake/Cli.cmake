# zovra-width: renders audio files through the plug-in's engine and reports
# their mono compatibility. It links the signal core and the one compiled
# framework, from which it takes the file, audio and graphics modules: no
# processor, no editor, no UI kit.
add_executable(zovra-width
    tools/cli/main.cpp
    tools/cli/Arguments.cpp
    tools/cli/AudioFiles.cpp
    tools/cli/Parameters.cpp
    tools/cli/Render.cpp
    tools/cli/Analyze.cpp
    tools/cli/Report.cpp
    tools/cli/Plot.cpp
    tools/cli/Progress.cpp)
set_target_properties(zovra-width PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_libraries(zovra-width PRIVATE zovra_core zovra_framework zovra_warnings)
if(UNIX AND NOT APPLE)
    # The framework names every library its modules use; only those it calls stay.
    target_link_options(zovra-width PRIVATE "LINKER:--as-needed")
endif()

# Only main.cpp sees the commit, so a new commit recompiles one file.
set_source_files_properties(tools/cli/main.cpp PROPERTIES
    COMPILE_DEFINITIONS "ZOVRA_VERSION=\"${ZOVRA_VERSION}\";ZOVRA_COMMIT=\"${ZOVRA_COMMIT}\"")

# scripts/build.sh installs it beside the Standalone app.
add_dependencies(install-plugins zovra-width)
add_custom_command(TARGET install-plugins POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:zovra-width>" "$ENV{HOME}/.local/bin/zovra-width"
    VERBATIM)

if(ZOVRA_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)

    # Runs the built program as a user would, in temporary folders.
    add_executable(cli_tests
        tests/cli/CliRun.cpp
        tests/cli/render_tests.cpp
        tests/cli/refusal_tests.cpp
        tests/cli/analyze_tests.cpp)
    target_include_directories(cli_tests PRIVATE tools/cli)
    target_link_libraries(cli_tests PRIVATE zovra_test_support zovra_warnings)
    if(UNIX AND NOT APPLE)
        target_link_libraries(cli_tests PRIVATE util) # forkpty
    endif()
    target_compile_definitions(cli_tests PRIVATE ZOVRA_CLI_PATH="$<TARGET_FILE:zovra-width>"
        ZOVRA_EXPECTED_VERSION="${ZOVRA_VERSION}")
    add_dependencies(cli_tests zovra-width)
    gtest_discover_tests(cli_tests DISCOVERY_TIMEOUT 60)
endif()
