# SPDX-License-Identifier: MIT
# Debian package of capsift and waitexec: `cpack -G DEB` in a configured build directory
# produces capsift_<version>_<arch>.deb with everything that `cmake --install` installs:
# both programs, capsift-plot, their manual pages and the documentation folder.

set(CPACK_PACKAGE_NAME capsift)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The capsift developers")
set(CPACK_PACKAGE_CONTACT "${CAPSIFT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "batch extractor for ABIF capillary-electrophoresis sample files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Debian package
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CAPSIFT_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Everything that `cmake --install` installs, and the files that only the Debian package holds.
if(NOT WIN32)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};capsift;ALL;/"
                                   "${PROJECT_BINARY_DIR};capsift;debian;/")
endif()
# capsift-plot draws with gnuplot; capsift and waitexec work without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
# The workflow scripts drive Slurm or Snakemake where a lab has one of them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "slurm-client, snakemake")
# The extended description, below the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "capsift reads .fsa sample files of capillary genetic analysers, one file,
one run folder or a whole tree, and writes plain text files of the raw and
analysed traces, peak table, statistics, run conditions and dye data.
capsift-plot draws the traces of one sample; a Slurm array job and a Snakemake
workflow extract a tree of run folders on a cluster; waitexec waits for its
calling process to end and then runs a program. Released under the MIT licence.")

# The Windows download: `cpack -G ZIP` in the Windows build directory packs both programs
# (bin/) with the README, its picture, the licence and the manual as HTML
# (cmake/windows_files.cmake) into capsift-<version>-windows-x86_64.zip.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64)
endif()

include(CPack)
