# The signal core carries no framework type, so it builds (and is tested) on its own.
zovra_add_layer(zovra_core core SOURCES Source/core/Imager.cpp Source/core/Engine.cpp)
