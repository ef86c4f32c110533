# Included by tests/CMakeLists.txt after the register window's tests are
# defined: they share the window tests' application object and run the
# built program for its options.
file(GLOB register_window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/register_window/*_test.cpp)
foreach(source ${register_window_tests})
  get_filename_component(test ${source} NAME_WE)
  target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/window)
endforeach()
target_compile_definitions(register_window_access_test PRIVATE TRELVANIC_PROGRAM="$<TARGET_FILE:trelvanic>")
add_dependencies(register_window_access_test trelvanic)
