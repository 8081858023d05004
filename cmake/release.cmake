# What ships, through install() and CPack. Two sets of install rules:
#   the component "local"  the programs and plug-ins side by side, as ./run build leaves them in
#                          dist/<arch>/ (cmake --install <tree> --component local);
#   one component a zip    each release zip is an install component of its own, registered with
#                          qx_release_zip; ./run dist packs the ones it is asked for
#                          (cpack -D CPACK_COMPONENTS_ALL=<component>).
# The top-level CMakeLists.txt includes this first and calls qx_release_packaging() last.

set(QX_LOCAL_COMPONENT local)
# Installing and packing build nothing: ./run builds first, and packing one plug-in's zip needs
# no other target of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The install component COMPONENT becomes the zip FILE_NAME.zip (FILE_NAME without ".zip"),
# its files at the paths their install rules give, with no folder above them.
function(qx_release_zip component file_name)
  set_property(GLOBAL APPEND PROPERTY QX_RELEASE_ZIPS ${component})
  set_property(GLOBAL PROPERTY QX_RELEASE_ZIP_${component} ${file_name})
endfunction()

# A text file as it ships: OUTPUT is SOURCE with Windows line endings, made at configure time
# and again whenever SOURCE changes.
function(qx_windows_text source output)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(current "")
  if(EXISTS ${output})
    file(READ ${output} current)
  endif()
  if(NOT current STREQUAL text)
    file(WRITE ${output} "${text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# A plug-in's release: the zip NAME-VERSION-<arch>.zip holding plugins/NAME/ with NAME.dll, its
# sample settings as NAME.rc and its README; and the DLL and the sample in the local layout.
# There the sample is copied only when it is newer than the file in place, so that one a host
# has rewritten is kept until the sample itself changes.
function(qx_plugin_release target version sample readme)
  set(folder plugins/${target})
  set(readme_crlf ${CMAKE_CURRENT_BINARY_DIR}/release/README.txt)
  qx_windows_text(${readme} ${readme_crlf})
  install(TARGETS ${target} RUNTIME DESTINATION ${folder} COMPONENT ${target})
  install(FILES ${sample} DESTINATION ${folder} RENAME ${target}.rc COMPONENT ${target})
  install(FILES ${readme_crlf} DESTINATION ${folder} COMPONENT ${target})
  qx_release_zip(${target} ${target}-${version}-${QX_ARCH})

  install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT ${QX_LOCAL_COMPONENT})
  install(CODE "
    set(placed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${target}.rc\")
    if(NOT EXISTS \"\${placed}\" OR \"${sample}\" IS_NEWER_THAN \"\${placed}\")
      message(STATUS \"Installing: \${placed}\")
      file(COPY_FILE \"${sample}\" \"\${placed}\")
      file(TOUCH \"\${placed}\")
    endif()" COMPONENT ${QX_LOCAL_COMPONENT})
endfunction()

# CPack over the zips registered: one ZIP per component.
function(qx_release_packaging)
  get_property(zips GLOBAL PROPERTY QX_RELEASE_ZIPS)
  foreach(component IN LISTS zips)
    get_property(file_name GLOBAL PROPERTY QX_RELEASE_ZIP_${component})
    string(TOUPPER ${component} upper)
    set(CPACK_ARCHIVE_${upper}_FILE_NAME ${file_name})
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_COMPONENTS_ALL ${zips})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/release)
  set(CPACK_SOURCE_GENERATOR "")
  include(CPack)
endfunction()
