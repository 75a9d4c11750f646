# The plugin layer: the processor, its parameters, saved state and presets.
zovra_add_layer(zovra_plugin plugin
    SOURCES
        Source/plugin/PluginParameters.cpp
        Source/plugin/PluginProcessor.cpp
        Source/plugin/ProcessBlock.cpp
        Source/plugin/Presets.cpp
        Source/plugin/SavedState.cpp
    LINKS zovra_core zovra_framework)
