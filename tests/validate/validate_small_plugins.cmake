# The validator on plug-ins that no part of this tree builds: small_plugin.c compiled here
# straight with the compiler, as it is and with a mistake each, a DLL of the other
# architecture, and a file that is no DLL. Each gets the verdicts and sentences in the table.
#   cmake -DCC=<compiler> -DOTHER_CC=<the other architecture's> -DDLLTOOL=<dlltool>
#         -DHOST_DEF=<sdk/quenmoor.def> -DSOURCE=<small_plugin.c> -DWORK=<folder>
#         -DEMULATOR=<wine loader> -DVALIDATOR=<quenmoor-validate.exe> -P validate_small_plugins.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
endfunction()

# The host's import library, for each compiler's architecture.
foreach(compiler IN ITEMS CC OTHER_CC)
  get_filename_component(name ${${compiler}} NAME)
  string(REGEX REPLACE "-gcc.*$" "" triplet "${name}")
  get_filename_component(tools ${DLLTOOL} DIRECTORY)
  set(dlltool_${compiler} ${triplet}-dlltool)
  if(tools)
    set(dlltool_${compiler} ${tools}/${triplet}-dlltool)
  endif()
  file(MAKE_DIRECTORY ${WORK}/${compiler})
  run_or_fail("the import library for ${triplet}" ${dlltool_${compiler}} --input-def ${HOST_DEF}
              --dllname quenmoor.exe --output-lib ${WORK}/${compiler}/libquenmoor.a)
endforeach()

# Each case, its fields apart by " ~ ": a name; how its small.dll is made (a compiler and
# defines, or "text"); the status the validator must end with; then the lines its log must
# have (regular expressions), and after NOT the lines it must not have.
set(cases
  "correct ~ CC ~  ~ 0 ~ ^Result: +every check passed$ ~ ^ +GetQXWnd, MakeSticky, RemoveSticky$ ~ NOT ~ ^(FAILED|CRASHED|TIMEOUT) "
  "correct, in wide texts ~ CC ~ -DSMALL_WIDE ~ 0 ~ ^Result: +every check passed$ ~ NOT ~ ^(FAILED|CRASHED|TIMEOUT) "
  "a timer left running ~ CC ~ -DSMALL_TIMER_LEFT_RUNNING ~ 1 ~ ^(FAILED|CRASHED) +Conformance\\.NoTimerOutlivesTheStopAndNothingCallsTheUnloadedModule  ~ ^passed +Conformance\\.ExportsTheFourFunctions ~ ^Result: +NOT PASSED$"
  "a fault in beginPluginEx ~ CC ~ -DSMALL_FAULT_AT_START ~ 1 ~ ^CRASHED +Conformance\\.StartsWithNoSlitAndWithOne .*: access violation \\(C0000005\\) at small\\.dll\\+0x[0-9a-f]+, writing 0x0$ ~ ^passed +Conformance\\.ExportsTheFourFunctions ~ ^[0-9]+ checks: [0-9]+ passed, [0-9]+ skipped, 0 failed, [0-9]+ crashed, 0 timed out$"
  "endPlugin not exported ~ CC ~ -DSMALL_NO_END_PLUGIN ~ 1 ~ ^Not checked: small\\.dll is no plug-in: it does not export endPlugin: ~ NOT ~ ^Checks: "
  "the other architecture ~ OTHER_CC ~  ~ 1 ~ ^Not checked: small\\.dll is an x(86|64) DLL, and this validator checks x(86|64) DLLs: check it with the x(86|64) validator ~ ^Kind: +x(86|64) DLL$"
  "a text file ~ text ~  ~ 1 ~ ^Not checked: small\\.dll is no Windows DLL: ~ ^Kind: +no Windows module$"
)

set(failures)
set(index 0)
foreach(row IN LISTS cases)
  string(REPLACE " ~ " ";" row "${row}")
  list(POP_FRONT row name compiler defines expected_status)
  math(EXPR index "${index} + 1")
  set(folder ${WORK}/case-${index})
  file(MAKE_DIRECTORY ${folder})
  set(dll ${folder}/small.dll)
  if(compiler STREQUAL "text")
    file(WRITE ${dll} "small: a settings file given the name of a DLL\n")
  else()
    run_or_fail("building small.dll (${name})" ${${compiler}} -shared -Os -s -static ${defines}
                -o ${dll} ${SOURCE} ${WORK}/${compiler}/libquenmoor.a -luser32)
  endif()
  string(REPLACE "/" "\\" windows_dll "Z:${dll}")
  string(REPLACE "/" "\\" windows_log "Z:${folder}/report.txt")
  execute_process(COMMAND ${EMULATOR} ${VALIDATOR} --log ${windows_log} ${windows_dll}
                  RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE errors
                  TIMEOUT 900)
  set(report "")
  if(EXISTS ${folder}/report.txt)
    file(READ ${folder}/report.txt report)
  endif()
  set(problems)
  if(NOT status STREQUAL expected_status)
    list(APPEND problems "exit status ${status}, expected ${expected_status}")
  endif()
  # The console shows the report, less the imported functions' names.
  if(NOT console MATCHES "Result: ")
    list(APPEND problems "the console shows no result")
  endif()
  string(REPLACE "\r" "" lines "${report}")
  # Brackets would group list elements: lines are matched without them.
  string(REPLACE ";" "," lines "${lines}")
  string(REPLACE "[" "(" lines "${lines}")
  string(REPLACE "]" ")" lines "${lines}")
  string(REPLACE "\n" ";" lines "${lines}")
  set(wanted TRUE)
  foreach(pattern IN LISTS row)
    if(pattern STREQUAL "NOT")
      set(wanted FALSE)
      continue()
    endif()
    set(found FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "${pattern}")
        set(found TRUE)
        break()
      endif()
    endforeach()
    if(wanted AND NOT found)
      list(APPEND problems "no line matches ${pattern}")
    elseif(NOT wanted AND found)
      list(APPEND problems "a line matches ${pattern}")
    endif()
  endforeach()
  if(problems)
    list(JOIN problems "\n    " text)
    list(APPEND failures "${name}:\n    ${text}\n  report:\n${report}${errors}")
  else()
    message(STATUS "${name}: as expected")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
