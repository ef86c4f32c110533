# Included by tests/CMakeLists.txt before the folders' own tests. The Windows
# branches that can run without Windows itself run under Wine here: the code
# page 936 converter over the code-page functions, the COM automation layer
# driving the export's Word calls on a COM object of the test's own, and the
# symbol put on the clipboard and read back, its metafile drawn by GDI.
# Each Windows program is cross-compiled with MinGW (linked statically: no
# MinGW DLLs to find) and its output compared with its Linux counterpart's.
# Where these tests run, the cross-compile-only checks of gbk_codec.cpp and
# of the COM layer (base/, app/automation/) are not added: these programs
# compile the same sources with the same warnings.
#
# The release tree only: the Windows programs are the same in every tree
# (no sanitizers), and one Wine prefix (about 700 MB, Wine copies its DLLs
# into it) per machine run is enough; the sanitizer tree runs the Linux
# sides alone.
find_program(TRELVANIC_MINGW_CXX x86_64-w64-mingw32-g++)
find_program(TRELVANIC_WINE NAMES wine wine64 PATHS /usr/lib/wine)
set(TRELVANIC_WINDOWS_RUN_UNDER_WINE OFF)
if(TRELVANIC_MINGW_CXX AND TRELVANIC_WINE AND NOT TRELVANIC_SANITIZE)
  set(TRELVANIC_WINDOWS_RUN_UNDER_WINE ON)
endif()

set(windows_source_dir ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(windows_binary_dir ${CMAKE_CURRENT_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${windows_binary_dir})

# The Linux sides: the same table and the same calls, on iconv and on the
# recording stand-in.
add_executable(windows_gbk_cases_linux
  ${windows_source_dir}/gbk_cases.cpp ${windows_source_dir}/gbk_cases_main.cpp)
target_link_libraries(windows_gbk_cases_linux PRIVATE trelvanic_base)
add_executable(windows_word_calls_linux ${windows_source_dir}/word_calls_native.cpp)
target_link_libraries(windows_word_calls_linux PRIVATE trelvanic_export trelvanic_test_support)
add_executable(windows_clipboard_linux ${windows_source_dir}/clipboard_native.cpp)
target_link_libraries(windows_clipboard_linux PRIVATE trelvanic_document)

if(NOT TRELVANIC_WINDOWS_RUN_UNDER_WINE)
  # Still run them (under the sanitizers, in that tree).
  add_test(NAME windows_gbk_cases_linux_side_runs COMMAND windows_gbk_cases_linux)
  add_test(NAME windows_word_calls_linux_side_runs COMMAND windows_word_calls_linux)
  file(MAKE_DIRECTORY ${windows_binary_dir}/clipboard)
  add_test(NAME windows_clipboard_linux_side_runs
    COMMAND windows_clipboard_linux ${windows_binary_dir}/clipboard)
  return()
endif()

set(windows_flags -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror -O1 -static)
set(base_dir ${PROJECT_SOURCE_DIR}/base)
set(symbol_dir ${PROJECT_SOURCE_DIR}/symbol)
set(automation_dir ${PROJECT_SOURCE_DIR}/app/automation)
set(export_dir ${PROJECT_SOURCE_DIR}/app/export)

set(gbk_sources
  ${windows_source_dir}/gbk_cases.cpp ${windows_source_dir}/gbk_cases_main.cpp
  ${base_dir}/gbk_codec.cpp ${base_dir}/unicode_text.cpp)
add_custom_command(OUTPUT ${windows_binary_dir}/gbk_cases.exe
  COMMAND ${TRELVANIC_MINGW_CXX} ${windows_flags} -I${base_dir}
    -o ${windows_binary_dir}/gbk_cases.exe ${gbk_sources}
  DEPENDS ${gbk_sources} ${windows_source_dir}/gbk_cases.h ${windows_source_dir}/print_lines.h
    ${base_dir}/gbk_codec.h ${base_dir}/unicode_text.h ${base_dir}/exception.h
  COMMENT "Cross-compiling gbk_cases.exe"
  VERBATIM)

set(word_calls_sources
  ${windows_source_dir}/word_calls_com.cpp ${export_dir}/word_document_calls.cpp
  ${automation_dir}/com_automation.cpp ${automation_dir}/auto_object.cpp
  ${base_dir}/unicode_text.cpp)
add_custom_command(OUTPUT ${windows_binary_dir}/word_calls_com.exe
  COMMAND ${TRELVANIC_MINGW_CXX} ${windows_flags} -I${base_dir} -I${automation_dir}
    -I${export_dir} -o ${windows_binary_dir}/word_calls_com.exe ${word_calls_sources}
    -lole32 -loleaut32 -luuid
  DEPENDS ${word_calls_sources} ${windows_source_dir}/word_calls_inputs.h
    ${windows_source_dir}/print_lines.h ${export_dir}/word_document_calls.h
    ${export_dir}/word_wrappers.h ${automation_dir}/com_automation.h
    ${automation_dir}/auto_object.h ${automation_dir}/automation_server.h
    ${base_dir}/unicode_text.h ${base_dir}/exception.h
  COMMENT "Cross-compiling word_calls_com.exe"
  VERBATIM)

set(clipboard_sources ${windows_source_dir}/clipboard_windows.cpp ${export_dir}/windows_clipboard.cpp)
add_custom_command(OUTPUT ${windows_binary_dir}/clipboard_windows.exe
  COMMAND ${TRELVANIC_MINGW_CXX} ${windows_flags} -I${base_dir} -I${symbol_dir}
    -I${PROJECT_SOURCE_DIR}/engine/include -I${export_dir}
    -o ${windows_binary_dir}/clipboard_windows.exe ${clipboard_sources} -lgdi32 -luser32
  DEPENDS ${clipboard_sources} ${windows_source_dir}/clipboard_lines.h
    ${windows_source_dir}/print_lines.h ${export_dir}/windows_clipboard.h
    ${symbol_dir}/symbol_raster.h ${base_dir}/exception.h
  COMMENT "Cross-compiling clipboard_windows.exe"
  VERBATIM)

# The Wine prefix, made once: no display, no Mono or Gecko installers.
set(wine_prefix ${windows_binary_dir}/wineprefix)
add_custom_command(OUTPUT ${windows_binary_dir}/wineprefix.made
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    ${TRELVANIC_WINE} wineboot --init
  COMMAND ${CMAKE_COMMAND} -E touch ${windows_binary_dir}/wineprefix.made
  COMMENT "Making the Wine prefix ${wine_prefix}"
  VERBATIM)

add_custom_target(windows_programs ALL
  DEPENDS ${windows_binary_dir}/gbk_cases.exe ${windows_binary_dir}/word_calls_com.exe
    ${windows_binary_dir}/clipboard_windows.exe ${windows_binary_dir}/wineprefix.made)

add_test(NAME windows_gbk_cases_match_linux
  COMMAND ${CMAKE_COMMAND} -DWINE=${TRELVANIC_WINE} -DWINEPREFIX=${wine_prefix}
    -DWINDOWS_PROGRAM=${windows_binary_dir}/gbk_cases.exe
    -DLINUX_PROGRAM=$<TARGET_FILE:windows_gbk_cases_linux>
    -P ${windows_source_dir}/compare_outputs.cmake)
add_test(NAME windows_word_calls_match_recording
  COMMAND ${CMAKE_COMMAND} -DWINE=${TRELVANIC_WINE} -DWINEPREFIX=${wine_prefix}
    -DWINDOWS_PROGRAM=${windows_binary_dir}/word_calls_com.exe
    -DLINUX_PROGRAM=$<TARGET_FILE:windows_word_calls_linux>
    -P ${windows_source_dir}/compare_outputs.cmake)
add_test(NAME windows_clipboard_holds_the_symbol
  COMMAND ${CMAKE_COMMAND} -DWINE=${TRELVANIC_WINE} -DWINEPREFIX=${wine_prefix}
    -DWINDOWS_PROGRAM=${windows_binary_dir}/clipboard_windows.exe
    -DLINUX_PROGRAM=$<TARGET_FILE:windows_clipboard_linux>
    -DSHARED_DIR=${windows_binary_dir}/clipboard
    -P ${windows_source_dir}/compare_outputs.cmake)
# A cold Wine server starts its services first (about 2 s on 2 cores).
set_tests_properties(windows_gbk_cases_match_linux windows_word_calls_match_recording
  windows_clipboard_holds_the_symbol PROPERTIES TIMEOUT 120)
