# The Debian package (cpack -G DEB in a build tree). It installs the whole tree
# (library, headers, CMake package, jars, Lang, the qel tool) under
# /opt/qelnative, the installation root the tool and the library's message
# files expect, and adds what must sit at system places:
#   /usr/bin/qel -> /opt/qelnative/bin/qel   (qel from PATH)
#   /etc/pam.d/qelnative                     (read by PAM; a conffile)
# Needs a Java 11 or later runtime.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelnative)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "qelNative: native services for Java through JNI, and the qel tool")
set(CPACK_PACKAGE_DESCRIPTION
  "Scrambling, MD5 checksums, random numbers, environment variables, starting programs\
 (also as another account) and unique identifiers from Java, with the exported C++\
 foundation classes, the jars and the qel command-line tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/qelnative)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "qelNative developers <qelnative@corvane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION java)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "java11-runtime-headless | java11-runtime")

# Read by PackageSystemFiles.cmake, which runs on the staged tree.
set(CPACK_QEL_SYSCONFDIR ${CMAKE_INSTALL_SYSCONFDIR})
set(CPACK_QEL_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageSystemFiles.cmake)
file(WRITE ${PROJECT_BINARY_DIR}/package-control/conffiles "/etc/pam.d/qelnative\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package-control/conffiles)
include(CPack)
