# Runs in cpack before the .deb files are made (CPACK_PRE_BUILD_SCRIPTS): the
# files installed under <prefix>/etc move to /etc, where they are read (PAM
# reads /etc/pam.d only). One staged tree per component.
file(GLOB _trees LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(_tree IN LISTS _trees)
  set(_etc ${_tree}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_QEL_SYSCONFDIR})
  if(IS_DIRECTORY ${_etc})
    file(MAKE_DIRECTORY ${_tree}/etc)
    file(GLOB _entries RELATIVE ${_etc} ${_etc}/*)
    foreach(_entry IN LISTS _entries)
      file(RENAME ${_etc}/${_entry} ${_tree}/etc/${_entry})
    endforeach()
    file(REMOVE_RECURSE ${_etc})
  endif()
endforeach()
