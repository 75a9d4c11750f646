# The formats on top of the layers: the framework's VST3, Standalone (and, on
# Apple, AU) wrappers (cmake/Framework.cmake) instantiate the processor from
# PluginEntry.cpp; our LV2 is cmake/Lv2.cmake. Each wrapper compiles with its
# own format's settings, which the shared code's (carried by the layers) would
# contradict, so the entry reaches them for linking only.
zovra_add_layer(zovra_formats formats SOURCES Source/formats/PluginEntry.cpp LINKS zovra_editor)
add_library(zovra_formats_link_only INTERFACE)
set_property(TARGET zovra_formats_link_only PROPERTY INTERFACE_LINK_LIBRARIES $<LINK_ONLY:zovra_formats>)
set(ZOVRA_ARTEFACTS "${PROJECT_BINARY_DIR}/ZovraWidth_artefacts/$<CONFIG>")
