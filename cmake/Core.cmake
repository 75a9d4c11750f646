# The signal core carries no framework type, so it builds (and is tested) on its own.
add_library(zovra_core STATIC Source/core/Imager.cpp Source/core/Engine.cpp)
target_include_directories(zovra_core PUBLIC Source/core)
target_link_libraries(zovra_core PRIVATE zovra_warnings)
set_target_properties(zovra_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
