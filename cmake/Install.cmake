# Installation, in the layout of Debian's Java and JNI packages (any prefix):
#   <libdir>/libqelNative.so.0 (+ its versioned file)     component runtime
#   <libdir>/jni/libqelNative.so -> ../libqelNative.so.0  component jni
#   <datadir>/java/qel-<version>.jar, qel.jar -> it       component java
#   <includedir>/qelLib/*.h, <libdir>/libqelNative.so,
#   <libdir>/cmake/qelNative/*.cmake                       component dev
#   <datadir>/qelnative/Lang/*.properties,
#   <sysconfdir>/pam.d/qelnative                           component common
#   <datadir>/maven-repo/com/corvane/qelnative/<version>/
#       qelnative-<version>{.jar,.pom}                     component java
#       qelnative-<version>{-sources,-javadoc}.jar         component maven-extras
#   <bindir>/qel, <datadir>/qel/qel-tool.jar, <libexecdir>/qel/qel-paths,
#   <mandir>/man1/qel.1.gz,
#   <datadir>/bash-completion/completions/qel            component tool
# <datadir>/qelnative is the installation root the tool runs with (its Lang
# directory); a packaged build also compiles it in (QEL_INSTALLED_HOME). The
# CMake package defines the imported target qelNative::qelNative. The JNI
# library is the only shared library of the project, so nothing is installed
# unless it is built (QEL_BUILD_JAVA=ON).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(TARGET qelNative)
  set(QEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qelNative)

  # Users of the installed library compile against the installed headers.
  target_include_directories(qelNative INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  set(QEL_INSTALL_HOME ${CMAKE_INSTALL_DATADIR}/qelnative)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install)
  install(TARGETS qelNative EXPORT qelNativeTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  # The JVM loads libqelNative.so from java.library.path, which holds
  # <libdir>/jni on Debian: a link there to the shared library (a copy where
  # the library has no version).
  get_target_property(_soversion qelNative SOVERSION)
  if(NOT WIN32 AND NOT "${_soversion}" MATCHES "NOTFOUND|^$")
    set(_jni_link ${PROJECT_BINARY_DIR}/install/jni/libqelNative.so)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install/jni)
    file(CREATE_LINK ../libqelNative.so.${_soversion} ${_jni_link} SYMBOLIC)
    install(FILES ${_jni_link} DESTINATION ${CMAKE_INSTALL_LIBDIR}/jni COMPONENT jni)
  elseif(NOT WIN32)
    install(FILES $<TARGET_FILE:qelNative> DESTINATION ${CMAKE_INSTALL_LIBDIR}/jni COMPONENT jni)
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/qelLib
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
          FILES_MATCHING PATTERN "*.h")
  # The message texts, where the library looks for them when this is its
  # installation root (ZKHome, the application's root or a packaged build's).
  file(GLOB _lang_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Lang/*.properties)
  install(FILES ${_lang_files} DESTINATION ${QEL_INSTALL_HOME}/Lang COMPONENT common)
  # The PAM service of logons as another account (PAM reads /etc/pam.d).
  if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/config/pam.d/qelnative
            DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/pam.d COMPONENT common)
  endif()
  # The jars and the tool. The launcher is bin/qel with its block of places
  # filled in, relative to the root it is installed under (wherever --prefix
  # or DESTDIR put it), so that it finds the jars, the library and Lang.
  if(QEL_BUILD_JAVA AND DEFINED QEL_TOOL_JAR)
    set(QEL_INSTALL_JARDIR ${CMAKE_INSTALL_DATADIR}/java)
    set(_versioned qel-${PROJECT_VERSION}.jar)
    install(FILES ${QEL_JAR} DESTINATION ${QEL_INSTALL_JARDIR} RENAME ${_versioned}
            COMPONENT java)
    file(CREATE_LINK ${_versioned} ${PROJECT_BINARY_DIR}/install/qel.jar SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/install/qel.jar DESTINATION ${QEL_INSTALL_JARDIR}
            COMPONENT java)
    # The tool jar is the tool's own (it bundles picocli), not a library for others.
    set(_tool_dir ${CMAKE_INSTALL_DATADIR}/qel)
    install(FILES ${QEL_TOOL_JAR} DESTINATION ${_tool_dir} COMPONENT tool)
    set(_tool_libexec ${CMAKE_INSTALL_LIBEXECDIR}/qel)
    install(TARGETS qel-paths RUNTIME DESTINATION ${_tool_libexec} COMPONENT tool)
    install(FILES ${QEL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
    install(FILES ${QEL_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME qel COMPONENT tool)
    # Start-up archives of the tool's classes, made when a package is installed.
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      set(_archive_dir /var/cache/qelnative)
    else()
      set(_archive_dir ${CMAKE_INSTALL_LOCALSTATEDIR}/cache/qelnative)
    endif()
    file(READ ${PROJECT_SOURCE_DIR}/bin/qel _qel_launcher)
    set(_places "\nlib_jar=\ntool_jar=\nlibrary=\npaths_tool=\nhome=\narchive_dir=\n")
    string(FIND "${_qel_launcher}" "${_places}" _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "bin/qel: the block lib_jar= ... archive_dir= is missing")
    endif()
    string(REPLACE "${_places}" "
lib_jar=${QEL_INSTALL_JARDIR}/qel.jar
tool_jar=${_tool_dir}/qel-tool.jar
library=${CMAKE_INSTALL_LIBDIR}/jni/libqelNative.so
paths_tool=${_tool_libexec}/qel-paths
home=${QEL_INSTALL_HOME}
archive_dir=${_archive_dir}
" _qel_launcher "${_qel_launcher}")
    file(WRITE ${PROJECT_BINARY_DIR}/install/qel.new "${_qel_launcher}")
    configure_file(${PROJECT_BINARY_DIR}/install/qel.new ${PROJECT_BINARY_DIR}/install/qel
                   COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/bin/qel)
    install(PROGRAMS ${PROJECT_BINARY_DIR}/install/qel DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT tool)
  endif()

  # The jar as a Maven artifact, in the repository layout Debian keeps under
  # /usr/share/maven-repo (scripts/install-maven.sh copies the same files into
  # a user's ~/.m2).
  if(QEL_BUILD_JAVA AND DEFINED QEL_POM)
    set(_m2_dir ${CMAKE_INSTALL_DATADIR}/maven-repo/com/corvane/qelnative/${PROJECT_VERSION})
    set(_m2_name qelnative-${PROJECT_VERSION})
    # The jar itself is a link to the one in <datadir>/java, as Debian links them.
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install/m2)
    file(CREATE_LINK ../../../../../java/qel-${PROJECT_VERSION}.jar
         ${PROJECT_BINARY_DIR}/install/m2/${_m2_name}.jar SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/install/m2/${_m2_name}.jar DESTINATION ${_m2_dir}
            COMPONENT java)
    install(FILES ${QEL_POM} DESTINATION ${_m2_dir} RENAME ${_m2_name}.pom COMPONENT java)
    # Sources and javadoc jars: for Maven users of any prefix, not in the Debian
    # packages (whose repository holds the jar and its POM, as Debian's own do).
    install(FILES ${QEL_SOURCES_JAR} DESTINATION ${_m2_dir} RENAME ${_m2_name}-sources.jar
            COMPONENT maven-extras)
    install(FILES ${QEL_JAVADOC_JAR} DESTINATION ${_m2_dir} RENAME ${_m2_name}-javadoc.jar
            COMPONENT maven-extras)
  endif()

  install(EXPORT qelNativeTargets
          NAMESPACE qelNative::
          DESTINATION ${QEL_INSTALL_CMAKEDIR} COMPONENT dev)

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qelNativeConfig.cmake.in
    ${PROJECT_BINARY_DIR}/qelNativeConfig.cmake
    INSTALL_DESTINATION ${QEL_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/qelNativeConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/qelNativeConfig.cmake
                ${PROJECT_BINARY_DIR}/qelNativeConfigVersion.cmake
          DESTINATION ${QEL_INSTALL_CMAKEDIR} COMPONENT dev)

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
