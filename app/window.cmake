# The QUIBELO window (TForm1) and the program that shows it.
find_package(Qt6 REQUIRED COMPONENTS Widgets Charts)

add_library(quibelo_window STATIC unit1.h unit1.cpp unit1.ui memo.h memo.cpp sheetmodel.h sheetmodel.cpp
            chart.h chart.cpp statsview.h statsview.cpp asciiwidths.h asciiwidths.cpp
            unit1_session.cpp unit1_keypad.cpp)
set_target_properties(quibelo_window PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
# The generated ui_unit1.h is public: the tests reach the controls through it.
target_include_directories(quibelo_window PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/quibelo_window_autogen/include)
target_compile_definitions(quibelo_window PRIVATE "QUIBELO_WEBSIT=\"${QUIBELO_WEBSIT}\""
  QUIBELO_VERSION="${PROJECT_VERSION}")
target_link_libraries(quibelo_window
  PUBLIC quibelo_table_files Qt6::Widgets Qt6::Charts
  PRIVATE quibelo_warnings quibelo_sanitize)

add_executable(quibelo project1.cpp)
set_target_properties(quibelo PROPERTIES
  AUTOMOC ON AUTOUIC ON AUTORCC ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_compile_definitions(quibelo PRIVATE QUIBELO_VERSION="${PROJECT_VERSION}")
target_link_libraries(quibelo PRIVATE quibelo_window quibelo_warnings quibelo_sanitize)

# The player's guide: installed beside the program's other documents, and
# copied to the same place under the build tree, where the window finds it
# from its own folder as an installed window does.
# The pictures it shows go beside it.
set(QUIBELO_GUIDE ${PROJECT_SOURCE_DIR}/doc/guide.html)
file(GLOB QUIBELO_GUIDE_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/screenshot-*.png)
foreach(_file IN LISTS QUIBELO_GUIDE QUIBELO_GUIDE_PICTURES)
  get_filename_component(_name ${_file} NAME)
  configure_file(${_file} ${PROJECT_BINARY_DIR}/share/doc/quibelo/${_name} COPYONLY)
endforeach()
install(FILES ${QUIBELO_GUIDE} ${QUIBELO_GUIDE_PICTURES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quibelo)
