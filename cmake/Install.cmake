# Installation of the exported C++ interface and its CMake package:
#   <prefix>/include/qelLib/*.h
#   <prefix>/lib/libqelNative.so
#   <prefix>/lib/cmake/qelNative/qelNative{Config,ConfigVersion,Targets}.cmake
#   <prefix>/Lang/InfoStrings-English.properties
#   <sysconfdir>/pam.d/qelnative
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
  # build it and run it.
  if(QEL_BUILD_TESTS)
    add_test(NAME consumer.find-package
      COMMAND ${CMAKE_COMMAND}
              -DQEL_BUILD_DIR=${PROJECT_BINARY_DIR}
              -DQEL_CONSUMER_SOURCE=${PROJECT_SOURCE_DIR}/tests/consumer
              -DQEL_SCRATCH=${PROJECT_BINARY_DIR}/consumer-test
              -DQEL_GENERATOR=${CMAKE_GENERATOR}
              -DQEL_CXX_COMPILER=${CMAKE_CXX_COMPILER}
              -P ${PROJECT_SOURCE_DIR}/tests/consumer/RunConsumer.cmake)
    set_tests_properties(consumer.find-package PROPERTIES TIMEOUT 300)
  endif()
endif()
