# Warnings for every target we write: the framework's recommended set plus our
# own. Signed/unsigned conversions stay quiet: container sizes and the
# framework's int-based sizes meet everywhere, and the casts would hide more
# than they show. ZOVRA_WARNINGS_AS_ERRORS (on in CI) turns them into errors;
# leave it off on compilers newer than CI's, which warn about more.
add_library(zovra_warnings INTERFACE)
if(MSVC)
    target_compile_options(zovra_warnings INTERFACE /W4)
    if(ZOVRA_WARNINGS_AS_ERRORS)
        target_compile_options(zovra_warnings INTERFACE /WX)
    endif()
else()
    # Ours after the framework's, so ours win where the two disagree.
    get_target_property(_framework juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    target_compile_options(zovra_warnings INTERFACE ${_framework} -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(zovra_warnings INTERFACE -Winvalid-pch)
    endif()
    if(ZOVRA_WARNINGS_AS_ERRORS)
        target_compile_options(zovra_warnings INTERFACE -Werror)
    endif()
endif()

# How every target of ours that uses the framework compiles: position-independent
# and with hidden symbols, as the framework and the plug-in modules are, so one
# set of precompiled framework headers serves them all (compilers refuse or
# ignore a precompiled header made with other settings; with warnings as errors,
# an ignored one fails the build instead of silently slowing it).
function(zovra_code_settings target)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "EXECUTABLE" AND NOT MSVC)
        # Code for a library, not -fPIE: the header is made for the libraries.
        target_compile_options(${target} PRIVATE -fPIC)
    else()
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${target} PRIVATE zovra_warnings)
endfunction()
