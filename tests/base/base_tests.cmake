# Included by tests/CMakeLists.txt. The Windows branches of the base (the
# GBK converter over the code-page functions, files renamed into place with
# MoveFileEx, a file's identity from its handle) cannot run here, but they
# must keep compiling for Windows. Where tests/windows runs the converter
# under Wine, that replaces its check here.
find_program(TRELVANIC_MINGW_CXX x86_64-w64-mingw32-g++)
if(TRELVANIC_MINGW_CXX)
  set(sources gbk_codec file_output file_identity)
  if(TRELVANIC_WINDOWS_RUN_UNDER_WINE)
    set(sources file_output file_identity)
  endif()
  foreach(source ${sources})
    add_test(NAME base_${source}_builds_for_windows
      COMMAND ${TRELVANIC_MINGW_CXX} -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror
        -I${PROJECT_SOURCE_DIR}/base -c -o ${CMAKE_CURRENT_BINARY_DIR}/${source}_windows_check.o
        ${PROJECT_SOURCE_DIR}/base/${source}.cpp)
  endforeach()
endif()
