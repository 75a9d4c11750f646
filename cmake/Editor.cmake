# The editor: the plug-in window built from the kit, the scope and the preset bar.
zovra_add_layer(zovra_editor editor
    SOURCES
        Source/editor/WidthScope.cpp
        Source/editor/PresetBar.cpp
        Source/editor/ZoomSetting.cpp
        Source/editor/PluginEditor.cpp
    LINKS zovra_ui)
