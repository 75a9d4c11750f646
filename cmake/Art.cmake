# Skin images, drawn at twice their on-screen size by tools/artgen and kept in
# Resources/ so a build needs no generator run. After changing the drawing code:
#   cmake --build build --target regenerate-art
set(ZOVRA_ART_FILES
    rack_plate.png
    screw.png
    recess2.png
    rack_knob.png
    button_up.png
    button_down.png
    lamp_off.png
    lamp_glow.png
    bezel.png
    glass.png
    meterglow.png
    knob3d.png
    powder.png
    wood2.png)
list(TRANSFORM ZOVRA_ART_FILES PREPEND "${CMAKE_SOURCE_DIR}/Resources/")

juce_add_binary_data(ZovraArt
    NAMESPACE ZovraArt
    HEADER_NAME ZovraArt.h
    SOURCES ${ZOVRA_ART_FILES})
set_target_properties(ZovraArt PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The plug-in code draws with them; tests and tools see the same header.
target_link_libraries(ZovraWidth PRIVATE ZovraArt)
target_link_libraries(zovra_plugin_code INTERFACE ZovraArt)

# The generator links the shared code for JUCE's graphics rather than building
# the modules again.
add_executable(zovra_artgen
    tools/artgen/main.cpp
    tools/artgen/ArtKit.cpp
    tools/artgen/Checks.cpp
    tools/artgen/Hardware.cpp
    tools/artgen/Panels.cpp
    tools/artgen/Textures.cpp)
target_link_libraries(zovra_artgen PRIVATE zovra_plugin_code zovra_warnings)

add_custom_target(regenerate-art
    COMMAND zovra_artgen "${CMAKE_SOURCE_DIR}/Resources"
    COMMENT "Drawing the skin images into Resources/"
    VERBATIM)
