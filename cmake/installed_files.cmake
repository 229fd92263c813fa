# SPDX-License-Identifier: MIT
# What `cmake --install` and the packages put beside the two programs: the manual pages, the
# plot script as capsift-plot, the Slurm array job and the Snakemake workflow (workflow/), and
# in the documentation folder the README, the example picture, the changelog and the copyright file (the licence in Debian's machine-readable format); and,
# for the Debian package only, lintian's overrides. The manual pages and the changelog are compressed with
# gzip -9n, as Debian asks: without a name or a time stamp, so that their bytes do not depend on
# when they were made. All of it is made when CMake configures, so that an install or a package
# needs no build target but the programs.
include(GNUInstallDirs)
find_program(CAPSIFT_GZIP gzip REQUIRED)

set(CAPSIFT_DOCUMENTS ${PROJECT_BINARY_DIR}/documents)
file(MAKE_DIRECTORY ${CAPSIFT_DOCUMENTS})

# Writes FILE of the source tree to OUTPUT compressed, again whenever FILE changes.
function(capsift_gzip file output)
  execute_process(COMMAND ${CAPSIFT_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${file}
                  OUTPUT_FILE ${output} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endfunction()

foreach(page capsift.1 waitexec.1 capsift-plot.1)
  capsift_gzip(man/${page} ${CAPSIFT_DOCUMENTS}/${page}.gz)
  install(FILES ${CAPSIFT_DOCUMENTS}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
capsift_gzip(doc/changelog ${CAPSIFT_DOCUMENTS}/changelog.gz)

# The copyright file: the holder and the terms come from LICENSE, so the two cannot drift apart.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE CAPSIFT_LICENCE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" CAPSIFT_COPYRIGHT_LINE "${CAPSIFT_LICENCE}")
set(CAPSIFT_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${CAPSIFT_LICENCE}" "Permission is hereby granted" CAPSIFT_TERMS_START)
string(SUBSTRING "${CAPSIFT_LICENCE}" ${CAPSIFT_TERMS_START} -1 CAPSIFT_TERMS)
string(STRIP "${CAPSIFT_TERMS}" CAPSIFT_TERMS)
# Continuation lines of a field start with a blank; an empty line is written as " .".
string(REPLACE "\n\n" "\n.\n" CAPSIFT_TERMS "${CAPSIFT_TERMS}")
string(REPLACE "\n" "\n " CAPSIFT_TERMS "${CAPSIFT_TERMS}")
file(WRITE ${CAPSIFT_DOCUMENTS}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: capsift

Files: *
Copyright: ${CAPSIFT_COPYRIGHT}
License: Expat
Comment: The MIT licence (SPDX identifier MIT); Debian names it Expat.

License: Expat
 ${CAPSIFT_TERMS}
")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# The installed README shows its pictures beside it, where the source tree keeps them in doc/.
file(READ ${PROJECT_SOURCE_DIR}/README.md CAPSIFT_README)
string(REPLACE "](doc/example-trace.png)" "](example-trace.png)" CAPSIFT_README "${CAPSIFT_README}")
string(REPLACE "](doc/report-plate.png)" "](report-plate.png)" CAPSIFT_README "${CAPSIFT_README}")
file(WRITE ${CAPSIFT_DOCUMENTS}/README.md "${CAPSIFT_README}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md)

install(FILES ${CAPSIFT_DOCUMENTS}/README.md doc/example-trace.png doc/report-plate.png
              ${CAPSIFT_DOCUMENTS}/copyright
              ${CAPSIFT_DOCUMENTS}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS scripts/plot_trace.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME capsift-plot)
# lintian's overrides mean nothing outside a Debian package: `cmake --install` leaves them out,
# and the Debian package installs their component as well (cmake/packaging.cmake).
install(FILES cmake/capsift.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME capsift COMPONENT debian EXCLUDE_FROM_ALL)
# The Slurm array job and the Snakemake workflow, laid out as in the source tree, where each
# script finds the others; their guide goes to the documentation folder, as workflow/README.md
# beside the README that names it.
set(CAPSIFT_WORKFLOW_DIR ${CMAKE_INSTALL_DATADIR}/capsift/workflow)
install(PROGRAMS workflow/merge_tables.sh DESTINATION ${CAPSIFT_WORKFLOW_DIR})
install(FILES workflow/Snakefile workflow/config.yaml DESTINATION ${CAPSIFT_WORKFLOW_DIR})
install(FILES workflow/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/workflow)
install(PROGRAMS workflow/slurm/capsift-array.sh workflow/slurm/capsift-submit.sh
        DESTINATION ${CAPSIFT_WORKFLOW_DIR}/slurm)
