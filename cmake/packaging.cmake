# SPDX-License-Identifier: MIT
# Debian package of capsift and waitexec: `cpack -G DEB` in a configured build directory
# produces capsift_<version>_<arch>.deb with everything that `cmake --install` installs:
# both programs and their manual pages.

set(CPACK_PACKAGE_NAME capsift)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "capsift developers")
set(CPACK_PACKAGE_CONTACT "capsift developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "batch extractor for ABIF capillary-electrophoresis sample files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "capsift developers")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description, below the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "capsift reads .fsa sample files of capillary genetic analysers, one file,
one run folder or a whole tree, and writes plain text files of the raw and
analysed traces, peak table, statistics, run conditions and dye data.
waitexec waits for its calling process to end and then runs a program.")

include(CPack)
