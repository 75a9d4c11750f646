# cmake -DSOURCE=<Source folder> -DLAYERS=<layer|...> -P check_includes.cmake
# Fails naming every quoted include under SOURCE that does not start with a
# layer's folder, or that climbs out of one. The skin images' generated header
# is the one exception.
set(_layers "${LAYERS}")
file(GLOB_RECURSE _files "${SOURCE}/*.h" "${SOURCE}/*.cpp")
set(_bad)
foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _includes)
        if((NOT _line MATCHES "\"(${_layers})/[^\"]+\"" OR _line MATCHES "\\.\\.")
           AND NOT _line MATCHES "\"ZovraArt\\.h\"")
            file(RELATIVE_PATH _name "${SOURCE}" "${_file}")
            list(APPEND _bad "${_name}: ${_line}")
        endif()
    endforeach()
endforeach()
if(_bad)
    list(JOIN _bad "\n  " _text)
    message(FATAL_ERROR "Includes that do not name their layer:\n  ${_text}")
endif()
list(LENGTH _files _count)
message(STATUS "${_count} files, every include names its layer")
