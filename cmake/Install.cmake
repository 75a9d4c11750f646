# `cmake --install`: the conventional Linux layout under the prefix (/usr for
# the Debian package). Command names carry no spaces, so the Standalone app
# is installed as zovra-width-app.
if(UNIX AND NOT APPLE)
    include(GNUInstallDirs)
    set(_artefacts "${PROJECT_BINARY_DIR}/ZovraWidth_artefacts/$<CONFIG>")
    set(_packaging "${PROJECT_SOURCE_DIR}/packaging")
    set(_generated "${PROJECT_BINARY_DIR}/packaging")

    # scripts/build.sh: the plug-ins where Linux hosts look for them, the app
    # and the command line in ~/.local/bin.
    set(_home "$ENV{HOME}")
    set(_clap_install)
    set(_clap_depends)
    if(TARGET ZovraWidth_CLAP)
        set(_clap_install
            COMMAND ${CMAKE_COMMAND} -E make_directory "${_home}/.clap"
            COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:ZovraWidth_CLAP>" "${_home}/.clap/ZOVRA Width.clap")
        set(_clap_depends ZovraWidth_CLAP)
    endif()
    add_custom_target(install-plugins
        COMMAND ${CMAKE_COMMAND} -E make_directory "${_home}/.vst3" "${_home}/.lv2" "${_home}/.local/bin"
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${_home}/.vst3/ZOVRA Width.vst3" "${_home}/.lv2/ZOVRA Width.lv2"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${_artefacts}/VST3/ZOVRA Width.vst3" "${_home}/.vst3/ZOVRA Width.vst3"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${_artefacts}/LV2/ZOVRA Width.lv2" "${_home}/.lv2/ZOVRA Width.lv2"
        COMMAND ${CMAKE_COMMAND} -E copy "${_artefacts}/Standalone/ZOVRA Width" "${_home}/.local/bin/zovra-width-app"
        COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:zovra-width>" "${_home}/.local/bin/zovra-width"
        ${_clap_install}
        DEPENDS ZovraWidth_VST3 ZovraWidth_LV2 ZovraWidth_Standalone zovra-width ${_clap_depends}
        COMMENT "Installing ZOVRA Width into ~/.vst3, ~/.lv2, ~/.clap and ~/.local/bin"
        VERBATIM)

    # Hosts look in lib/vst3 and lib/lv2 whatever the distribution's libdir.
    install(DIRECTORY "${_artefacts}/VST3/ZOVRA Width.vst3" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
    install(DIRECTORY "${_artefacts}/LV2/ZOVRA Width.lv2" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
    # CLAP hosts look in lib/clap, as they do in ~/.clap.
    if(TARGET ZovraWidth_CLAP)
        install(PROGRAMS "$<TARGET_FILE:ZovraWidth_CLAP>" DESTINATION lib/clap)
    endif()
    install(TARGETS zovra-width RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(PROGRAMS "$<TARGET_FILE:ZovraWidth_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME zovra-width-app)

    # Release builds have no debug information; the symbol tables go as well.
    # The bundles are directories, which --strip alone would not reach.
    install(CODE "
        set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        foreach(_file \"lib/vst3/ZOVRA Width.vst3/Contents/x86_64-linux/ZOVRA Width.so\"
                      \"lib/lv2/ZOVRA Width.lv2/libZOVRA Width.so\"
                      \"lib/clap/ZOVRA Width.clap\"
                      \"${CMAKE_INSTALL_BINDIR}/zovra-width\" \"${CMAKE_INSTALL_BINDIR}/zovra-width-app\")
            if(EXISTS \"\${_root}/\${_file}\")
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${_root}/\${_file}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()
        endforeach()")

    # The manual page is written from the tool's own --help.
    add_custom_command(OUTPUT "${_generated}/zovra-width.1"
        COMMAND ${CMAKE_COMMAND} "-DCLI=$<TARGET_FILE:zovra-width>"
            "-DIN=${_packaging}/zovra-width.1.in" "-DOUT=${_generated}/zovra-width.1"
            "-DZOVRA_VERSION=${ZOVRA_VERSION}" "-DZOVRA_COMMIT=${ZOVRA_COMMIT}"
            -P "${_packaging}/man.cmake"
        DEPENDS zovra-width "${_packaging}/zovra-width.1.in" "${_packaging}/man.cmake"
        VERBATIM)
    set(_extras "${_generated}/zovra-width.1")
    install(FILES "${_generated}/zovra-width.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # The app's icon is the skin's rack knob, scaled.
    find_program(ZOVRA_CONVERT convert)
    if(ZOVRA_CONVERT)
        foreach(_size 48 128)
            set(_icon "${_generated}/icons/${_size}/zovra-width.png")
            add_custom_command(OUTPUT "${_icon}"
                COMMAND ${CMAKE_COMMAND} -E make_directory "${_generated}/icons/${_size}"
                COMMAND "${ZOVRA_CONVERT}" "${PROJECT_SOURCE_DIR}/Resources/rack_knob.png"
                    -resize ${_size}x${_size} -strip -define png:exclude-chunks=date,time "${_icon}"
                DEPENDS "${PROJECT_SOURCE_DIR}/Resources/rack_knob.png"
                VERBATIM)
            list(APPEND _extras "${_icon}")
            install(FILES "${_icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
        endforeach()
    else()
        message(WARNING "ImageMagick's convert not found: the Standalone app installs without an icon")
    endif()
    install(FILES "${_packaging}/audio.zovra.width.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

    # Instrumented builds are never installed; they skip the extras.
    if(ZOVRA_SANITIZE OR ZOVRA_FUZZ)
        add_custom_target(zovra-width-extras DEPENDS ${_extras})
    else()
        add_custom_target(zovra-width-extras ALL DEPENDS ${_extras})
    endif()
endif()
