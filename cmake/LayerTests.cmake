# The layers hold: each row builds a small file with one layer's own include
# flags, at test time. An upward include must fail because the header is not
# there to find; the same layer's headers (and through them the lower layers')
# must compile the same way, so the failures have no other cause.
set(_probes "${PROJECT_BINARY_DIR}/layers/probes")

function(zovra_layer_probe name target text)
    set(_source "${_probes}/${name}.cpp")
    file(CONFIGURE OUTPUT "${_source}" CONTENT "${text}\n" @ONLY)
    add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL "${_source}")
    target_link_libraries(layer_probe_${name} PRIVATE ${target})
    add_test(NAME Layers.${name}
             COMMAND ${CMAKE_COMMAND} --build "${PROJECT_BINARY_DIR}" --config $<CONFIG> --target layer_probe_${name})
    # One build tool at a time in the build folder.
    set_tests_properties(Layers.${name} PROPERTIES RESOURCE_LOCK zovra_build_folder)
endfunction()

# test, the layer's target, a header above the layer or beyond its reach
set(_upward
    "UpwardIncludeFails.core\;zovra_core\;plugin/Readings.h"
    "FrameworkIncludeFails.core\;zovra_core\;juce_core/juce_core.h"
    "UpwardIncludeFails.plugin\;zovra_plugin\;ui/UiKit.h"
    "UpwardIncludeFails.ui\;zovra_ui\;editor/PluginEditor.h"
    "UpwardIncludeFails.editor\;zovra_editor\;formats/lv2/Lv2Ports.h")
foreach(_row IN LISTS _upward)
    list(GET _row 0 _name)
    list(GET _row 1 _target)
    list(GET _row 2 _header)
    zovra_layer_probe(${_name} ${_target} "#include \"${_header}\"")
    string(REPLACE "." "\\." _pattern "${_header}")
    # GCC's wording, then clang's.
    set_tests_properties(Layers.${_name} PROPERTIES
        PASS_REGULAR_EXPRESSION "${_pattern}: No such file or directory;'${_pattern}' file not found")
endforeach()

set(_own core:zovra_core plugin:zovra_plugin ui:zovra_ui editor:zovra_editor)
# The CLAP's code links the LV2's, so it sees the whole formats layer.
if(TARGET zovra_clap_code)
    list(APPEND _own formats:zovra_clap_code)
elseif(TARGET zovra_lv2_code)
    list(APPEND _own formats:zovra_lv2_code)
endif()
foreach(_pair IN LISTS _own)
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _layer)
    list(GET _pair 1 _target)
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/Source" "Source/${_layer}/*.h")
    list(TRANSFORM _headers REPLACE "(.+)" "#include \"\\1\"")
    list(JOIN _headers "\n" _text)
    zovra_layer_probe(OwnLayerIncludesCompile.${_layer} ${_target} "${_text}")
endforeach()

# Includes of our headers name their layer, so the include roots decide what a
# layer sees; a relative path ("../editor/...") would go around them.
string(REPLACE ";" "|" _layers "${ZOVRA_LAYERS}")
add_test(NAME Layers.IncludesNameTheirLayer
         COMMAND ${CMAKE_COMMAND} "-DSOURCE=${PROJECT_SOURCE_DIR}/Source" "-DLAYERS=${_layers}"
                 -P "${PROJECT_SOURCE_DIR}/tests/layers/check_includes.cmake")
