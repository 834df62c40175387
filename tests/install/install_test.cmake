# Installs the build into a fresh prefix and runs the installed program on the cubic example:
# the binary and the manual page are where they belong, and the installed program gives the
# example's reports and its summary line.
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()
foreach(installed bin/latfit share/man/man1/latfit.1)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "${installed} is not under the prefix:\n${log}")
  endif()
endforeach()

execute_process(COMMAND ${prefix}/bin/latfit --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL "latfit 1.1.0\n")
  message(FATAL_ERROR "the installed latfit --version gives ${status}: '${version}'")
endif()

file(MAKE_DIRECTORY ${WORK_DIR}/run)
file(COPY ${SOURCE_DIR}/examples/CUBIC.KVI DESTINATION ${WORK_DIR}/run)
execute_process(COMMAND ${prefix}/bin/latfit CUBIC.KVI WORKING_DIRECTORY ${WORK_DIR}/run
                RESULT_VARIABLE status OUTPUT_VARIABLE line ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "the installed latfit ended with ${status}:\n${errors}")
endif()
if(NOT line MATCHES "^CUBIC\\.KVI  cubic  12 refl  a=5\\.64014\\(10\\) ")
  message(FATAL_ERROR "unexpected summary line: ${line}")
endif()
foreach(report CUBIC.KVO CUBIC.KVR)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/run/${report}
                          ${SOURCE_DIR}/examples/${report} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "the installed latfit's ${report} differs from examples/${report}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
