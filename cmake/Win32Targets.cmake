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

# What the version resource of a shipped file says it is; other files of the
# build are named for their target.
set(WIN32_FILE_DESCRIPTIONS
  "mivora20|Scan services module"
  "vscan|Virtual scanner driver"
  "sanenet|SANE network scan driver"
  "escl|eSCL network scan driver"
  "skeleton|Driver skeleton"
  "scanhost|Sample host program"
  "minihost|Minimal host program in C")

# Gives every executable and shared library below `dir` a VERSIONINFO resource:
# file and product version from project(VERSION), a description, the original
# file name. Called once, after every target exists.
function(win32_version_resources dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    win32_version_resources(${sub})
  endforeach()
  string(REPLACE "." "," numbers "${PROJECT_VERSION}")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE" AND NOT type STREQUAL "SHARED_LIBRARY")
      continue()
    endif()
    set(description "mivora20 ${target}")
    foreach(row IN LISTS WIN32_FILE_DESCRIPTIONS)
      string(REPLACE "|" ";" pair "${row}")
      list(GET pair 0 name)
      if(name STREQUAL target)
        list(GET pair 1 description)
      endif()
    endforeach()
    set(type_word VFT_DLL)
    if(type STREQUAL "EXECUTABLE")
      set(type_word VFT_APP)
    endif()
    set(rc ${CMAKE_BINARY_DIR}/version/${target}_version.rc)
    file(GENERATE OUTPUT ${rc} CONTENT "#include <winver.h>
VS_VERSION_INFO VERSIONINFO
FILEVERSION ${numbers},0
PRODUCTVERSION ${numbers},0
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE ${type_word}
FILESUBTYPE 0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"FileDescription\", \"${description}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"${target}\"
      VALUE \"OriginalFilename\", \"$<TARGET_FILE_NAME:${target}>\"
      VALUE \"ProductName\", \"mivora20\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
    target_sources(${target} PRIVATE ${rc})
  endforeach()
endfunction()
