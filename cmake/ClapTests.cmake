# The built .clap in a small CLAP host of our own (tests/clap/ClapHost.h):
# plain C++, the CLAP headers and the signal core as the reference; nothing of
# the framework.
add_executable(clap_host_tests tests/clap/clap_host_tests.cpp)
target_include_directories(clap_host_tests PRIVATE tests/clap Source)
target_include_directories(clap_host_tests SYSTEM BEFORE PRIVATE "${ZOVRA_CLAP_HEADERS}")
target_link_libraries(clap_host_tests PRIVATE zovra_core zovra_warnings GTest::gtest_main dl)
target_compile_definitions(clap_host_tests PRIVATE ZOVRA_CLAP_PATH="$<TARGET_FILE:ZovraWidth_CLAP>"
    ZOVRA_VERSION_TEXT="${ZOVRA_VERSION}")
add_dependencies(clap_host_tests ZovraWidth_CLAP)
if(ZOVRA_SANITIZE)
    # The adapter's own code is leak-checked where it is linked in; a plain C
    # host is not (see the LV2's host tests).
    gtest_discover_tests(clap_host_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
else()
    gtest_discover_tests(clap_host_tests DISCOVERY_TIMEOUT 60)
endif()

# The adapter in-process, with a host of the same kind: its window on the
# host's main loop or on our thread, sizes, and the editor's edits to the host.
add_executable(clap_window_tests tests/clap/clap_window_tests.cpp)
target_include_directories(clap_window_tests PRIVATE tests/clap)
target_link_libraries(clap_window_tests PRIVATE zovra_clap_entry zovra_clap_code zovra_lv2_parent_window
    GTest::gtest_main)
zovra_test_settings(clap_window_tests)
zovra_discover_tests(clap_window_tests DISPLAY)

# process() of the built .clap counted for heap, lock, wait and system calls
# with the window open; the counters replace the C library's calls for the
# whole process (the module's calls land in this program's, which it exports),
# as a sanitizer runtime does, so not in the instrumented builds.
if(NOT ZOVRA_SANITIZE)
    add_executable(clap_realtime_tests tests/clap/clap_realtime_tests.cpp)
    target_include_directories(clap_realtime_tests PRIVATE tests/clap Source)
    target_include_directories(clap_realtime_tests SYSTEM BEFORE PRIVATE "${ZOVRA_CLAP_HEADERS}")
    target_link_libraries(clap_realtime_tests PRIVATE zovra_core zovra_lv2_parent_window zovra_allocation_counter
        zovra_blocking_call_counter zovra_warnings GTest::gtest_main dl)
    target_compile_definitions(clap_realtime_tests PRIVATE ZOVRA_CLAP_PATH="$<TARGET_FILE:ZovraWidth_CLAP>")
    set_target_properties(clap_realtime_tests PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(clap_realtime_tests ZovraWidth_CLAP)
    zovra_discover_tests(clap_realtime_tests DISPLAY)
endif()
