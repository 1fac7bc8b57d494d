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
