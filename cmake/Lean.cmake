# What ships exports only its format's entry points: inside one host process,
# two plug-ins exporting the same names (the framework, for one) may end up
# calling each other's code. With the rest local, the linker also drops what
# nothing reaches. Each file that defines a shipped target applies these to it.
if(UNIX AND NOT APPLE AND NOT ZOVRA_SANITIZE AND NOT ZOVRA_FUZZ)
    set(ZOVRA_LEAN ON)
else()
    set(ZOVRA_LEAN OFF)
endif()

# Code that ends up in a shipped binary: one section per function and object,
# so the linker can drop what nothing calls.
function(zovra_lean_objects target)
    if(ZOVRA_LEAN)
        target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    endif()
endfunction()

# A plug-in module: exports what MAP names and nothing else, and sheds dead code.
function(zovra_lean_module target map)
    if(ZOVRA_LEAN)
        target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--gc-sections)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
    endif()
endfunction()

# An executable exports nothing of its own already; it only sheds dead code.
function(zovra_lean_executable target)
    if(ZOVRA_LEAN)
        target_link_options(${target} PRIVATE -Wl,--gc-sections)
    endif()
endfunction()
