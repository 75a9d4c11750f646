# The framework's modules, compiled once per build with the plug-in's settings
# in the shared-code target JUCE's plug-in helper makes (ZovraWidth), and the
# format wrappers the same helper makes (ZovraWidth_VST3, _Standalone, _AU).
# The layers, the tests, the benchmarks and the tools all use that one compiled
# framework through zovra_framework. Our own code is in the layers; the wrappers
# reach it through the entry (cmake/Formats.cmake). No plug-in hosting: that is
# for tests only (zovra_test_hosting, cmake/Tests.cmake).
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

# The framework's configuration, for the modules and for all code using them.
set(ZOVRA_FRAMEWORK_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0)
target_compile_definitions(ZovraWidth PUBLIC ${ZOVRA_FRAMEWORK_CONFIG})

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
zovra_lean_objects(ZovraWidth)
zovra_sanitizer_framework_exceptions()

# What code using the compiled framework needs: its archive and the definitions
# JUCE exports with it (linking ZovraWidth), the modules' headers, and the few
# settings the shared code keeps to itself, declared here so both sides of the
# link see the framework's classes alike.
add_library(zovra_framework INTERFACE)
target_link_libraries(zovra_framework INTERFACE ZovraWidth)
target_include_directories(zovra_framework INTERFACE "${JUCE_MODULES_DIR}")
set(_zovra_all_kinds AAX AU AUv3 LV2 Standalone Unity VST VST3)
foreach(_kind IN LISTS _zovra_all_kinds)
    if(_kind IN_LIST ZOVRA_FORMATS)
        target_compile_definitions(zovra_framework INTERFACE JucePlugin_Build_${_kind}=1)
    else()
        target_compile_definitions(zovra_framework INTERFACE JucePlugin_Build_${_kind}=0)
    endif()
endforeach()
target_compile_definitions(zovra_framework INTERFACE JUCE_SHARED_CODE=1)

# The wrappers: each compiles with its own format's settings, which the shared
# code's (carried by the layers) would contradict, so the entry reaches them for
# linking only (zovra_formats_link_only, cmake/Formats.cmake).
foreach(_format IN LISTS ZOVRA_FORMATS)
    target_link_libraries(ZovraWidth_${_format} PRIVATE zovra_formats_link_only)
    zovra_lean_objects(ZovraWidth_${_format})
endforeach()
zovra_lean_module(ZovraWidth_VST3 "${PROJECT_SOURCE_DIR}/packaging/vst3.map")
zovra_lean_executable(ZovraWidth_Standalone)
zovra_allow_sanitizer_runtime_from_host(ZovraWidth_VST3)
if(ZOVRA_SANITIZE OR ZOVRA_FUZZ)
    # No test runs the app; the instrumented builds leave it out.
    set_target_properties(ZovraWidth_Standalone PROPERTIES EXCLUDE_FROM_ALL ON)
    # The framework's code unoptimised: every check is still compiled in, and its
    # largest files build three times as fast (our own code keeps -O1).
    foreach(_target ZovraWidth ZovraWidth_VST3 juce_vst3_helper)
        if(TARGET ${_target})
            target_compile_options(${_target} PRIVATE -O0)
        endif()
    endforeach()
endif()

# The framework's headers, precompiled once per build and shared by every
# target of ours that uses them (zovra_use_framework_headers). Reusing targets
# compile as the layers do (zovra_code_settings), which the compilers require.
set(ZOVRA_FRAMEWORK_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_audio_processors/juce_audio_processors.h>)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/precompiled/donor.cpp"
     CONTENT "// Compiles the precompiled framework headers; nothing else.\n")
add_library(zovra_framework_headers OBJECT "${PROJECT_BINARY_DIR}/precompiled/donor.cpp")
target_link_libraries(zovra_framework_headers PRIVATE zovra_framework)
zovra_code_settings(zovra_framework_headers)
target_precompile_headers(zovra_framework_headers PRIVATE ${ZOVRA_FRAMEWORK_HEADERS})

# zovra_use_framework_headers(TARGET): TARGET's sources start from the
# precompiled framework headers. A source that must set the framework's options
# before including it opts out with the source property SKIP_PRECOMPILE_HEADERS.
function(zovra_use_framework_headers target)
    if(ZOVRA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM zovra_framework_headers)
    endif()
endfunction()
