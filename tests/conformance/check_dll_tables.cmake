# Checks a plug-in DLL's export and import tables with objdump -p, as every plug-in of this
# host must have them:
#   cmake -DOBJDUMP=<objdump> -DDLL=<plug-in.dll> -P check_dll_tables.cmake
# Exactly the four exports, undecorated; imports only from the system DLLs a bare Windows has
# and from the host. Any compiler's DLL: objdump reads what lld writes as well as what GNU ld
# does.
cmake_minimum_required(VERSION 3.25)
set(expected_exports beginPlugin beginPluginEx endPlugin pluginInfo)
set(allowed_imports kernel32.dll user32.dll gdi32.dll msvcrt.dll quenmoor.exe)

execute_process(COMMAND ${OBJDUMP} -p ${DLL}
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump -p ${DLL} failed: ${status}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

set(exports)
set(imports)
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
  if(line MATCHES "^\tDLL Name: (.+)$")
    list(APPEND imports "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(failures)
list(SORT exports)
if(NOT exports STREQUAL expected_exports)
  list(APPEND failures "exports are '${exports}', expected '${expected_exports}'")
endif()
if(NOT imports)
  list(APPEND failures "no import table found")
endif()
foreach(import IN LISTS imports)
  string(TOLOWER "${import}" lower)
  if(NOT lower IN_LIST allowed_imports)
    list(APPEND failures "imports from ${import}, not one of the allowed DLLs")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: exports ${exports}; imports ${imports}")
