# Included by tests/CMakeLists.txt after the reading tests are defined: the
# page reader's driver runs the page reader and one that fails as a decoder can.
add_executable(failing_page_reader ${CMAKE_CURRENT_SOURCE_DIR}/reading/failing_page_reader.cpp)
target_link_libraries(failing_page_reader PRIVATE trelvanic_reading)
add_dependencies(isolated_symbol_finder_test trelvanic-page-reader failing_page_reader)
target_compile_definitions(isolated_symbol_finder_test PRIVATE
  TRELVANIC_FAILING_PAGE_READER="$<TARGET_FILE:failing_page_reader>"
  TRELVANIC_DECODER_FAULT_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/reading/fixtures/decoder_fault_page.png")
add_dependencies(isolated_scan_file_test trelvanic-page-reader failing_page_reader)
target_compile_definitions(isolated_scan_file_test PRIVATE
  TRELVANIC_FAILING_PAGE_READER="$<TARGET_FILE:failing_page_reader>")
add_dependencies(isolated_scan_files_test failing_page_reader)
target_compile_definitions(isolated_scan_files_test PRIVATE
  TRELVANIC_FAILING_PAGE_READER="$<TARGET_FILE:failing_page_reader>")
