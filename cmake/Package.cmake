# The Debian packages (cpack -G DEB in a build tree configured with
# CMAKE_INSTALL_PREFIX=/usr; scripts/package.sh does it), one per install
# component, split as Debian splits a Java library with native code:
#   libqelnative0       the shared library (C++ foundation classes, JNI entry points)
#   libqelnative-jni    its link in <libdir>/jni, where the JVM looks
#   libqelnative-java   the jar in /usr/share/java and its Maven artifacts
#   libqelnative-dev    headers, the CMake package, the development link
#   libqelnative-common the message texts and the PAM service (a conffile)
#   qel                 the command-line tool, its manual page and completion
# Each package carries its copyright file and changelog.Debian.gz.
set(QEL_DEB_REVISION 1)
set(QEL_DEB_VERSION ${PROJECT_VERSION}-${QEL_DEB_REVISION})
set(QEL_DEB_DIR ${PROJECT_SOURCE_DIR}/packaging/deb)
set(_ctl ${PROJECT_BINARY_DIR}/package-control)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME qelnative)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QEL_DEB_REVISION})
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "qelNative developers <qelnative@corvane.example>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE qelnative)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_COMPONENTS_ALL runtime jni java dev common tool)

# name, section, architecture (any: the build's), dependencies, summary, description
macro(qel_deb comp name section arch depends summary description)
  string(TOUPPER ${comp} _C)
  set(CPACK_DEBIAN_${_C}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${_C}_PACKAGE_SECTION ${section})
  if(NOT "${arch}" STREQUAL "any")
    set(CPACK_DEBIAN_${_C}_PACKAGE_ARCHITECTURE ${arch})
  endif()
  set(CPACK_DEBIAN_${_C}_PACKAGE_DEPENDS "${depends}")
  set(CPACK_COMPONENT_${_C}_DESCRIPTION "${summary}\n${description}")
  set(_doc ${CMAKE_INSTALL_DATADIR}/doc/${name})
  install(FILES ${QEL_DEB_DIR}/copyright ${PROJECT_BINARY_DIR}/package-doc/changelog.Debian.gz
          DESTINATION ${_doc} COMPONENT ${comp} EXCLUDE_FROM_ALL)
endmacro()

# changelog.Debian.gz: the changelog with this version, compressed without a
# name or time stamp (the same bytes on every build).
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/package-doc)
set(VERSION ${PROJECT_VERSION})
configure_file(${QEL_DEB_DIR}/changelog ${PROJECT_BINARY_DIR}/package-doc/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/package-doc/changelog.Debian
                RESULT_VARIABLE _gz)
if(NOT _gz EQUAL 0)
  message(FATAL_ERROR "gzip of the Debian changelog failed")
endif()

set(_same "(= ${QEL_DEB_VERSION})")
set(_about "qelNative gives Java programs MD5 checksums, reversible text scrambling,\n\
unique identifiers, a shared random generator, environment lookup and\n\
supervised launching of programs, also as another account.")
qel_deb(runtime libqelnative0 libs any "libqelnative-common ${_same}"
  "native services for Java and C++ (shared library)"
  "${_about}\n.\nThis package holds the shared library: the JNI entry points and the\n\
exported C++ foundation classes.")
qel_deb(jni libqelnative-jni java any "libqelnative0 ${_same}"
  "native services for Java and C++ (JNI library)"
  "${_about}\n.\nThis package puts the library where the Java virtual machine looks for\n\
JNI libraries.")
qel_deb(java libqelnative-java java all "libqelnative-jni (>= ${PROJECT_VERSION})"
  "native services for Java and C++ (Java classes)"
  "${_about}\n.\nThis package holds the jar and its Maven artifacts.")
qel_deb(dev libqelnative-dev libdevel any "libqelnative0 ${_same}"
  "native services for Java and C++ (development files)"
  "${_about}\n.\nThis package holds the headers of the C++ foundation classes and the\n\
CMake package (find_package(qelNative)).")
qel_deb(common libqelnative-common java all ""
  "native services for Java and C++ (message texts, PAM service)"
  "${_about}\n.\nThis package holds the message texts and the PAM service of logons as\n\
another account.")
qel_deb(tool qel utils any
  "libqelnative-java ${_same}, libqelnative-jni ${_same}, default-jre-headless (>= 2:1.11) | java11-runtime-headless"
  "command-line tool for the qelNative services"
  "${_about}\n.\nThe qel command runs each of these services from the shell, with a\n\
manual page and bash completion.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
# The shlibs file of the library package (the only package with a shared library).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

# Maintainer scripts and the conffile.
file(MAKE_DIRECTORY ${_ctl}/common ${_ctl}/tool)
file(WRITE ${_ctl}/common/conffiles "/etc/pam.d/qelnative\n")
file(COPY ${QEL_DEB_DIR}/common.preinst DESTINATION ${_ctl}/common)
file(RENAME ${_ctl}/common/common.preinst ${_ctl}/common/preinst)
file(COPY ${QEL_DEB_DIR}/common.postrm DESTINATION ${_ctl}/common)
file(RENAME ${_ctl}/common/common.postrm ${_ctl}/common/postrm)
file(COPY ${QEL_DEB_DIR}/tool.postinst DESTINATION ${_ctl}/tool)
file(RENAME ${_ctl}/tool/tool.postinst ${_ctl}/tool/postinst)
file(COPY ${QEL_DEB_DIR}/tool.postrm DESTINATION ${_ctl}/tool)
file(RENAME ${_ctl}/tool/tool.postrm ${_ctl}/tool/postrm)
set(CPACK_DEBIAN_COMMON_PACKAGE_CONTROL_EXTRA
    ${_ctl}/common/conffiles ${_ctl}/common/preinst ${_ctl}/common/postrm)
set(CPACK_DEBIAN_TOOL_PACKAGE_CONTROL_EXTRA ${_ctl}/tool/postinst ${_ctl}/tool/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Read by PackageSystemFiles.cmake, which runs on the staged trees.
set(CPACK_QEL_SYSCONFDIR ${CMAKE_INSTALL_SYSCONFDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageSystemFiles.cmake)
set(CPACK_QEL_LIBRARY_PACKAGE ${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageLdconfigTrigger.cmake)
include(CPack)
