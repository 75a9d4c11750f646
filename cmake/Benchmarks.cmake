find_package(benchmark REQUIRED)

add_executable(zovra_benchmarks benches/process_block_bench.cpp benches/BenchmarkMain.cpp)
target_link_libraries(zovra_benchmarks PRIVATE zovra_support benchmark::benchmark)
zovra_code_settings(zovra_benchmarks)
zovra_use_framework_headers(zovra_benchmarks)

# The editor's painting with the software renderer (needs no display).
add_executable(zovra_editor_benchmarks benches/editor_bench.cpp benches/BenchmarkMain.cpp)
target_link_libraries(zovra_editor_benchmarks PRIVATE zovra_support benchmark::benchmark)
zovra_code_settings(zovra_editor_benchmarks)
zovra_use_framework_headers(zovra_editor_benchmarks)

# The LV2 through lilv beside the processor in-process (needs the built bundle).
if(TARGET ZovraWidth_LV2)
    if(NOT TARGET PkgConfig::LILV)
        find_package(PkgConfig REQUIRED)
        pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
    endif()
    add_executable(zovra_lv2_benchmarks benches/lv2_run_bench.cpp benches/BenchmarkMain.cpp)
    target_include_directories(zovra_lv2_benchmarks BEFORE PRIVATE "${ZOVRA_LV2_HEADERS}")
    target_link_libraries(zovra_lv2_benchmarks PRIVATE zovra_plugin benchmark::benchmark PkgConfig::LILV)
    zovra_code_settings(zovra_lv2_benchmarks)
    zovra_use_framework_headers(zovra_lv2_benchmarks)
    target_compile_definitions(zovra_lv2_benchmarks PRIVATE ZOVRA_LV2_PATH="${ZOVRA_LV2_BUNDLE}" ZOVRA_LV2_URI="${ZOVRA_LV2_URI}")
    add_dependencies(zovra_lv2_benchmarks ZovraWidth_LV2)

    # What the LV2 costs a host while activated and idle (CPU, context switches); lilv only.
    add_executable(zovra_lv2_idle benches/lv2_idle.cpp)
    target_include_directories(zovra_lv2_idle BEFORE PRIVATE "${ZOVRA_LV2_HEADERS}")
    target_link_libraries(zovra_lv2_idle PRIVATE zovra_warnings PkgConfig::LILV)
    target_compile_definitions(zovra_lv2_idle PRIVATE ZOVRA_LV2_PATH="${ZOVRA_LV2_BUNDLE}" ZOVRA_LV2_URI="${ZOVRA_LV2_URI}")
    add_dependencies(zovra_lv2_idle ZovraWidth_LV2)
endif()

# The built .clap's process() beside the engine alone, in one run (the CLAP
# host of the tests, opened by path; no framework in this program).
if(TARGET ZovraWidth_CLAP)
    add_executable(zovra_clap_benchmarks benches/clap_process_bench.cpp)
    target_include_directories(zovra_clap_benchmarks PRIVATE tests/clap Source)
    target_include_directories(zovra_clap_benchmarks SYSTEM BEFORE PRIVATE "${ZOVRA_CLAP_HEADERS}")
    target_link_libraries(zovra_clap_benchmarks PRIVATE zovra_core zovra_warnings benchmark::benchmark dl)
    target_compile_definitions(zovra_clap_benchmarks PRIVATE ZOVRA_CLAP_PATH="$<TARGET_FILE:ZovraWidth_CLAP>")
    add_dependencies(zovra_clap_benchmarks ZovraWidth_CLAP)
endif()
