# CPack: the Debian package (scripts/package.sh also makes the portable archive).
# Installs under /usr; runtime dependencies come from dpkg-shlibdeps on the binaries.
if(UNIX AND NOT APPLE)
    set(CPACK_PACKAGE_NAME "zovra-width")
    set(CPACK_PACKAGE_VENDOR "ZOVRA")
    set(CPACK_PACKAGE_CONTACT "ZOVRA <https://zovra.audio>")
    set(CPACK_PACKAGE_VERSION "${ZOVRA_VERSION}")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stereo width per band with a safe mono sum (VST3, LV2, CLAP, Standalone)")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_STRIP_FILES ON)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/dist")

    # The commit goes into the version, so two builds of one release differ visibly.
    set(CPACK_DEBIAN_PACKAGE_VERSION "${ZOVRA_VERSION}+git${ZOVRA_COMMIT}")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zovra.audio")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # CPack words it as Debian wants: the summary first, then these paragraphs.
    set(CPACK_PACKAGE_DESCRIPTION
"ZOVRA Width works in mid/side: the side signal is split into low, mid and
high bands, each with its own width, plus an overall width, while the mid
signal, and so the mono sum, stays untouched. With stereoize, bass mono,
mix, gain match and seventeen factory presets.

This package holds the VST3, LV2 and CLAP plug-ins, the Standalone app
(zovra-width-app) and the command-line renderer and analyser zovra-width.
Built from commit ${ZOVRA_COMMIT}.")

    include(CPack)
endif()
