# The UI kit: palette, skin and its images (ZovraArt, cmake/Art.cmake), fonts,
# look-and-feel, knob and meter.
zovra_add_layer(zovra_ui ui
    SOURCES
        Source/ui/UiKit.cpp
        Source/ui/TandemLook.cpp
        Source/ui/Knob.cpp
        Source/ui/ParameterBinding.cpp
        Source/ui/LevelMeter.cpp
        Source/ui/StillLayer.cpp
        Source/ui/RackPanel.cpp
    LINKS zovra_plugin ZovraArt)
