# One check of how ctest starts a program under Wine (its emulator, cmake/wine-run.sh), made from
# inside the Wine processes of a few starts of cmd.exe by start_probe.c, built here natively.
#   cmake -DCHECK=<name> -DCC=<native C compiler> -DSOURCE=<start_probe.c> -DWORK=<folder>
#         -DEMULATOR=<ctest's emulator, a list> -P check_wine_start.cmake
# CHECK is one of:
#   LeavesTheSharedUserDataPageFree: every Wine process's heap starts within 16 MiB of the
#     loader (0x7d000000), as it does without address randomisation; with it, anywhere in the
#     GiB above, over the shared user data (0x7ffe0000) in about one start of 8000.
#   ReportsAStartThatCannotMapIt: with that page taken and WINEDEBUG=-all, as ./run sets it, the
#     start fails and says why, not silently with status 1.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(probe ${WORK}/start_probe.so)
execute_process(COMMAND ${CC} -shared -fPIC -O2 -o ${probe} ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the start probe failed (${status}):\n${out}")
endif()

# Starts cmd.exe, which only exits, with the probe in its processes and the variables given.
function(start_cmd)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${probe} ${ARGN}
                          ${EMULATOR} cmd.exe /c exit
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
  set(status ${status} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "LeavesTheSharedUserDataPageFree")
  set(record ${WORK}/heaps.txt)
  foreach(start RANGE 1 5)
    start_cmd(QX_START_PROBE_RECORD=${record})
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cmd.exe failed to start (${status}):\n${out}")
    endif()
  endforeach()
  file(STRINGS ${record} heaps REGEX "^heap 0x[0-9a-f]+$")
  list(LENGTH heaps count)
  if(count LESS 5)
    message(FATAL_ERROR "the probe saw ${count} Wine processes in 5 starts")
  endif()
  set(misplaced "")
  foreach(heap IN LISTS heaps)
    string(REGEX REPLACE "^heap " "" address "${heap}")
    math(EXPR above "${address} - 0x7d000000")
    if(above LESS 0 OR above GREATER_EQUAL 16777216)
      list(APPEND misplaced ${address})
    endif()
  endforeach()
  if(misplaced)
    list(JOIN misplaced ", " misplaced)
    message(FATAL_ERROR "${count} Wine processes started; these had their heap more than 16 MiB "
            "past the loader at 0x7d000000, where it can take the shared user data page "
            "(0x7ffe0000): ${misplaced}")
  endif()
elseif(CHECK STREQUAL "ReportsAStartThatCannotMapIt")
  start_cmd(QX_START_PROBE_TAKE=1 WINEDEBUG=-all)
  if(status EQUAL 0)
    message(FATAL_ERROR "cmd.exe ran with the shared user data page taken:\n${out}")
  endif()
  if(NOT out MATCHES "failed to map the shared user data")
    message(FATAL_ERROR "a Wine start that could not map the shared user data failed "
            "(${status}) without saying so; it printed: \"${out}\"")
  endif()
else()
  message(FATAL_ERROR "no such check: ${CHECK}")
endif()
