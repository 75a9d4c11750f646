# The framework's modules, compiled once per build with the plug-in's settings
# in the shared-code target JUCE's plug-in helper makes (ZovraWidth): the
# plug-in formats, the layers, the tests, the benchmarks and the tools all link
# that one library through zovra_framework. Our own code is in the layers; the
# formats add it (cmake/Formats.cmake). No plug-in hosting: that is for tests
# only (zovra_test_hosting, cmake/Tests.cmake).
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

target_compile_definitions(ZovraWidth PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0)

target_link_libraries(ZovraWidth
    PRIVATE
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

zovra_pass_on_framework(zovra_framework ZovraWidth)
zovra_sanitizer_framework_exceptions()
