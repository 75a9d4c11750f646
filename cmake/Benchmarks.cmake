find_package(benchmark REQUIRED)

add_executable(zovra_benchmarks benches/process_block_bench.cpp)
target_link_libraries(zovra_benchmarks PRIVATE zovra_plugin_code benchmark::benchmark)
