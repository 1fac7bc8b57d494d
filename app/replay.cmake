# quibelo-replay: the script parser and runner as a library (so tests and
# fuzzers can drive it in-process) and the command-line tool around it.
add_library(quibelo_replaylib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/replay.h ${CMAKE_CURRENT_LIST_DIR}/replay.cpp)
target_include_directories(quibelo_replaylib PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quibelo_replaylib PUBLIC quibelo_pipeline PRIVATE quibelo_warnings)

add_executable(quibelo-replay ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
target_compile_definitions(quibelo-replay PRIVATE
  QUIBELO_VERSION="${PROJECT_VERSION}")
target_link_libraries(quibelo-replay PRIVATE quibelo_replaylib quibelo_warnings)
set_target_properties(quibelo-replay PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
quibelo_optimize(quibelo_replaylib)
quibelo_optimize(quibelo-replay)
