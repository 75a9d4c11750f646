# zovra-width: renders audio files through the plug-in's engine and reports
# their mono compatibility. It links the signal core and the one compiled
# framework, from which it takes the file, audio and graphics modules: no
# processor, no editor, no UI kit.
add_executable(zovra-width
    tools/cli/main.cpp
    tools/cli/Arguments.cpp
    tools/cli/AudioFiles.cpp
    tools/cli/Parameters.cpp
    tools/cli/Render.cpp
    tools/cli/Analyze.cpp
    tools/cli/Report.cpp
    tools/cli/Plot.cpp
    tools/cli/Progress.cpp)
set_target_properties(zovra-width PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
target_link_libraries(zovra-width PRIVATE zovra_core zovra_framework)
zovra_code_settings(zovra-width)
zovra_use_framework_headers(zovra-width)
zovra_lean_executable(zovra-width)
if(UNIX AND NOT APPLE)
    # The framework names every library its modules use; only those it calls stay.
    target_link_options(zovra-width PRIVATE "LINKER:--as-needed")
endif()

# Only main.cpp sees the commit, so a new commit recompiles one file.
set_source_files_properties(tools/cli/main.cpp PROPERTIES
    COMPILE_DEFINITIONS "ZOVRA_VERSION=\"${ZOVRA_VERSION}\";ZOVRA_COMMIT=\"${ZOVRA_COMMIT}\"")
