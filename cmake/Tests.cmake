find_package(GTest REQUIRED)
include(GoogleTest)

# Signal core: no framework, builds in seconds.
add_executable(core_tests
    tests/core/filter_design_tests.cpp
    tests/core/imager_tests.cpp)
target_link_libraries(core_tests PRIVATE zovra_core zovra_warnings GTest::gtest_main)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)

# The framework's headers and GoogleTest's, precompiled once for every test of
# the plug-in code (as cmake/Framework.cmake does for the framework alone).
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/precompiled/test_donor.cpp"
     CONTENT "// Compiles the precompiled test headers; nothing else.\n")
add_library(zovra_test_headers OBJECT "${PROJECT_BINARY_DIR}/precompiled/test_donor.cpp")
target_link_libraries(zovra_test_headers PRIVATE zovra_framework GTest::gtest)
zovra_code_settings(zovra_test_headers)
target_precompile_headers(zovra_test_headers PRIVATE ${ZOVRA_FRAMEWORK_HEADERS} <gtest/gtest.h>)

# zovra_test_settings(TARGET): a test target that uses the framework compiles
# as our code does, from the precompiled test headers.
function(zovra_test_settings target)
    zovra_code_settings(${target})
    if(ZOVRA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM zovra_test_headers)
    endif()
endfunction()

# Tests that share a display run one at a time (ctest runs the rest side by
# side): windows, focus and the pointer belong to the whole X server.
function(zovra_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "DISPLAY" "" "")
    set(_properties)
    if(ARG_DISPLAY)
        set(_properties PROPERTIES RESOURCE_LOCK x_display)
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 ${_properties})
endfunction()

# The GoogleTest side of the shared helpers, for the tests that link the plug-in
# code: the entry point, processor fixtures and real windows.
add_library(zovra_test_support STATIC
    tests/support/juce_test_main.cpp
    tests/support/ProcessorFixture.cpp
    tests/support/Desktop.cpp)
target_link_libraries(zovra_test_support PUBLIC zovra_support GTest::gtest X11)
zovra_test_settings(zovra_test_support)

# Replace the C library's allocation and locking calls to count them; they
# keep default visibility so the libraries the process loads call them too.
add_library(zovra_allocation_counter OBJECT tests/realtime/AllocationCounter.cpp)
add_library(zovra_blocking_call_counter OBJECT tests/realtime/BlockingCallCounter.cpp)
foreach(_counter zovra_allocation_counter zovra_blocking_call_counter)
    target_include_directories(${_counter} PUBLIC tests/realtime)
    target_link_libraries(${_counter} PRIVATE zovra_warnings)
endforeach()

add_executable(processor_tests
    tests/processor/parameter_tests.cpp
    tests/processor/state_tests.cpp
    tests/processor/bus_layout_tests.cpp
    tests/processor/block_processing_tests.cpp
    tests/processor/gain_match_compare_tests.cpp
    tests/processor/readings_tests.cpp
    tests/processor/engine_identity_tests.cpp
    tests/presets/bank_tests.cpp
    tests/presets/factory_preset_tests.cpp
    tests/reliability/extreme_host_tests.cpp
    tests/reliability/soak_tests.cpp)
target_link_libraries(processor_tests PRIVATE zovra_test_support)
zovra_test_settings(processor_tests)
zovra_discover_tests(processor_tests)

# Counts heap allocations around processBlock; replaces malloc in its own binary,
# which a sanitizer runtime does too, so it is left out of instrumented builds.
if(NOT ZOVRA_SANITIZE)
    add_executable(realtime_tests tests/realtime/allocation_tests.cpp)
    target_link_libraries(realtime_tests PRIVATE zovra_test_support zovra_allocation_counter)
    zovra_test_settings(realtime_tests)
    zovra_discover_tests(realtime_tests)
endif()

# The framework's plug-in hosting, for tests only: a copy of the modules a host
# needs, compiled as a plain host with VST3 and LV2 hosting on. What links it
# links nothing of the plug-in (whose framework copy has hosting off), so no
# program holds both copies. The host is not what is under test: it is compiled
# without optimisation and, in the instrumented builds, without instrumentation
# (the plug-in it loads and the tests themselves keep theirs).
add_library(zovra_test_hosting_modules STATIC)
target_link_libraries(zovra_test_hosting_modules PRIVATE juce::juce_audio_processors juce::juce_gui_basics)
target_compile_definitions(zovra_test_hosting_modules PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0)
if(NOT MSVC)
    target_compile_options(zovra_test_hosting_modules PRIVATE -O0 -g0)
endif()
if(ZOVRA_SANITIZE OR ZOVRA_FUZZ)
    target_compile_options(zovra_test_hosting_modules PRIVATE -fno-sanitize=all)
endif()
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    # What JUCE's own targets link for its image formats.
    target_link_libraries(zovra_test_hosting_modules PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
# Code using it sees the modules as the modules declare themselves to their users.
add_library(zovra_test_hosting INTERFACE)
target_link_libraries(zovra_test_hosting INTERFACE zovra_test_hosting_modules)
target_include_directories(zovra_test_hosting INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_processors,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(zovra_test_hosting INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_processors,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:juce::juce_gui_basics,INTERFACE_COMPILE_DEFINITIONS>)

# Loads the built VST3 and LV2 binaries through the framework's own hosting.
get_target_property(_zovra_vst3 ZovraWidth_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
add_executable(host_tests tests/host/juce_host_tests.cpp tests/support/juce_test_main.cpp tests/support/Desktop.cpp)
target_include_directories(host_tests PRIVATE tests/support)
target_link_libraries(host_tests PRIVATE zovra_test_hosting zovra_warnings GTest::gtest X11)
target_compile_definitions(host_tests PRIVATE ZOVRA_VST3_PATH="${_zovra_vst3}")
add_dependencies(host_tests ZovraWidth_VST3)
if(TARGET ZovraWidth_LV2)
    target_compile_definitions(host_tests PRIVATE ZOVRA_LV2_PATH="${ZOVRA_LV2_BUNDLE}")
    add_dependencies(host_tests ZovraWidth_LV2)
endif()
zovra_discover_tests(host_tests DISPLAY)

# Saved-state fuzzer (libFuzzer, clang builds with ZOVRA_FUZZ=ON); scripts/fuzz.sh runs it.
if(ZOVRA_FUZZ)
    add_executable(state_fuzzer tests/fuzz/state_fuzzer.cpp)
    target_link_libraries(state_fuzzer PRIVATE zovra_plugin)
    zovra_code_settings(state_fuzzer)
    zovra_use_framework_headers(state_fuzzer)
    target_link_options(state_fuzzer PRIVATE -fsanitize=fuzzer)
endif()

# Processing, state, presets, parameters and readings from several threads at
# once; run under ThreadSanitizer by scripts/sanitize.sh.
add_executable(concurrency_tests tests/concurrency/concurrency_tests.cpp)
target_link_libraries(concurrency_tests PRIVATE zovra_test_support)
zovra_test_settings(concurrency_tests)
zovra_discover_tests(concurrency_tests DISPLAY)

# The committed skin images: sizes, channels, bit depth, no interlacing, and the
# geometry the nine-slice and tiled drawing rely on.
add_test(NAME SkinImages.CommittedFilesPassTheirChecks
         COMMAND zovra_artgen "${PROJECT_SOURCE_DIR}/Resources" --check)

# The UI kit and the editor, drawn into images in memory; the window tests need
# an X display (the suite runs under xvfb-run).
add_executable(ui_kit_tests
    tests/ui/kit/palette_text_tests.cpp
    tests/ui/kit/image_drawing_tests.cpp
    tests/ui/kit/surface_painter_tests.cpp
    tests/ui/kit/art_check_tests.cpp)
target_link_libraries(ui_kit_tests PRIVATE zovra_test_support zovra_art_checks)
zovra_test_settings(ui_kit_tests)
zovra_discover_tests(ui_kit_tests DISPLAY)

include(${CMAKE_CURRENT_LIST_DIR}/LookTests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ScopeTests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/EditorTests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CliTests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Vst3Tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/DawTests.cmake)

# The LV2 (Linux only) in lilv, in-process, and the JACK probe for jalv.
if(TARGET ZovraWidth_LV2)
    include(${CMAKE_CURRENT_LIST_DIR}/Lv2Tests.cmake)
endif()

# The CLAP (Linux only) in a host of our own.
if(TARGET ZovraWidth_CLAP)
    include(${CMAKE_CURRENT_LIST_DIR}/ClapTests.cmake)
endif()

# The layers: an upward include fails to compile. A property of the sources,
# not of a build, so the instrumented builds leave it to the plain one.
if(NOT ZOVRA_SANITIZE AND NOT ZOVRA_FUZZ)
    include(${CMAKE_CURRENT_LIST_DIR}/LayerTests.cmake)
endif()
