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
    if(ZOVRA_WARNINGS_AS_ERRORS)
        target_compile_options(zovra_warnings INTERFACE -Werror)
    endif()
endif()
