# The LV2 is our own wrapper (cmake/Lv2.cmake), with the parameters as control ports.
set(ZOVRA_FORMATS VST3 Standalone)
if(APPLE)
    list(APPEND ZOVRA_FORMATS AU)
endif()

juce_add_plugin(ZovraWidth
    COMPANY_NAME "ZOVRA"
    COMPANY_WEBSITE "https://zovra.audio"
    BUNDLE_ID "audio.zovra.width"
    PRODUCT_NAME "ZOVRA Width"
    DESCRIPTION "Stereo width per band with a safe mono sum"
    PLUGIN_MANUFACTURER_CODE Zovr
    PLUGIN_CODE Zwid
    FORMATS ${ZOVRA_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    AU_EXPORT_PREFIX ZOVRA_Width
    AU_MAIN_TYPE kAudioUnitType_Effect
    VST3_CATEGORIES Fx Spatial)

# Sources in layers: the plug-in (processor, parameters, saved state, presets),
# the UI kit, and the editor built from it. The signal core is its own target.
set(ZOVRA_PLUGIN_SOURCES
    Source/plugin/PluginParameters.cpp
    Source/plugin/PluginProcessor.cpp
    Source/plugin/ProcessBlock.cpp
    Source/plugin/Presets.cpp
    Source/plugin/SavedState.cpp
    Source/ui/UiKit.cpp
    Source/ui/TandemLook.cpp
    Source/ui/Knob.cpp
    Source/ui/LevelMeter.cpp
    Source/ui/StillLayer.cpp
    Source/ui/RackPanel.cpp
    Source/editor/WidthScope.cpp
    Source/editor/PresetBar.cpp
    Source/editor/ZoomSetting.cpp
    Source/editor/PluginEditor.cpp)
target_sources(ZovraWidth PRIVATE ${ZOVRA_PLUGIN_SOURCES})
target_include_directories(ZovraWidth PRIVATE Source/plugin Source/ui Source/editor)
zovra_warn_on_sources(${ZOVRA_PLUGIN_SOURCES})

# The shared-code target is the one library holding the framework: the plug-in
# formats, the tests, the benchmarks and the tools all link it, so the modules
# are compiled once per build. Hosting is on so the host tests can load the
# built binaries through the same framework.
target_compile_definitions(ZovraWidth PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_DISPLAY_SPLASH_SCREEN=0)

target_link_libraries(ZovraWidth
    PRIVATE
        zovra_core
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_plugin_client
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags)

if(UNIX AND NOT APPLE)
    # Debian's JUCE takes FLAC and Ogg Vorbis from the system.
    target_link_libraries(ZovraWidth PUBLIC FLAC vorbisenc vorbisfile vorbis ogg)
endif()

# Consumers of the shared code (tests, benchmarks, tools) compile against the
# same definitions and include paths as the plug-in itself.
add_library(zovra_plugin_code INTERFACE)
target_link_libraries(zovra_plugin_code INTERFACE ZovraWidth zovra_core)
target_compile_definitions(zovra_plugin_code INTERFACE $<TARGET_PROPERTY:ZovraWidth,COMPILE_DEFINITIONS>)
target_include_directories(zovra_plugin_code INTERFACE $<TARGET_PROPERTY:ZovraWidth,INCLUDE_DIRECTORIES>)
target_compile_options(zovra_plugin_code INTERFACE $<TARGET_PROPERTY:ZovraWidth,COMPILE_OPTIONS>)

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

zovra_allow_sanitizer_runtime_from_host(ZovraWidth_VST3 ZovraWidth_LV2)
zovra_sanitizer_framework_exceptions()
