# A plug-in's size target: cmake -DDLL=<NAME.dll> -DMAX_BYTES=<n> -P check_dll_size.cmake
cmake_minimum_required(VERSION 3.25)
file(SIZE ${DLL} bytes)
if(bytes GREATER MAX_BYTES)
  message(FATAL_ERROR "${DLL}: ${bytes} bytes, more than ${MAX_BYTES}")
endif()
message(STATUS "${DLL}: ${bytes} bytes, at most ${MAX_BYTES}")
