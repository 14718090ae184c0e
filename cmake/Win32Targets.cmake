# Helpers shared by every Win32 target of the build.

# A DLL whose exports come from its .def file alone (decorated names, no twins).
function(win32_dll target def)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  target_sources(${target} PRIVATE ${def})
  target_link_options(${target} PRIVATE -static -Wl,--enable-stdcall-fixup)
endfunction()

# Import library for a DLL that exports decorated names (`_Name@N`): the module
# links `Name@N` and imports the DLL's name `_Name@N` as it stands.
function(decorated_import_lib target dllname def)
  # The import list is made when CMake runs: a changed .def makes it run again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(STRINGS ${def} lines)
  set(out "LIBRARY ${dllname}\nEXPORTS\n")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*_([A-Za-z0-9_]+@[0-9]+)[ \t]*=")
      string(APPEND out "  ${CMAKE_MATCH_1} == _${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^[ \t]*([A-Za-z][A-Za-z0-9_]*)[ \t]*$")
      string(APPEND out "  ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  set(idef ${CMAKE_CURRENT_BINARY_DIR}/${target}_imp.def)
  file(WRITE ${idef} "${out}")
  set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${target}_imp.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_DLLTOOL} -d ${idef} -l ${lib}
    DEPENDS ${def} VERBATIM)
  add_custom_target(${target}_implib DEPENDS ${lib})
  # Linking `<target>_imp` also builds the DLL, which must lie beside the user.
  add_library(${target}_imp INTERFACE)
  target_link_libraries(${target}_imp INTERFACE ${lib})
  add_dependencies(${target}_imp ${target}_implib ${target})
endfunction()
