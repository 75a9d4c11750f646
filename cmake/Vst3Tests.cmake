# The VST3 in a bare host of our own: the SDK's interface headers (shipped with
# the framework) and nothing of the framework linked, the module opened with
# dlopen, its view embedded in a plain Xlib window.
set(_zovra_vst3_sdk "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
add_library(zovra_vst3_host STATIC tests/vst3/Vst3Host.cpp tests/vst3/HostWindow.cpp)
target_include_directories(zovra_vst3_host PUBLIC tests/vst3)
target_include_directories(zovra_vst3_host SYSTEM PUBLIC "${_zovra_vst3_sdk}")
target_compile_definitions(zovra_vst3_host PRIVATE ZOVRA_VST3_BINARY="$<TARGET_FILE:ZovraWidth_VST3>")
target_link_libraries(zovra_vst3_host PUBLIC zovra_core X11 Xtst dl PRIVATE zovra_warnings)
add_dependencies(zovra_vst3_host ZovraWidth_VST3)

add_library(zovra_vst3_test_main OBJECT tests/vst3/vst3_test_main.cpp)
target_link_libraries(zovra_vst3_test_main PRIVATE zovra_vst3_host GTest::gtest zovra_warnings)

# Conformance, state, text, sample rates and block sizes, and the window.
add_executable(vst3_host_tests tests/vst3/vst3_conformance_tests.cpp tests/vst3/vst3_window_tests.cpp)
target_link_libraries(vst3_host_tests PRIVATE zovra_vst3_host zovra_vst3_test_main GTest::gtest zovra_warnings)
if(ZOVRA_SANITIZE)
    # A plain host around the plug-in, as lilv_host_tests: the plug-in's own code
    # is leak-checked in the other binaries.
    set(_zovra_vst3_env PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()
# The X error check needs a server no client has interned the window manager's
# atoms on, so it runs on one of its own; the rest share the suite's display.
gtest_discover_tests(vst3_host_tests DISCOVERY_TIMEOUT 120 TEST_FILTER "-*UntouchedServer*"
                     PROPERTIES RESOURCE_LOCK x_display ${_zovra_vst3_env})
add_test(NAME Vst3Window.OpensInABareXlibParentOnAnUntouchedServerWithoutAnXError
         COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:vst3_host_tests>
                 --gtest_filter=*UntouchedServer*)
set_tests_properties(Vst3Window.OpensInABareXlibParentOnAnUntouchedServerWithoutAnXError
                     PROPERTIES RESOURCE_LOCK xvfb_run)
if(ZOVRA_SANITIZE)
    set_tests_properties(Vst3Window.OpensInABareXlibParentOnAnUntouchedServerWithoutAnXError
                         PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()

# Counts heap and blocking calls inside process(); replaces malloc in its own
# binary, which a sanitizer runtime does too, so left out of instrumented builds.
if(NOT ZOVRA_SANITIZE)
    add_executable(vst3_realtime_tests tests/vst3/vst3_realtime_tests.cpp)
    target_link_libraries(vst3_realtime_tests PRIVATE zovra_vst3_host zovra_vst3_test_main
        zovra_allocation_counter zovra_blocking_call_counter GTest::gtest zovra_warnings)
    zovra_discover_tests(vst3_realtime_tests DISPLAY)
endif()
