# cmake -DDLL=<file.dll> -DOBJDUMP=<objdump> -DNAMES=<a,b,...> -P OvCheckExports.cmake
# Fails (and removes the library) unless it exports exactly these names, undecorated: callers find
# them by name, and a 32-bit __stdcall export would otherwise carry an "@n" suffix.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the export table of ${DLL}")
endif()
# Brackets would keep CMake from splitting the lists below.
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REGEX MATCH "<Ordinal/Name Pointer> Table[^\n]*\n(([ \t]+<[ 0-9]+>[^\n]*\n)*)" table "${dump}")
string(REGEX MATCHALL ">[ \t]+[^ \t\n]+" entries "${CMAKE_MATCH_1}")
set(exported)
foreach(entry ${entries})
  string(REGEX REPLACE "^>[ \t]+" "" name "${entry}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)
string(REPLACE "," ";" expected "${NAMES}")
list(SORT expected)
if(NOT exported STREQUAL expected)
  file(REMOVE ${DLL})
  message(FATAL_ERROR "${DLL} exports [${exported}], expected [${expected}]")
endif()
