# Fails when a file outside host/core/ includes a header the core keeps to itself: one of its
# subfolders' headers, or one of PRIVATE at its top. An include is resolved as the compiler
# would, against the including file's folder and against host/core/, so a header of the same
# name in the includer's own folder is its own. -DROOT=the source tree, -DPRIVATE=a list.
cmake_minimum_required(VERSION 3.25)
set(core ${ROOT}/host/core)
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     ${ROOT}/bench/*.[ch] ${ROOT}/bench/*.cpp ${ROOT}/host/*.[ch] ${ROOT}/host/*.cpp
     ${ROOT}/plugins/*.[ch] ${ROOT}/plugins/*.cpp ${ROOT}/sdk/*.h
     ${ROOT}/tests/*.[ch] ${ROOT}/tests/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  string(FIND "${source}" "${core}/" inside)
  if(inside EQUAL 0)
    continue()
  endif()
  get_filename_component(folder ${source} DIRECTORY)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" name "${line}")
    if(EXISTS ${folder}/${name})
      get_filename_component(header ${folder}/${name} REALPATH)
    elseif(EXISTS ${core}/${name})
      get_filename_component(header ${core}/${name} REALPATH)
    else()
      continue()
    endif()
    file(RELATIVE_PATH place ${core} ${header})
    if(place MATCHES "^\\.\\./")
      continue() # not the core's
    endif()
    if(place MATCHES "/" OR place IN_LIST PRIVATE)
      file(RELATIVE_PATH where ${ROOT} ${source})
      string(APPEND found "\n  ${where}: #include \"${name}\" (host/core/${place})")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "these files include headers private to host/core/; include its audience "
                      "headers (host_program.h, host_records.h, host_interactive.h ...) instead:"
                      "${found}")
endif()
message(STATUS "no file outside host/core/ includes a header private to it")
