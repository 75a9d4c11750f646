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
    target_link_libraries(zovra_warnings INTERFACE juce::juce_recommended_warning_flags)
    target_compile_options(zovra_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
    if(ZOVRA_WARNINGS_AS_ERRORS)
        target_compile_options(zovra_warnings INTERFACE -Werror)
    endif()
endif()

# The plug-in target also compiles the framework's modules, which keep their
# own flags: only our sources get ours.
function(zovra_warn_on_sources)
    get_target_property(_framework juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    get_target_property(_ours zovra_warnings INTERFACE_COMPILE_OPTIONS)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${_framework};${_ours}")
endfunction()
