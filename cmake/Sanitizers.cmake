# Instrumented builds for the reliability checks. Applied to every target,
# the framework included, so reports cover the whole plug-in.
set(ZOVRA_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
option(ZOVRA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(ZOVRA_SANITIZE)
    add_compile_options(-fsanitize=${ZOVRA_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${ZOVRA_SANITIZE})
    if(ZOVRA_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

if(ZOVRA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZOVRA_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
