# Runs a Windows program under Wine and its Linux counterpart and compares
# their standard outputs line by line (cmake -P): every line must be the same.
# With SHARED_DIR, the Linux program runs first and both get that folder, so
# that the Linux side can leave the Windows side its inputs there.
#
#   cmake -DWINE=... -DWINEPREFIX=... -DWINDOWS_PROGRAM=x.exe -DLINUX_PROGRAM=x
#         [-DSHARED_DIR=folder] -P compare_outputs.cmake

# No display: Wine must run the programs headless.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
set(ENV{WINEPREFIX} "${WINEPREFIX}")
set(ENV{WINEDEBUG} "-all")

set(shared_args "")
if(SHARED_DIR)
  file(REMOVE_RECURSE "${SHARED_DIR}")
  file(MAKE_DIRECTORY "${SHARED_DIR}")
  set(shared_args "${SHARED_DIR}")
endif()
execute_process(COMMAND ${LINUX_PROGRAM} ${shared_args}
  OUTPUT_VARIABLE linux_output RESULT_VARIABLE linux_result)
if(NOT linux_result EQUAL 0)
  message(FATAL_ERROR "The Linux program failed (${linux_result})")
endif()

string(TIMESTAMP started "%s%f")
execute_process(COMMAND ${WINE} ${WINDOWS_PROGRAM} ${shared_args}
  OUTPUT_VARIABLE windows_output ERROR_VARIABLE windows_errors RESULT_VARIABLE windows_result)
string(TIMESTAMP finished "%s%f")
math(EXPR milliseconds "(${finished} - ${started}) / 1000")
message(STATUS "Wine ran ${WINDOWS_PROGRAM} in ${milliseconds} ms")
if(NOT windows_errors STREQUAL "")
  message(STATUS "Windows program's standard error:\n${windows_errors}")
endif()
if(NOT windows_result EQUAL 0)
  message(FATAL_ERROR "The Windows program failed under Wine (${windows_result})")
endif()

# Lines as lists: semicolons and brackets would split or nest them.
function(to_lines text out)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "[" "<LB>" text "${text}")
  string(REPLACE "]" "<RB>" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

to_lines("${windows_output}" windows_lines)
to_lines("${linux_output}" linux_lines)
list(LENGTH windows_lines windows_count)
list(LENGTH linux_lines linux_count)
if(linux_count EQUAL 0)
  message(FATAL_ERROR "The Linux program printed nothing")
endif()
if(NOT windows_count EQUAL linux_count)
  message(FATAL_ERROR "Windows printed ${windows_count} lines, Linux ${linux_count}:\n"
    "== Windows\n${windows_output}== Linux\n${linux_output}")
endif()

set(unexpected "")
math(EXPR last "${linux_count} - 1")
foreach(i RANGE ${last})
  list(GET linux_lines ${i} linux_line)
  list(GET windows_lines ${i} windows_line)
  if(NOT linux_line STREQUAL windows_line)
    string(APPEND unexpected "line ${i}:\n  linux:   ${linux_line}\n  windows: ${windows_line}\n")
  endif()
endforeach()
if(NOT unexpected STREQUAL "")
  message(FATAL_ERROR "Windows and Linux differ:\n${unexpected}")
endif()
message(STATUS "${linux_count} lines identical on Windows and Linux")
