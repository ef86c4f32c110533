# Included by tests/CMakeLists.txt after the cli tests are defined: they run
# the built tool as a subprocess, render its SVG pictures with Qt Svg and
# read its documents back (the end-to-end check through LibreOffice and
# poppler as well).
find_package(Qt6 REQUIRED COMPONENTS Svg)
file(GLOB cli_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cli/*_test.cpp)
foreach(source ${cli_tests})
  get_filename_component(test ${source} NAME_WE)
  target_link_libraries(${test} PRIVATE Qt6::Svg)
  target_compile_definitions(${test} PRIVATE TRELVANIC_CLI="$<TARGET_FILE:trelvanic-cli>")
  add_dependencies(${test} trelvanic-cli)
endforeach()

# A damaged page in a TIFF with others, written by the scan fixtures.
target_link_libraries(cli_scan_test PRIVATE trelvanic_reading TIFF::TIFF)
target_include_directories(cli_scan_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/reading)
target_compile_definitions(cli_scan_test PRIVATE
  TRELVANIC_DECODER_FAULT_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/reading/fixtures/decoder_fault_page.png")

# The tool starts without a window toolkit, and where the page reader
# decodes the scans, without their decoders: it links neither Qt nor poppler,
# libtiff or libjpeg. (The sanitizer builds link every library named, used
# or not: there only Qt is looked for.)
if(TRELVANIC_SANITIZE)
  set(unwanted_libraries "qt")
else()
  set(unwanted_libraries "qt|poppler|libtiff|libjpeg")
endif()
add_test(NAME cli_links_no_qt_nor_scan_decoders
  COMMAND sh -c "ldd \"$1\" | grep -i -E \"$2\" && exit 1 || exit 0"
    sh $<TARGET_FILE:trelvanic-cli> "${unwanted_libraries}")

# The round trip's tests share one LibreOffice conversion, made in
# SetUpTestSuite: ctest runs the program whole, not a process (and a
# conversion) a test.
get_property(test_includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
list(FILTER test_includes EXCLUDE REGEX "/scan_round_trip_test\\[")
set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${test_includes})
add_test(NAME ScanRoundTrip COMMAND scan_round_trip_test)
set_tests_properties(ScanRoundTrip PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TRELVANIC_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

# The batch tests write workbooks as spreadsheet programs do.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_link_libraries(cli_batch_test PRIVATE PkgConfig::XLSXWRITER)

# The register's commands on each store, SQLite and a PostgreSQL server of the
# test's own; the scanner's serial port a pseudo-terminal.
foreach(test cli_register_test cli_scanner_test)
  target_link_libraries(${test} PRIVATE trelvanic_register trelvanic_postgres_server)
  target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/register)
endforeach()
