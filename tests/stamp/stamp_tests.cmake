# Included by tests/CMakeLists.txt after the stamp tests are defined. They
# read packages back with libzip and XML with Qt, independently of ours; the
# command-line tests run the built tool, and the end-to-end test lays the
# stamped documents out with LibreOffice once for all of them.
foreach(test docx_stamp_test stamp_cli_test stamp_e2e_test)
  if(TARGET ${test})
    target_link_libraries(${test} PRIVATE Qt6::Gui PkgConfig::LIBZIP)
    # Documents written by LibreOffice from small HTML files, committed.
    target_compile_definitions(${test} PRIVATE
      TRELVANIC_STAMP_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/stamp/fixtures")
  endif()
endforeach()
foreach(test stamp_cli_test stamp_e2e_test)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE TRELVANIC_CLI="$<TARGET_FILE:trelvanic-cli>")
    # cli_runner.h runs the tool as the command-line tests do.
    target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cli)
    add_dependencies(${test} trelvanic-cli)
  endif()
endforeach()
# The end-to-end tests share one LibreOffice conversion, made in
# SetUpTestSuite: ctest runs the program whole, not a process a test.
if(TARGET stamp_e2e_test)
  get_property(test_includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(FILTER test_includes EXCLUDE REGEX "/stamp_e2e_test\\[")
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${test_includes})
  add_test(NAME StampEndToEnd COMMAND stamp_e2e_test)
  set_tests_properties(StampEndToEnd PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
