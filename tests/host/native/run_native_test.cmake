# Builds one native test with the machine's own C++ compiler and runs it (no Wine): for the
# host's code that needs no Windows headers. -DTEST=name (name.cpp beside this file),
# -DSOURCES=the code under test, -DINCLUDE=its folders, -DWORK=the folder for the program.
find_program(NATIVE_CXX NAMES c++ g++ clang++ REQUIRED)
file(MAKE_DIRECTORY ${WORK})
set(program ${WORK}/${TEST})
list(TRANSFORM INCLUDE PREPEND -I)
execute_process(
  COMMAND ${NATIVE_CXX} -std=c++17 -O1 -Wall -Wextra -Werror ${INCLUDE}
          ${CMAKE_CURRENT_LIST_DIR}/${TEST}.cpp ${SOURCES} -o ${program}
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "${TEST}: the native build failed")
endif()
execute_process(COMMAND ${program} RESULT_VARIABLE passed)
if(NOT passed EQUAL 0)
  message(FATAL_ERROR "${TEST}: failed")
endif()
