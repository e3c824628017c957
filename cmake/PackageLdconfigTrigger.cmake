# Runs in cpack after the .deb files are made (CPACK_POST_BUILD_SCRIPTS): the
# shared-library package runs ldconfig through dpkg's trigger, as Debian's
# library packages do, instead of the maintainer scripts cpack writes for it.
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(_name ${_deb} NAME)
  if(NOT _name MATCHES "^${CPACK_QEL_LIBRARY_PACKAGE}_")
    continue()
  endif()
  set(_tree ${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger)
  file(REMOVE_RECURSE ${_tree})
  execute_process(COMMAND dpkg-deb -R ${_deb} ${_tree} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${_tree}/DEBIAN/postinst ${_tree}/DEBIAN/postrm)
  file(WRITE ${_tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
  file(CHMOD ${_tree}/DEBIAN/triggers PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${_tree} ${_deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${_tree})
endforeach()
