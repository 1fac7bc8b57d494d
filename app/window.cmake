# The QUIBELO window (TForm1) and the program that shows it.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(quibelo_window STATIC unit1.h unit1.cpp unit1.ui memo.h memo.cpp sheetmodel.h sheetmodel.cpp
  unit1_session.cpp unit1_keypad.cpp)
set_target_properties(quibelo_window PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
# The generated ui_unit1.h is public: the tests reach the controls through it.
target_include_directories(quibelo_window PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/quibelo_window_autogen/include)
target_compile_definitions(quibelo_window PRIVATE "QUIBELO_WEBSIT=\"${QUIBELO_WEBSIT}\"")
target_link_libraries(quibelo_window
  PUBLIC quibelo_pipeline quibelo_session Qt6::Widgets
  PRIVATE quibelo_warnings quibelo_sanitize)

add_executable(quibelo project1.cpp)
set_target_properties(quibelo PROPERTIES
  AUTOMOC ON AUTOUIC ON AUTORCC ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(quibelo PRIVATE quibelo_window quibelo_warnings quibelo_sanitize)
