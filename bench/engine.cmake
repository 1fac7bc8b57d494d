# Engine throughput: spins per second of each staking plan.
find_package(benchmark REQUIRED)
add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE quibelo_engine quibelo_warnings quibelo_sanitize
  benchmark::benchmark)
quibelo_optimize(engine_bench)
