find_package(benchmark REQUIRED)

add_executable(zovra_benchmarks benches/process_block_bench.cpp)
target_link_libraries(zovra_benchmarks PRIVATE zovra_plugin_code zovra_warnings benchmark::benchmark)

# The editor's painting with the software renderer (needs no display).
add_executable(zovra_editor_benchmarks benches/editor_bench.cpp)
target_link_libraries(zovra_editor_benchmarks PRIVATE zovra_support zovra_warnings benchmark::benchmark)
