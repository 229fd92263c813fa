# SPDX-License-Identifier: MIT
# What the Windows download puts beside the two programs: the README with the pictures that
# it shows (doc/example-trace.png and doc/report-plate.png, where the README links them), the licence, and the manual
# pages of capsift and waitexec as HTML pages (manual/), which any Windows machine opens in its
# browser. The pages are made from man/ by groff when CMake configures, again whenever a page
# changes, without groff's time stamp, so that their bytes do not depend on when they were made.
find_program(CAPSIFT_GROFF groff)
if(NOT CAPSIFT_GROFF)
  message(FATAL_ERROR "The Windows download holds the manual as HTML, made with groff: install "
                      "groff (Debian package groff).")
endif()

set(CAPSIFT_MANUAL ${PROJECT_BINARY_DIR}/manual)
file(MAKE_DIRECTORY ${CAPSIFT_MANUAL})
foreach(page capsift waitexec)
  execute_process(COMMAND ${CAPSIFT_GROFF} -man -Thtml ${PROJECT_SOURCE_DIR}/man/${page}.1
                  OUTPUT_VARIABLE CAPSIFT_PAGE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not make man/${page}.1 into HTML")
  endif()
  string(REGEX REPLACE "<!-- CreationDate: [^\n]*-->\n" "" CAPSIFT_PAGE "${CAPSIFT_PAGE}")
  file(WRITE ${CAPSIFT_MANUAL}/${page}.html "${CAPSIFT_PAGE}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS man/${page}.1)
  install(FILES ${CAPSIFT_MANUAL}/${page}.html DESTINATION manual)
endforeach()

install(FILES README.md LICENSE DESTINATION .)
install(FILES doc/example-trace.png doc/report-plate.png DESTINATION doc)
