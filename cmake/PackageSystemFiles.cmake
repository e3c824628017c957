# Runs in cpack before the .deb is made (CPACK_PRE_BUILD_SCRIPTS): adds the
# files the package puts outside its prefix to the staged tree.
set(_stage ${CPACK_TEMPORARY_DIRECTORY})
set(_prefix ${CPACK_PACKAGING_INSTALL_PREFIX})

# PAM reads /etc/pam.d only: the service moves there from <prefix>/etc.
set(_pam ${_stage}${_prefix}/${CPACK_QEL_SYSCONFDIR}/pam.d/qelnative)
if(NOT EXISTS ${_pam})
  message(FATAL_ERROR "the PAM service is not staged at ${_pam}")
endif()
file(MAKE_DIRECTORY ${_stage}/etc/pam.d)
file(RENAME ${_pam} ${_stage}/etc/pam.d/qelnative)
foreach(_dir ${_prefix}/${CPACK_QEL_SYSCONFDIR}/pam.d ${_prefix}/${CPACK_QEL_SYSCONFDIR})
  file(GLOB _left ${_stage}${_dir}/*)
  if(NOT _left)
    file(REMOVE_RECURSE ${_stage}${_dir})
  endif()
endforeach()

# qel on PATH; the launcher resolves the link to find its root.
file(MAKE_DIRECTORY ${_stage}/usr/bin)
file(CREATE_LINK ${_prefix}/${CPACK_QEL_BINDIR}/qel ${_stage}/usr/bin/qel SYMBOLIC)
