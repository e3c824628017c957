# Writes the module-definition file of the Windows qelNative.dll: the symbols
# defined in the DLL's objects whose names match the global patterns of the
# ELF version script (src/jni/exports.map), so that one list decides what
# both platforms export. Nothing in the objects is marked dllexport (GCC for
# Windows would also export the type information of unrelated classes).
#
# cmake -DNM=... -DMAP=exports.map -DDEF=out.def -DLEADING_UNDERSCORE=ON|OFF
#       -DINPUTS=a.obj;b.obj;libx.a -P WindowsExports.cmake
file(READ "${MAP}" map)
# The names between "global:" and "local:", as anchored regular expressions.
string(REGEX REPLACE ".*global:(.*)local:.*" "\\1" globals "${map}")
string(REGEX MATCHALL "[A-Za-z0-9_*]+;" patterns "${globals}")
set(regexes)
foreach(p IN LISTS patterns)
  string(REPLACE ";" "" p "${p}")
  string(REPLACE "*" ".*" p "${p}")
  list(APPEND regexes "^${p}$")
endforeach()
if(NOT regexes)
  message(FATAL_ERROR "no global patterns in ${MAP}")
endif()

execute_process(COMMAND ${NM} --defined-only --extern-only ${INPUTS}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${INPUTS}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(entries)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Z]) (.+)$")
    continue()
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  # 32-bit Windows puts an underscore before every C name; the entry
  # points are __stdcall, name@bytes, which --kill-at exports plainly.
  set(plain "${name}")
  if(LEADING_UNDERSCORE)
    # (Not REGEX REPLACE "^_": CMake applies the anchor again after each match.)
    if(plain MATCHES "^_")
      string(SUBSTRING "${plain}" 1 -1 plain)
    endif()
    string(REGEX REPLACE "@[0-9]+$" "" bare "${plain}")
  else()
    set(bare "${plain}")
  endif()
  foreach(r IN LISTS regexes)
    if(bare MATCHES "${r}")
      # Data (vtables, type information) must not get a code thunk in the
      # import library.
      if(kind STREQUAL "T")
        list(APPEND entries "  ${plain}")
      else()
        list(APPEND entries "  ${plain} DATA")
      endif()
      break()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES entries)
list(SORT entries)
list(JOIN entries "\n" body)
file(WRITE "${DEF}.tmp" "LIBRARY qelNative.dll\nEXPORTS\n${body}\n")
file(COPY_FILE "${DEF}.tmp" "${DEF}" ONLY_IF_DIFFERENT)
