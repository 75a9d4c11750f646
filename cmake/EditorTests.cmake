# The plug-in window: layout, captions, meters, skin and menus; the window tests
# open a real desktop window, so they need an X display.
add_executable(editor_tests tests/ui/editor/editor_tests.cpp)
target_link_libraries(editor_tests PRIVATE zovra_test_support)
gtest_discover_tests(editor_tests DISCOVERY_TIMEOUT 120)
