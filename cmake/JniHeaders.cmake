# qel_jni_headers without the Java build (QEL_BUILD_JNI in cross builds): the
# headers `javac -h` writes for the classes with native methods, made by the
# build machine's javac. They are the same for every platform, and a
# signature that drifts from the Java declaration still fails the build.
find_program(QEL_HOST_JAVAC javac REQUIRED NO_CMAKE_FIND_ROOT_PATH)
file(GLOB_RECURSE _qel_jni_java CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/java/src/main/java/com/corvane/core/*.java)
set(_qel_jni_dir ${PROJECT_BINARY_DIR}/generated/jni)
set(_qel_jni_stamp ${_qel_jni_dir}/headers.stamp)
add_custom_command(OUTPUT ${_qel_jni_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_qel_jni_dir}
  COMMAND ${QEL_HOST_JAVAC} --release 11 -encoding UTF-8 -h ${_qel_jni_dir}
          -d ${PROJECT_BINARY_DIR}/generated/jni-classes ${_qel_jni_java}
  COMMAND ${CMAKE_COMMAND} -E touch ${_qel_jni_stamp}
  DEPENDS ${_qel_jni_java}
  COMMENT "Generating the JNI headers with javac -h")
add_custom_target(qel_jni_header_files DEPENDS ${_qel_jni_stamp})
add_library(qel_jni_headers INTERFACE)
target_include_directories(qel_jni_headers INTERFACE ${_qel_jni_dir})
add_dependencies(qel_jni_headers qel_jni_header_files)
