# Installs a built qelNative tree into a scratch prefix, then configures,
# builds and runs tests/consumer against it. Run with cmake -P and:
#   QEL_BUILD_DIR       the qelNative build tree (already built)
#   QEL_CONSUMER_SOURCE this folder
#   QEL_SCRATCH         a folder that is emptied and reused
#   QEL_GENERATOR, QEL_CXX_COMPILER  as for the qelNative build
foreach(var QEL_BUILD_DIR QEL_CONSUMER_SOURCE QEL_SCRATCH QEL_GENERATOR QEL_CXX_COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunConsumer.cmake needs -D${var}=...")
  endif()
endforeach()

set(prefix ${QEL_SCRATCH}/prefix)
set(build ${QEL_SCRATCH}/build)
file(REMOVE_RECURSE ${QEL_SCRATCH})

function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${step} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${QEL_BUILD_DIR} --prefix ${prefix})
foreach(f include/qelLib/MHashTable.h include/qelLib/LinkedList.h include/qelLib/MString.h
          include/qelLib/qelTerminate.h)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

run("configure" ${CMAKE_COMMAND} -S ${QEL_CONSUMER_SOURCE} -B ${build} -G ${QEL_GENERATOR}
    -DCMAKE_CXX_COMPILER=${QEL_CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=Release)
run("build" ${CMAKE_COMMAND} --build ${build})

# The templates must come from the library, not from instantiations of the
# consumer's own: their members are undefined in the program.
find_program(NM nm)
if(NM)
  run("nm" ${NM} --undefined-only ${build}/qel_consumer)
  foreach(sym _ZN10MHashTableI7MStringS0_E13insertElementERKS0_PS0_
              _ZN10LinkedListI7MStringE11insertAtEndERKS0_)
    string(FIND "${out}" "${sym}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${sym} is not taken from libqelNative")
    endif()
  endforeach()
endif()

run("run" ${build}/qel_consumer)
string(FIND "${out}" "consumer: OK" at)
if(at EQUAL -1)
  message(FATAL_ERROR "unexpected output:\n${out}\n${err}")
endif()
set(expected "Assertion failed: file \"consumer\", line 1\na report from outside the library\n")
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "unexpected report on stderr:\n${err}")
endif()
message(STATUS "consumer built against ${prefix} and ran: ${out}")
