# A small lilv host: the LV2 library behind jalv and Ardour.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
add_executable(lilv_host_tests tests/host/lilv_host_tests.cpp)
target_link_libraries(lilv_host_tests PRIVATE PkgConfig::LILV zovra_core zovra_warnings GTest::gtest_main)
target_compile_definitions(lilv_host_tests PRIVATE ZOVRA_LV2_PATH="${ZOVRA_LV2_BUNDLE}" ZOVRA_LV2_URI="${ZOVRA_LV2_URI}")
add_dependencies(lilv_host_tests ZovraWidth_LV2)
if(ZOVRA_SANITIZE)
    # The plug-in's own code is leak-checked in every other test binary, the LV2
    # wrapper's in lv2_wrapper_tests. Here it runs inside a plain C host, where
    # LeakSanitizer's exit-time scan once crashed after the tests had passed, so
    # this binary is not leak-checked.
    gtest_discover_tests(lilv_host_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
else()
    gtest_discover_tests(lilv_host_tests DISCOVERY_TIMEOUT 60)
endif()


# A plain X window standing in for a host's, for the LV2 window tests.
add_library(zovra_lv2_parent_window OBJECT tests/lv2/ParentWindow.cpp)
target_include_directories(zovra_lv2_parent_window PUBLIC tests/lv2)
target_link_libraries(zovra_lv2_parent_window PUBLIC X11 PRIVATE zovra_warnings)

# The LV2 wrapper in-process, with its own message loop (so not the shared test main).
add_executable(lv2_wrapper_tests tests/lv2/lv2_wrapper_tests.cpp tests/lv2/lv2_window_tests.cpp
    tests/lv2/edits_to_host_tests.cpp tests/lv2/FrameworkDisplay.cpp tests/lv2/FilesOpened.cpp)
target_link_libraries(lv2_wrapper_tests PRIVATE zovra_lv2_code zovra_lv2_parent_window GTest::gtest_main)
zovra_test_settings(lv2_wrapper_tests)
# It sets the framework's X11 option before including it.
set_source_files_properties(tests/lv2/FrameworkDisplay.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
zovra_discover_tests(lv2_wrapper_tests DISPLAY)
# Two host threads through the whole life, many times; ThreadSanitizer runs it too.
add_executable(lv2_lifecycle_tests tests/lv2/lv2_lifecycle_tests.cpp)
target_link_libraries(lv2_lifecycle_tests PRIVATE zovra_lv2_entry zovra_lv2_code zovra_lv2_parent_window
    GTest::gtest_main)
zovra_test_settings(lv2_lifecycle_tests)
zovra_discover_tests(lv2_lifecycle_tests DISPLAY)
if(NOT ZOVRA_SANITIZE)
    add_executable(lv2_realtime_tests tests/lv2/lv2_realtime_tests.cpp)
    target_link_libraries(lv2_realtime_tests PRIVATE zovra_lv2_code zovra_lv2_parent_window
        zovra_allocation_counter zovra_blocking_call_counter GTest::gtest_main dl)
    zovra_test_settings(lv2_realtime_tests)
    zovra_discover_tests(lv2_realtime_tests DISPLAY)
endif()

# A JACK client playing noise through a host and measuring what comes back
# (tests/daw/jalv_test.sh, run by scripts/hosts.sh with the plain build).
if(NOT ZOVRA_SANITIZE AND NOT ZOVRA_FUZZ)
    pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
    add_executable(jack_probe tests/daw/jack_probe.cpp)
    target_link_libraries(jack_probe PRIVATE PkgConfig::JACK zovra_warnings)
endif()

# The LV2 and its X11 UI in a bare Xlib host, on an X server of its own that
# nothing else has touched (a toolkit or an earlier test leaves atoms behind).
add_executable(xlib_host_tests tests/host/xlib_host_tests.cpp)
target_include_directories(xlib_host_tests BEFORE PRIVATE "${ZOVRA_LV2_HEADERS}")
target_link_libraries(xlib_host_tests PRIVATE zovra_core zovra_warnings GTest::gtest_main X11 dl)
target_compile_definitions(xlib_host_tests PRIVATE ZOVRA_LV2_PATH="${ZOVRA_LV2_BUNDLE}/"
    ZOVRA_LV2_BINARY="${ZOVRA_LV2_BUNDLE}/libZOVRA Width.so" ZOVRA_LV2_URI="${ZOVRA_LV2_URI}")
add_dependencies(xlib_host_tests ZovraWidth_LV2)
add_test(NAME xlib_host_tests
    COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:xlib_host_tests>)
# xvfb-run -a picks a free display number by looking, so two at once may clash.
set_tests_properties(xlib_host_tests PROPERTIES RESOURCE_LOCK xvfb_run)
if(ZOVRA_SANITIZE)
    set_tests_properties(xlib_host_tests PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()
