# SPDX-License-Identifier: MIT
# Checks that every `thread_local` of capsift is in the one list of the state that each thread
# keeps for itself, batch/thread_state.h: its file and its name, as "`folder/file` `name`" or,
# for a file with several, "`folder/file` `first`, ... and `name`" on the lines after the file.
# Run as: cmake -DCAPSIFT_SOURCE=<the capsift folder> -P thread_locals.cmake
set(list_file "${CAPSIFT_SOURCE}/batch/thread_state.h")
if(NOT EXISTS "${list_file}")
  message(FATAL_ERROR "thread_locals: no list ${list_file}")
endif()
file(READ "${list_file}" listed)
# The list as one text: the comment's line breaks and leading "//" taken away.
string(REGEX REPLACE "\n// *" " " listed "${listed}")

file(GLOB_RECURSE sources RELATIVE "${CAPSIFT_SOURCE}" "${CAPSIFT_SOURCE}/*.h"
     "${CAPSIFT_SOURCE}/*.cpp")
list(SORT sources)
set(faults 0)
set(checked 0)
foreach(source IN LISTS sources)
  # A definition: "thread_local", its type, then the name before "=", "{", ";" or "[" (an
  # "extern" declaration names one defined elsewhere).
  file(STRINGS "${CAPSIFT_SOURCE}/${source}" declarations REGEX "^(static |inline )*thread_local ")
  foreach(line IN LISTS declarations)
    string(REGEX MATCH "([A-Za-z_][A-Za-z_0-9]*)[ \t]*(=|\\{|;|\\[)" found "${line}")
    set(name "${CMAKE_MATCH_1}")
    math(EXPR checked "${checked} + 1")
    # An entry of the file runs to the next entry ("- `") or the end of the list; a file may
    # have several.
    set(named -1)
    set(rest "${listed}")
    string(FIND "${rest}" "`${source}`" at)
    while(at GREATER_EQUAL 0 AND named LESS 0)
      string(SUBSTRING "${rest}" ${at} -1 rest)
      string(FIND "${rest}" "- `" next)
      set(entry "${rest}")
      if(next GREATER 0)
        string(SUBSTRING "${rest}" 0 ${next} entry)
        string(SUBSTRING "${rest}" ${next} -1 rest)
      else()
        set(rest "")
      endif()
      string(FIND "${entry}" "`${name}`" named)
      string(FIND "${rest}" "`${source}`" at)
    endwhile()
    if(named LESS 0)
      message(SEND_ERROR "${source}: the thread_local ${name} is not in the list of batch/thread_state.h")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "thread_locals: no thread_local found below ${CAPSIFT_SOURCE}")
endif()
message(STATUS "thread_locals: ${checked} thread_local definitions, ${faults} not listed")
if(faults GREATER 0)
  message(FATAL_ERROR "thread_locals: ${faults} thread_local definitions are not listed")
endif()
