# The release a build belongs to: the project's version and the commit it was
# configured from ("unknown" outside a git checkout). Configuring again when
# HEAD moves keeps `zovra-width --version` and the packages' names honest.
set(ZOVRA_COMMIT "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=10 HEAD
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE _commit OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _result ERROR_QUIET)
    if(_result EQUAL 0 AND _commit)
        set(ZOVRA_COMMIT "${_commit}")
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --symbolic-full-name HEAD
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            OUTPUT_VARIABLE _branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        foreach(_name HEAD ${_branch} packed-refs)
            execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --path-format=absolute --git-path ${_name}
                WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(_path AND EXISTS "${_path}")
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_path}")
            endif()
        endforeach()
    endif()
endif()
set(ZOVRA_VERSION "${PROJECT_VERSION}")
message(STATUS "ZOVRA Width ${ZOVRA_VERSION} (${ZOVRA_COMMIT})")
