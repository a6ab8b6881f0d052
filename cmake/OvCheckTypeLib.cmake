# cmake -DIDL=<file.idl> -DTLB=<file.tlb> -P OvCheckTypeLib.cmake
# Fails (and removes the .tlb) when the type library does not carry the library
# identifier its .idl declares. widl writes a damaged identifier when a dispinterface
# precedes the dual interfaces in the library block.
file(READ ${IDL} idl)
string(REGEX MATCH "uuid[ \t]*\\([ \t]*([0-9A-Fa-f-]+)[ \t]*\\)[^]]*\\][ \t\r\n]*library" found "${idl}")
if(NOT found)
  return()
endif()
string(TOLOWER ${CMAKE_MATCH_1} guid)
string(REPLACE "-" "" hex ${guid})
# The stored form: the first three fields in little-endian order, the rest as written.
set(stored "")
foreach(range "6;4;2;0" "10;8" "14;12")
  foreach(at ${range})
    string(SUBSTRING ${hex} ${at} 2 byte)
    string(APPEND stored ${byte})
  endforeach()
endforeach()
string(SUBSTRING ${hex} 16 16 rest)
string(APPEND stored ${rest})
file(READ ${TLB} tlb HEX)
string(FIND "${tlb}" "${stored}" position)
if(position EQUAL -1)
  file(REMOVE ${TLB})
  message(FATAL_ERROR "${TLB} lacks the library identifier ${guid} of ${IDL}: widl damaged it. "
                      "Name the dual interfaces (\"interface IName;\") at the top of the library block, "
                      "before any dispinterface.")
endif()
