# The plug-in window: layout, captions, meters, skin and menus; the window tests
# open a real desktop window, so they need an X display.
add_executable(editor_tests
    tests/ui/editor/editor_tests.cpp
    tests/ui/editor/zoom_and_keys_tests.cpp
    tests/ui/editor/still_layer_tests.cpp)
target_link_libraries(editor_tests PRIVATE zovra_test_support)
zovra_test_settings(editor_tests)
target_compile_definitions(editor_tests PRIVATE ZOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
zovra_discover_tests(editor_tests DISPLAY)
