# Installation: the exported C++ interface and its CMake package, the jars and
# the qel tool.
#   <prefix>/include/qelLib/*.h
#   <prefix>/lib/libqelNative.so
#   <prefix>/lib/cmake/qelNative/qelNative{Config,ConfigVersion,Targets}.cmake
#   <prefix>/Lang/InfoStrings-English.properties
#   <sysconfdir>/pam.d/qelnative
#   <prefix>/share/java/qel.jar, qel-tool.jar        (QEL_BUILD_JAVA=ON)
#   <prefix>/bin/qel, <prefix>/libexec/qel-paths     (QEL_BUILD_JAVA=ON)
#   <prefix>/share/maven-repo/com/corvane/qelnative/<version>/
#       qelnative-<version>{.jar,.pom,-sources.jar,-javadoc.jar}   (QEL_BUILD_JAVA=ON)
# The prefix is the installation root the tool runs with (its Lang directory).
# The package defines the imported target qelNative::qelNative. The JNI
# library is the only shared library of the project, so nothing is installed
# unless it is built (QEL_BUILD_JAVA=ON).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(TARGET qelNative)
  set(QEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qelNative)

  # Users of the installed library compile against the installed headers.
  target_include_directories(qelNative INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  install(TARGETS qelNative EXPORT qelNativeTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/qelLib
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "*.h")
  # The message texts, where the library looks for them when the prefix is
  # its installation root (ZKHome or the default home).
  install(FILES ${PROJECT_SOURCE_DIR}/Lang/InfoStrings-English.properties DESTINATION Lang)
  # The PAM service of logons as another account (PAM reads /etc/pam.d).
  if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/config/pam.d/qelnative
            DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/pam.d)
  endif()
  # The jars and the tool. The launcher is bin/qel with its directory lines
  # filled in, so that it finds the jars, the library and qel-paths relative to
  # the root it is installed under (wherever --prefix or DESTDIR put it).
  if(QEL_BUILD_JAVA AND DEFINED QEL_TOOL_JAR)
    set(QEL_INSTALL_JARDIR ${CMAKE_INSTALL_DATADIR}/java)
    install(FILES ${QEL_JAR} ${QEL_TOOL_JAR} DESTINATION ${QEL_INSTALL_JARDIR})
    install(TARGETS qel-paths RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
    file(READ ${PROJECT_SOURCE_DIR}/bin/qel _qel_launcher)
    set(_qel_dirs "\njar_dir=\nlib_dir=\nlibexec_dir=\n")
    string(FIND "${_qel_launcher}" "${_qel_dirs}" _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "bin/qel: the lines jar_dir=, lib_dir=, libexec_dir= are missing")
    endif()
    string(REPLACE "${_qel_dirs}"
           "\njar_dir=${QEL_INSTALL_JARDIR}\nlib_dir=${CMAKE_INSTALL_LIBDIR}\nlibexec_dir=${CMAKE_INSTALL_LIBEXECDIR}\n"
           _qel_launcher "${_qel_launcher}")
    file(WRITE ${PROJECT_BINARY_DIR}/install/qel.new "${_qel_launcher}")
    configure_file(${PROJECT_BINARY_DIR}/install/qel.new ${PROJECT_BINARY_DIR}/install/qel
                   COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/bin/qel)
    install(PROGRAMS ${PROJECT_BINARY_DIR}/install/qel DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()

  # The jar as a Maven artifact, in the repository layout Debian keeps under
  # /usr/share/maven-repo (scripts/install-maven.sh copies the same files into
  # a user's ~/.m2).
  if(QEL_BUILD_JAVA AND DEFINED QEL_POM)
    set(_m2_dir ${CMAKE_INSTALL_DATADIR}/maven-repo/com/corvane/qelnative/${PROJECT_VERSION})
    set(_m2_name qelnative-${PROJECT_VERSION})
    install(FILES ${QEL_JAR} DESTINATION ${_m2_dir} RENAME ${_m2_name}.jar)
    install(FILES ${QEL_POM} DESTINATION ${_m2_dir} RENAME ${_m2_name}.pom)
    install(FILES ${QEL_SOURCES_JAR} DESTINATION ${_m2_dir} RENAME ${_m2_name}-sources.jar)
    install(FILES ${QEL_JAVADOC_JAR} DESTINATION ${_m2_dir} RENAME ${_m2_name}-javadoc.jar)
  endif()

  install(EXPORT qelNativeTargets
          NAMESPACE qelNative::
          DESTINATION ${QEL_INSTALL_CMAKEDIR})

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qelNativeConfig.cmake.in
    ${PROJECT_BINARY_DIR}/qelNativeConfig.cmake
    INSTALL_DESTINATION ${QEL_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/qelNativeConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/qelNativeConfig.cmake
                ${PROJECT_BINARY_DIR}/qelNativeConfigVersion.cmake
          DESTINATION ${QEL_INSTALL_CMAKEDIR})

  # An outside program built against the installed tree: install into a
  # scratch prefix, configure tests/consumer with find_package(qelNative),
  # build it and run it. (Not in cross builds: the outside program would
  # be built for the build machine.)
  if(QEL_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME consumer.find-package
      COMMAND ${CMAKE_COMMAND}
              -DQEL_BUILD_DIR=${PROJECT_BINARY_DIR}
              -DQEL_CONSUMER_SOURCE=${PROJECT_SOURCE_DIR}/tests/consumer
              -DQEL_SCRATCH=${PROJECT_BINARY_DIR}/consumer-test
              -DQEL_GENERATOR=${CMAKE_GENERATOR}
              -DQEL_CXX_COMPILER=${CMAKE_CXX_COMPILER}
              -P ${PROJECT_SOURCE_DIR}/tests/consumer/RunConsumer.cmake)
    set_tests_properties(consumer.find-package PROPERTIES TIMEOUT 300)
    # The installed tool: bin/qel from a scratch prefix (and through a link on
    # another directory, as from PATH) finds the jars, the library and Lang.
    if(QEL_BUILD_JAVA)
      add_test(NAME install.qel-tool
        COMMAND ${PROJECT_SOURCE_DIR}/tests/install-checks.sh ${CMAKE_COMMAND}
                ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/install-test)
      set_tests_properties(install.qel-tool PROPERTIES TIMEOUT 300)
    endif()
  endif()
endif()
