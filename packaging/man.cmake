# Writes the manual page from the template and the built tool's own --help,
# so the two cannot drift apart. Called with CLI, IN, OUT, ZOVRA_VERSION,
# and ZOVRA_COMMIT.
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CLI} --help failed: ${result}")
endif()
string(REGEX REPLACE "^[^\n]*\n\n" "" help "${help}")      # the NAME line says it already
string(REGEX REPLACE "\n+$" "" help "${help}")
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
# A line starting with a dot or quote would be read as a request.
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
set(ZOVRA_HELP "${help}")
configure_file("${IN}" "${OUT}" @ONLY)
