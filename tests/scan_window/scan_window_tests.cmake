# Included by tests/CMakeLists.txt after the reading window's tests are
# defined: they share the window tests' application object and the reading
# tests' scan files, and run the built program for its options.
file(GLOB scan_window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scan_window/*_test.cpp)
foreach(source ${scan_window_tests})
  get_filename_component(test ${source} NAME_WE)
  target_include_directories(${test} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/window ${CMAKE_CURRENT_SOURCE_DIR}/reading)
endforeach()
target_compile_definitions(scan_window_access_test PRIVATE TRELVANIC_PROGRAM="$<TARGET_FILE:trelvanic>")
target_compile_definitions(scan_window_test PRIVATE
  TRELVANIC_DECODER_FAULT_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/reading/fixtures/decoder_fault_page.png")
add_dependencies(scan_window_access_test trelvanic)

# The menu entry with its reading action, where the validator is installed.
find_program(TRELVANIC_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(TRELVANIC_DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_is_valid
    COMMAND ${TRELVANIC_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/app/window/trelvanic.desktop)
endif()
