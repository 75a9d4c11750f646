# A PNG with every skin image and every painted part of the editor, for review:
#   cmake --build build --target contact-sheet   (writes build/contact-sheet.png)
add_executable(zovra_contact_sheet
    tools/contactsheet/main.cpp
    tools/contactsheet/KitSheet.cpp
    tools/contactsheet/ControlsSheet.cpp
    tools/contactsheet/ScopeAndPresetsSheet.cpp)
target_link_libraries(zovra_contact_sheet PRIVATE zovra_support)
zovra_code_settings(zovra_contact_sheet)
zovra_use_framework_headers(zovra_contact_sheet)

add_custom_target(contact-sheet
    COMMAND zovra_contact_sheet "${PROJECT_BINARY_DIR}/contact-sheet.png"
    COMMENT "Drawing build/contact-sheet.png"
    VERBATIM)
if(ZOVRA_SANITIZE OR ZOVRA_FUZZ)
    # No test runs it; the instrumented builds leave it out.
    set_target_properties(zovra_contact_sheet PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
