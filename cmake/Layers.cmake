# Sources in layers, each one library: core <- plugin <- ui <- editor <- formats.
# A layer compiles against an include root of its own (build/layers/<layer>/)
# holding links named after the Source folders it may use, so includes name
# their layer ("core/Imager.h") and a higher layer's header is not there to find.
set(ZOVRA_LAYERS core plugin ui editor formats)
set(ZOVRA_LAYER_ROOTS "${CMAKE_BINARY_DIR}/layers")

# zovra_add_layer(TARGET LAYER SOURCES ... [LINKS ...])
function(zovra_add_layer target layer)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;LINKS")
    list(FIND ZOVRA_LAYERS ${layer} _index)
    if(_index LESS 0)
        message(FATAL_ERROR "zovra_add_layer: no layer ${layer}")
    endif()

    set(_root "${ZOVRA_LAYER_ROOTS}/${layer}")
    file(MAKE_DIRECTORY "${_root}")
    foreach(_name IN LISTS ZOVRA_LAYERS)
        list(FIND ZOVRA_LAYERS ${_name} _other)
        if(_other GREATER _index)
            file(REMOVE "${_root}/${_name}") # the link alone, never what it points to
        else()
            file(CREATE_LINK "${CMAKE_SOURCE_DIR}/Source/${_name}" "${_root}/${_name}" SYMBOLIC)
        endif()
    endforeach()

    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${_root}")
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE zovra_warnings)
    # Linked into the plug-in modules, built as the framework is.
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    set_property(GLOBAL APPEND PROPERTY ZOVRA_LAYER_TARGETS ${target})
endfunction()

# Passes a compiled copy of the framework on to whatever links the result: its
# archive, headers and definitions, never its module sources (the framework's
# module targets compile their sources into every target that links them).
function(zovra_pass_on_framework name compiled)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${compiled})
    target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${compiled},COMPILE_DEFINITIONS>)
    target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${compiled},INCLUDE_DIRECTORIES>)
    target_compile_options(${name} INTERFACE $<TARGET_PROPERTY:${compiled},COMPILE_OPTIONS>)
endfunction()
