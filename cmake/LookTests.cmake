# The look-and-feel, the knob and the level meter, drawn into images in memory
# and driven with synthetic mouse events (the suite runs under xvfb-run).
add_executable(look_tests
    tests/ui/look/rotary_knob_tests.cpp
    tests/ui/look/lamp_button_tests.cpp
    tests/ui/look/knob_component_tests.cpp
    tests/ui/look/level_meter_tests.cpp)
target_link_libraries(look_tests PRIVATE zovra_test_support)
zovra_test_settings(look_tests)
zovra_discover_tests(look_tests DISPLAY)
