# The stereo scope and the preset bar, painted into images in memory; the menu
# tests open real windows (the suite runs under xvfb-run).
add_executable(scope_tests
    tests/ui/scope/width_scope_tests.cpp
    tests/ui/scope/preset_bar_tests.cpp)
target_link_libraries(scope_tests PRIVATE zovra_test_support)
zovra_test_settings(scope_tests)
zovra_discover_tests(scope_tests DISPLAY)
