# SPDX-License-Identifier: MIT
# Checks that includes between capsift's folders go one way: a file includes headers of its own
# folder and of the folders below it, never of a folder above. From the base up: system (the
# platform's services), run (the shared base: options, messages, settings, file names, bounded
# text), record, abif, sizing, alleles (STR allele calling), batch. run/main.cpp, the program
# entry, is the one file above them all. The platform's own headers are included in system/
# alone, where the services of the platform are kept.
# Run as: cmake -DCAPSIFT_SOURCE=<the capsift folder> -P include_layers.cmake
set(layers system run record abif sizing alleles batch)
string(REPLACE ";" ", " layer_order "${layers}")
set(entry run/main.cpp)
# The headers of POSIX and Windows that only the platform's services may include.
set(platform_headers "unistd|fcntl|dirent|signal|pthread|spawn|termios|windows|io|direct|sys/[^>]*")
set(platform_header_pattern "^[ \t]*#[ \t]*include[ \t]*<(${platform_headers})\\.h>")

if(NOT IS_DIRECTORY "${CAPSIFT_SOURCE}")
  message(FATAL_ERROR "include_layers: no folder CAPSIFT_SOURCE=\"${CAPSIFT_SOURCE}\"")
endif()
file(GLOB_RECURSE sources RELATIVE "${CAPSIFT_SOURCE}" "${CAPSIFT_SOURCE}/*.h"
     "${CAPSIFT_SOURCE}/*.cpp")
list(SORT sources)
set(faults 0)
set(checked 0)
foreach(source IN LISTS sources)
  if(source STREQUAL entry)
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" folder "${source}")
  list(FIND layers "${folder}" level)
  if(level LESS 0)
    message(SEND_ERROR "${source}: the folder ${folder} has no place in the layers (${layer_order})")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  if(NOT folder STREQUAL "system")
    file(STRINGS "${CAPSIFT_SOURCE}/${source}" platform_includes REGEX "${platform_header_pattern}")
    foreach(line IN LISTS platform_includes)
      message(SEND_ERROR "${source}: ${line}: a platform header outside system/")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endif()
  file(STRINGS "${CAPSIFT_SOURCE}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    math(EXPR checked "${checked} + 1")
    if(NOT header MATCHES "/")
      message(SEND_ERROR "${source}: \"${header}\" is included without its folder")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" included_folder "${header}")
    list(FIND layers "${included_folder}" included_level)
    if(included_level LESS 0 OR included_level GREATER level)
      message(SEND_ERROR "${source}: includes \"${header}\", which is above ${folder}/")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "include_layers: no include found below ${CAPSIFT_SOURCE}")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR
          "include_layers: ${faults} include(s) against the order ${layer_order} or outside system/")
endif()
message(STATUS "include_layers: ${checked} includes, all downward or within a folder, "
               "and no platform header outside system/")
