# JUCE 8: a system package if one is installed, otherwise the folder named by
# ZOVRA_JUCE_DIR (scripts/setup.sh unpacks one into the user's cache).
if(DEFINED ENV{ZOVRA_JUCE_DIR})
    set(_zovra_juce_default "$ENV{ZOVRA_JUCE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    # Where scripts/setup.sh puts it when XDG_CACHE_HOME is set.
    set(_zovra_juce_default "$ENV{XDG_CACHE_HOME}/zovra-width/juce-8.0.6")
else()
    set(_zovra_juce_default "$ENV{HOME}/.cache/zovra-width/juce-8.0.6")
endif()
set(ZOVRA_JUCE_DIR "${_zovra_juce_default}" CACHE PATH "JUCE 8 source folder")

find_package(JUCE 8 CONFIG QUIET)
if(JUCE_FOUND)
    message(STATUS "Using system JUCE ${JUCE_VERSION}")
elseif(EXISTS "${ZOVRA_JUCE_DIR}/CMakeLists.txt")
    message(STATUS "Using JUCE from ${ZOVRA_JUCE_DIR}")
    add_subdirectory("${ZOVRA_JUCE_DIR}" juce EXCLUDE_FROM_ALL)
else()
    message(FATAL_ERROR "JUCE 8 not found. Run scripts/setup.sh, or pass -DZOVRA_JUCE_DIR=/path/to/JUCE")
endif()
