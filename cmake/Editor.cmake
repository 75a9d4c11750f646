# The editor: the plug-in window built from the kit, the scope and the preset bar.
zovra_add_layer(zovra_editor editor
    SOURCES
        Source/editor/WidthScope.cpp
        Source/editor/PresetBar.cpp
        Source/editor/ZoomSetting.cpp
        Source/editor/PluginEditor.cpp
        Source/editor/EmbeddedWindow.cpp
    LINKS zovra_ui)
# It includes the window system's declarations, which the precompiled headers leave out.
set_source_files_properties(Source/editor/EmbeddedWindow.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
