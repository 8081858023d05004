# Links a small plug-in that calls host functions (host_calls.cpp) with lld-link, an MSVC-style
# linker, against an unpacked SDK's quenmoor.lib, and checks its import table: one DLL,
# quenmoor.exe, and exactly the functions called, each under its plain name. The DLL is
# WORK/host_calls-ARCH.dll.
#   cmake -DSDK=<unpacked SDK> -DARCH=x86|x64 -DWORK=<folder> -P check_msvc_import_lib.cmake
# The object is compiled by clang against the mingw-w64 headers (there are no others here);
# it is COFF as cl.exe writes it, and no C runtime is linked.
cmake_minimum_required(VERSION 3.25)
set(expected GetQXVersion GetQXWnd MakeMenuItem MakeNamedMenu ReadInt)

if(ARCH STREQUAL "x86")
  set(triple i686-w64-mingw32)
  set(machine x86)
else()
  set(triple x86_64-w64-mingw32)
  set(machine x64)
endif()
find_program(CLANG NAMES clang++ clang++-14 REQUIRED)
find_program(LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
find_program(READOBJ NAMES llvm-readobj llvm-readobj-14 REQUIRED)
set(library ${SDK}/lib/${ARCH}/quenmoor.lib)
if(NOT EXISTS ${library})
  message(FATAL_ERROR "the SDK has no ${library}")
endif()
file(MAKE_DIRECTORY ${WORK})
set(object ${WORK}/host_calls-${ARCH}.obj)
set(dll ${WORK}/host_calls-${ARCH}.dll)
file(REMOVE ${object} ${dll})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("compiling host_calls.cpp" ${CLANG} --target=${triple} -O1 -fno-exceptions -DQXSDK_PLUGIN
    -I${SDK}/include -c ${CMAKE_CURRENT_LIST_DIR}/host_calls.cpp -o ${object})
run("lld-link" ${LLD_LINK} /nologo /dll /noentry /nodefaultlib /machine:${machine}
    /export:beginPluginEx /export:beginPlugin /export:endPlugin /export:pluginInfo
    /out:${dll} ${object} ${library})
run("reading the import table" ${READOBJ} --coff-imports ${dll})

# Import {
#   Name: quenmoor.exe
#   Symbol: GetQXWnd (0)
string(REPLACE "\n" ";" lines "${output}")
set(dlls)
set(functions)
foreach(line IN LISTS lines)
  if(line MATCHES "^  Name: (.+)$")
    list(APPEND dlls "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  Symbol: ([^ ]*) \\(")
    list(APPEND functions "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT functions)
list(JOIN functions ", " function_text)
list(JOIN expected ", " expected_text)
set(failures)
if(NOT dlls STREQUAL "quenmoor.exe")
  list(APPEND failures "imports from '${dlls}', expected 'quenmoor.exe' alone")
endif()
if(NOT functions STREQUAL expected)
  list(APPEND failures "imports ${function_text} instead of ${expected_text}")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${dll}, linked against ${library}:\n  ${text}")
endif()
message(STATUS "${dll}: imports ${function_text} from ${dlls}")
