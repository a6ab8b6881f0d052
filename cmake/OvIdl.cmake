# Interface definitions compiled with widl (MinGW-w64 tools), against the platform .idl
# files of Wine's development package, with stdole2.tlb from Wine's Windows libraries.
#
# ov_idl_library(<name> <file.idl>)
#   A static library <name> holding the identifiers (<file>_i.c); its users include the
#   generated <file>.h. The type library <file>.tlb is built beside them and its path kept
#   in the target property OV_TYPELIB. In the library block, name the dual interfaces
#   before any dispinterface (widl otherwise damages the library identifier; the build
#   checks for it).
# ov_embed_typelib(<target> <idl library>)
#   Makes that type library resource TYPELIB 1 of <target>.
# ov_def_exports(<target> <file.def>)
#   Exports a DLL's entry points under the names the .def lists. The 32-bit build's
#   __stdcall functions carry "@n" decorations; the .def names them undecorated.

find_program(OV_WIDL NAMES ${MINGW_TRIPLE}-widl widl REQUIRED)
find_path(OV_WIDL_INCLUDE oaidl.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows /usr/include/wine-development/wine/windows
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(OV_STDOLE2_DIR stdole2.tlb
  PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
        /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(OV_CHECK_TYPELIB ${CMAKE_CURRENT_LIST_DIR}/OvCheckTypeLib.cmake)

function(ov_idl_library name idl)
  get_filename_component(idl_path ${idl} ABSOLUTE)
  get_filename_component(idl_dir ${idl_path} DIRECTORY)
  get_filename_component(stem ${idl_path} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(header ${out}/${stem}.h)
  set(identifiers ${out}/${stem}_i.c)
  set(typelib ${out}/${stem}.tlb)
  if(OV_IS_64)
    set(arch --win64)
  else()
    set(arch --win32)
  endif()
  set(widl ${OV_WIDL} ${arch} -I ${OV_WIDL_INCLUDE} -I ${idl_dir} -L ${OV_STDOLE2_DIR})
  # The duplicate-uuid warnings come from importing both oaidl.idl and stdole2.tlb.
  add_custom_command(
    OUTPUT ${header} ${identifiers} ${typelib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${widl} -h -o ${header} ${idl_path}
    COMMAND ${widl} -u -o ${identifiers} ${idl_path}
    COMMAND ${widl} -t -o ${typelib} ${idl_path}
    COMMAND ${CMAKE_COMMAND} -DIDL=${idl_path} -DTLB=${typelib} -P ${OV_CHECK_TYPELIB}
    DEPENDS ${idl_path} ${OV_CHECK_TYPELIB}
    COMMENT "widl ${stem}.idl"
    VERBATIM)
  add_library(${name} STATIC ${identifiers} ${header})
  target_include_directories(${name} PUBLIC ${out})
  target_link_libraries(${name} PUBLIC uuid ole32 oleaut32)
  set_target_properties(${name} PROPERTIES OV_TYPELIB ${typelib})
endfunction()

function(ov_embed_typelib target idl_library)
  get_target_property(typelib ${idl_library} OV_TYPELIB)
  get_filename_component(stem ${typelib} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_typelib.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "1 TYPELIB \"${typelib}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${typelib})
  target_sources(${target} PRIVATE ${rc})
  target_link_libraries(${target} PRIVATE ${idl_library})
  add_dependencies(${target} ${idl_library})
endfunction()

function(ov_def_exports target def)
  get_filename_component(def_path ${def} ABSOLUTE)
  target_sources(${target} PRIVATE ${def_path})
  if(NOT OV_IS_64)
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endfunction()
