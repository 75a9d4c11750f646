# The formats on top of the layers: the framework's VST3, Standalone (and, on
# Apple, AU) wrappers instantiate the processor from PluginEntry.cpp; our LV2 is
# cmake/Lv2.cmake. Each wrapper compiles with its own format's settings, which
# the shared code's (carried by the layers) would contradict, so the entry
# reaches them for linking only.
zovra_add_layer(zovra_formats formats SOURCES Source/formats/PluginEntry.cpp LINKS zovra_editor)
add_library(zovra_formats_link_only INTERFACE)
set_property(TARGET zovra_formats_link_only PROPERTY INTERFACE_LINK_LIBRARIES $<LINK_ONLY:zovra_formats>)
foreach(_format IN LISTS ZOVRA_FORMATS)
    target_link_libraries(ZovraWidth_${_format} PRIVATE zovra_formats_link_only)
endforeach()

# Copies the built plug-ins to where Linux hosts look for them.
set(ZOVRA_ARTEFACTS "${CMAKE_BINARY_DIR}/ZovraWidth_artefacts/$<CONFIG>")
add_custom_target(install-plugins
    COMMAND ${CMAKE_COMMAND} -E make_directory "$ENV{HOME}/.vst3" "$ENV{HOME}/.lv2" "$ENV{HOME}/.local/bin"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "$ENV{HOME}/.vst3/ZOVRA Width.vst3" "$ENV{HOME}/.lv2/ZOVRA Width.lv2"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZOVRA_ARTEFACTS}/VST3/ZOVRA Width.vst3" "$ENV{HOME}/.vst3/ZOVRA Width.vst3"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZOVRA_ARTEFACTS}/LV2/ZOVRA Width.lv2" "$ENV{HOME}/.lv2/ZOVRA Width.lv2"
    COMMAND ${CMAKE_COMMAND} -E copy "${ZOVRA_ARTEFACTS}/Standalone/ZOVRA Width" "$ENV{HOME}/.local/bin/zovra-width-app"
    DEPENDS ZovraWidth_VST3 ZovraWidth_LV2 ZovraWidth_Standalone
    COMMENT "Installing ZOVRA Width into ~/.vst3, ~/.lv2 and ~/.local/bin"
    VERBATIM)

zovra_allow_sanitizer_runtime_from_host(ZovraWidth_VST3)
