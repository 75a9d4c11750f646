# The LV2: our own wrapper (Source/formats/lv2/) around the layers, one control
# port per parameter, and the bundle's Turtle written at build time by
# tools/lv2turtle from the same parameter table and presets the processor uses.
# Linux only: its UI is X11.
if(NOT (UNIX AND NOT APPLE))
    return()
endif()

set(ZOVRA_LV2_URI "urn:zovra:width")

# The system's LV2 headers (Debian's lv2-dev), ahead of the copy the framework
# bundles for its own LV2 hosting, through a folder of our own that only holds
# a copy of them (the system's include folder itself would come before the
# compiler's own headers).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV2 REQUIRED lv2)
set(ZOVRA_LV2_HEADERS "${PROJECT_BINARY_DIR}/system-lv2-headers")
file(REMOVE "${ZOVRA_LV2_HEADERS}/lv2") # a link, in build folders made before the copy
file(COPY "${LV2_INCLUDEDIR}/lv2" DESTINATION "${ZOVRA_LV2_HEADERS}")
set(ZOVRA_LV2_BUNDLE "${ZOVRA_ARTEFACTS}/LV2/ZOVRA Width.lv2")

set(_lv2 Source/formats/lv2)
zovra_add_layer(zovra_lv2_code formats
    SOURCES
        ${_lv2}/EditsToHost.cpp
        ${_lv2}/HostControls.cpp
        ${_lv2}/InlineDisplay.cpp
        ${_lv2}/Lv2Display.cpp
        ${_lv2}/Lv2Instance.cpp
        ${_lv2}/Lv2MessageLoop.cpp
        ${_lv2}/Lv2Window.cpp
    LINKS zovra_editor)
target_include_directories(zovra_lv2_code BEFORE PUBLIC "${ZOVRA_LV2_HEADERS}")
target_compile_definitions(zovra_lv2_code PUBLIC ZOVRA_LV2_URI="${ZOVRA_LV2_URI}")
# It sets the framework's X11 option before including it.
set_source_files_properties(${_lv2}/Lv2Display.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# The entry points, also linked by the lifecycle tests.
add_library(zovra_lv2_entry OBJECT ${_lv2}/Lv2Entry.cpp ${_lv2}/Lv2UiEntry.cpp)
target_link_libraries(zovra_lv2_entry PUBLIC zovra_lv2_code)
zovra_code_settings(zovra_lv2_entry)
zovra_lean_objects(zovra_lv2_entry)
zovra_use_framework_headers(zovra_lv2_entry)

# Hosts find "libZOVRA Width.so" in the bundle, as they did before.
add_library(ZovraWidth_LV2 MODULE ${_lv2}/NoFork.cpp)
target_link_libraries(ZovraWidth_LV2 PRIVATE zovra_lv2_entry zovra_lv2_code zovra_warnings)
zovra_lean_objects(ZovraWidth_LV2)
zovra_lean_module(ZovraWidth_LV2 "${PROJECT_SOURCE_DIR}/packaging/lv2.map")
# A plug-in never forks its host: the framework's fork() calls go to a stub that fails.
target_link_options(ZovraWidth_LV2 PRIVATE "LINKER:--wrap=fork")
set_target_properties(ZovraWidth_LV2 PROPERTIES
    OUTPUT_NAME "ZOVRA Width"
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY "${ZOVRA_LV2_BUNDLE}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    JUCE_PLUGIN_ARTEFACT_FILE "${ZOVRA_LV2_BUNDLE}")

add_executable(zovra-lv2-turtle tools/lv2turtle/main.cpp tools/lv2turtle/Turtle.cpp)
target_link_libraries(zovra-lv2-turtle PRIVATE zovra_lv2_code)
zovra_code_settings(zovra-lv2-turtle)
zovra_use_framework_headers(zovra-lv2-turtle)
add_custom_command(TARGET ZovraWidth_LV2 POST_BUILD
    COMMAND zovra-lv2-turtle "${ZOVRA_LV2_BUNDLE}" "libZOVRA Width.so"
    COMMENT "Writing the LV2 bundle's Turtle"
    VERBATIM)
zovra_allow_sanitizer_runtime_from_host(ZovraWidth_LV2)
