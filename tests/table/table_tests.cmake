# Included by tests/CMakeLists.txt. The workbook tests write real .xlsx files
# with libxlsxwriter, as a spreadsheet program saves them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_link_libraries(xlsx_table_test PRIVATE PkgConfig::XLSXWRITER)
