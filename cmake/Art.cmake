# Skin images, drawn at twice their on-screen size by tools/artgen and kept in
# Resources/ so a build needs no generator run. After changing the drawing code:
#   cmake --build build --target regenerate-art
# The files are the ones the kit's image table names, so there is one list.
set(_zovra_skin_table "${PROJECT_SOURCE_DIR}/Source/ui/SkinImages.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_zovra_skin_table}")
file(STRINGS "${_zovra_skin_table}" _zovra_skin_rows
     REGEX "^inline constexpr SkinImage [A-Za-z0-9_]+ +{ \"[A-Za-z0-9_]+\\.png\"")
set(ZOVRA_ART_FILES)
set(_zovra_art_missing)
foreach(_row IN LISTS _zovra_skin_rows)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" _file "${_row}")
    if(EXISTS "${PROJECT_SOURCE_DIR}/Resources/${_file}")
        list(APPEND ZOVRA_ART_FILES "${PROJECT_SOURCE_DIR}/Resources/${_file}")
    else()
        list(APPEND _zovra_art_missing "${_file}")
    endif()
endforeach()
if(NOT ZOVRA_ART_FILES)
    message(FATAL_ERROR "No skin images found from ${_zovra_skin_table}")
endif()
# A new row's file exists only once the generator, which links the plug-in
# code, has drawn it: until then the build leaves it out (the kit's tests say
# so), and configures again when it appears in Resources/.
if(_zovra_art_missing)
    message(WARNING "Not in Resources/ yet: ${_zovra_art_missing}. "
                    "Draw them with: cmake --build ${PROJECT_BINARY_DIR} --target regenerate-art")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/Resources")
endif()

# Embedded in the UI kit's library (cmake/Ui.cmake links it).
juce_add_binary_data(ZovraArt
    NAMESPACE ZovraArt
    HEADER_NAME ZovraArt.h
    SOURCES ${ZOVRA_ART_FILES})
set_target_properties(ZovraArt PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The generator reads the kit's image table and draws with the framework's
# graphics, linking the one compiled framework rather than building it again.
# Its checks of the committed images also serve the kit's tests.
add_library(zovra_art_checks OBJECT tools/artgen/Checks.cpp)
target_include_directories(zovra_art_checks PUBLIC tools/artgen)
target_link_libraries(zovra_art_checks PUBLIC zovra_ui)
zovra_code_settings(zovra_art_checks)
zovra_use_framework_headers(zovra_art_checks)

add_executable(zovra_artgen
    tools/artgen/main.cpp
    tools/artgen/ArtKit.cpp
    tools/artgen/Hardware.cpp
    tools/artgen/Panels.cpp
    tools/artgen/Textures.cpp)
target_link_libraries(zovra_artgen PRIVATE zovra_art_checks zovra_ui)
zovra_code_settings(zovra_artgen)
zovra_use_framework_headers(zovra_artgen)

add_custom_target(regenerate-art
    COMMAND zovra_artgen "${PROJECT_SOURCE_DIR}/Resources"
    COMMENT "Drawing the skin images into Resources/"
    VERBATIM)
