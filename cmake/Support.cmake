# Helpers the tests, the benchmarks and the contact sheet share: a processor
# set up by parameter handles and fed with noise, and the editor's children by
# name. No test framework in it, so the tools and benchmarks link it too.
add_library(zovra_support STATIC
    tests/support/ProcessorSetup.cpp
    tests/support/EditorInspector.cpp)
target_include_directories(zovra_support PUBLIC tests/support)
target_link_libraries(zovra_support PUBLIC zovra_editor)
zovra_code_settings(zovra_support)
zovra_use_framework_headers(zovra_support)
