# What ships exports only its format's entry points: inside one host process,
# two plug-ins exporting the same names (the framework, for one) may end up
# calling each other's code. With the rest local, the linker also drops what
# nothing reaches.
if(UNIX AND NOT APPLE AND NOT ZOVRA_SANITIZE AND NOT ZOVRA_FUZZ)
    # The wrappers too: without the framework's hosting, the VST3 wrapper
    # compiles the parts of the VST3 SDK it uses itself.
    get_property(_layers GLOBAL PROPERTY ZOVRA_LAYER_TARGETS)
    foreach(_target ZovraWidth ${_layers} ZovraWidth_VST3 ZovraWidth_LV2 ZovraWidth_Standalone)
        target_compile_options(${_target} PRIVATE -ffunction-sections -fdata-sections)
    endforeach()

    set(_maps "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
    foreach(_pair "ZovraWidth_VST3:vst3" "ZovraWidth_LV2:lv2")
        string(REPLACE ":" ";" _pair "${_pair}")
        list(GET _pair 0 _target)
        list(GET _pair 1 _map)
        target_link_options(${_target} PRIVATE -Wl,--version-script=${_maps}/${_map}.map)
        set_property(TARGET ${_target} APPEND PROPERTY LINK_DEPENDS ${_maps}/${_map}.map)
    endforeach()

    # Executables export nothing of their own already; they only shed dead code.
    foreach(_target ZovraWidth_VST3 ZovraWidth_LV2 ZovraWidth_Standalone zovra-width)
        target_link_options(${_target} PRIVATE -Wl,--gc-sections)
    endforeach()
endif()
