# Helpers for the Qtractor sessions (tests/daw/qtractor_session_test.sh, run by
# scripts/hosts.sh with the plain build): a stand-in for the ALSA sequencer,
# preloaded into Qtractor on machines without sound devices, and a watcher
# that prints the X errors any client receives. Both are plain C.
if(NOT ZOVRA_SANITIZE AND NOT ZOVRA_FUZZ AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(X11 REQUIRED)
    if(NOT X11_Xtst_FOUND)
        message(FATAL_ERROR "the X RECORD client library is missing (Debian package libxtst-dev)")
    endif()
    set(_daw_warnings -Wall -Wextra)
    if(ZOVRA_WARNINGS_AS_ERRORS)
        list(APPEND _daw_warnings -Werror)
    endif()

    add_library(zovra_alsa_seq_stub MODULE tests/daw/alsa_seq_stub.c)
    # The stubs keep the library's signatures and ignore most arguments.
    target_compile_options(zovra_alsa_seq_stub PRIVATE ${_daw_warnings} -Wno-unused-parameter)
    set_target_properties(zovra_alsa_seq_stub PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

    add_executable(x_error_watch tests/daw/x_error_watch.c)
    target_compile_options(x_error_watch PRIVATE ${_daw_warnings})
    target_link_libraries(x_error_watch PRIVATE X11::X11 X11::Xtst)
endif()
