# The window's figures: start-up, a random draw, a whole record sheet, its
# reset and the memory it takes. A plain program that prints them; run it on
# the offscreen platform (QT_QPA_PLATFORM=offscreen).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(window_bench window_bench.cpp)
target_link_libraries(window_bench PRIVATE quibelo_window Qt6::Widgets quibelo_warnings)

# The session figures: the journal's share of a full sheet, undo and
# corrections on a full sheet, opening and resuming a full session.
add_executable(session_bench session_bench.cpp)
target_link_libraries(session_bench PRIVATE quibelo_window Qt6::Widgets quibelo_warnings)

# The full-sheet rebuild alone: undo and redo on a sheet of 9990 rows, with
# a repeat count small enough for callgrind.
add_executable(undo_bench undo_bench.cpp)
target_link_libraries(undo_bench PRIVATE quibelo_window Qt6::Widgets quibelo_warnings)
