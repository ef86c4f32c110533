# Included by tests/CMakeLists.txt after the automation tests are defined.

# The COM server cannot run here, but it must keep building for Windows: the
# cross compiler links it into a DLL, which needs every symbol resolved.
# Where tests/windows runs the layer under Wine, that replaces this check.
find_program(TRELVANIC_MINGW_CXX x86_64-w64-mingw32-g++)
if(TRELVANIC_MINGW_CXX AND NOT TRELVANIC_WINDOWS_RUN_UNDER_WINE)
  set(automation_dir ${PROJECT_SOURCE_DIR}/app/automation)
  add_test(NAME automation_com_builds_for_windows
    COMMAND ${TRELVANIC_MINGW_CXX} -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror
      -I${PROJECT_SOURCE_DIR}/base -I${automation_dir} -shared
      -o ${CMAKE_CURRENT_BINARY_DIR}/com_automation_check.dll
      ${automation_dir}/com_automation.cpp ${automation_dir}/auto_object.cpp
      -lole32 -loleaut32 -luuid)
endif()
