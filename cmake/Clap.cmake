# The CLAP: our own adapter (Source/formats/clap/) on the processor, sharing
# the LV2's message loop and host bookkeeping. Linux only: its window is X11.
# The 1.1 headers come from Debian's dpf-source; the few pieces they lack are
# declared in Source/formats/clap/ClapAbi.h.
if(NOT (UNIX AND NOT APPLE) OR NOT TARGET zovra_lv2_code)
    return()
endif()

set(ZOVRA_CLAP_ID "audio.zovra.width")
find_path(ZOVRA_CLAP_INCLUDE clap/entry.h PATHS /usr/share/dpf/distrho/src NO_DEFAULT_PATH)
if(NOT ZOVRA_CLAP_INCLUDE)
    message(WARNING "CLAP headers not found (Debian package dpf-source): no CLAP")
    return()
endif()
# A folder of our own holding only them: the folder they ship in holds other code.
set(ZOVRA_CLAP_HEADERS "${PROJECT_BINARY_DIR}/system-clap-headers")
file(COPY "${ZOVRA_CLAP_INCLUDE}/clap" DESTINATION "${ZOVRA_CLAP_HEADERS}")
set(ZOVRA_CLAP_FILE "${ZOVRA_ARTEFACTS}/CLAP/ZOVRA Width.clap")

set(_clap Source/formats/clap)
zovra_add_layer(zovra_clap_code formats
    SOURCES
        ${_clap}/ClapInstance.cpp
        ${_clap}/ClapWindow.cpp
    LINKS zovra_lv2_code)
target_include_directories(zovra_clap_code SYSTEM BEFORE PUBLIC "${ZOVRA_CLAP_HEADERS}")

# The entry point, also linked by the in-process tests.
add_library(zovra_clap_entry OBJECT ${_clap}/ClapEntry.cpp)
target_link_libraries(zovra_clap_entry PUBLIC zovra_clap_code)
target_compile_definitions(zovra_clap_entry PUBLIC ZOVRA_CLAP_ID="${ZOVRA_CLAP_ID}"
    ZOVRA_VERSION_TEXT="${ZOVRA_VERSION}")
zovra_code_settings(zovra_clap_entry)
zovra_lean_objects(zovra_clap_entry)
zovra_use_framework_headers(zovra_clap_entry)

add_library(ZovraWidth_CLAP MODULE ${PROJECT_SOURCE_DIR}/Source/formats/lv2/NoFork.cpp)
target_link_libraries(ZovraWidth_CLAP PRIVATE zovra_clap_entry zovra_clap_code zovra_warnings)
zovra_lean_objects(ZovraWidth_CLAP)
zovra_lean_module(ZovraWidth_CLAP "${PROJECT_SOURCE_DIR}/packaging/clap.map")
# A plug-in never forks its host: the framework's fork() calls go to a stub that fails.
target_link_options(ZovraWidth_CLAP PRIVATE "LINKER:--wrap=fork")
set_target_properties(ZovraWidth_CLAP PROPERTIES
    OUTPUT_NAME "ZOVRA Width"
    PREFIX ""
    SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY "${ZOVRA_ARTEFACTS}/CLAP"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
zovra_allow_sanitizer_runtime_from_host(ZovraWidth_CLAP)
