# Instrumented builds for the reliability checks. Applied to every target,
# the framework included, so reports cover the whole plug-in.
set(ZOVRA_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
option(ZOVRA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(ZOVRA_SANITIZE)
    # Line tables are all a report's stack needs; full debug information
    # would double what these builds compile and store.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(_zovra_debug_info -gline-tables-only)
    else()
        set(_zovra_debug_info -g1)
    endif()
    add_compile_options(-fsanitize=${ZOVRA_SANITIZE} -fno-omit-frame-pointer ${_zovra_debug_info})
    add_link_options(-fsanitize=${ZOVRA_SANITIZE})
    if(ZOVRA_SANITIZE MATCHES "undefined")
        # The framework's bundled LV2 host libraries (C code) call callbacks through
        # loosely typed function pointers, which clang's function check reports.
        add_compile_options(-fno-sanitize-recover=undefined -fno-sanitize=function)
    endif()
endif()

if(ZOVRA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZOVRA_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The plug-in modules get their sanitizer runtime from the host executable that
# loads them, so their links must allow those symbols to stay undefined.
function(zovra_allow_sanitizer_runtime_from_host)
    if(ZOVRA_SANITIZE OR ZOVRA_FUZZ)
        foreach(target IN LISTS ARGN)
            if(TARGET ${target})
                target_link_options(${target} PRIVATE -Wl,-z,undefs)
            endif()
        endforeach()
    endif()
endfunction()

# The framework's FLAC decoder shifts negative samples left, which C++17 leaves
# undefined and every compiler we ship with does as expected (C++20 defines it).
# Only that one check is switched off, and only for the audio formats module.
function(zovra_sanitizer_framework_exceptions)
    if(ZOVRA_SANITIZE MATCHES "undefined" AND TARGET juce::juce_audio_formats)
        get_target_property(_sources juce::juce_audio_formats INTERFACE_SOURCES)
        foreach(_source IN LISTS _sources)
            if(_source MATCHES "juce_audio_formats\\.cpp$")
                set_source_files_properties("${_source}" PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
            endif()
        endforeach()
    endif()
endfunction()
