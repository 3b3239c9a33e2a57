# The Debian package: cpack -G DEB --config build/CPackConfig.cmake makes
# quorvista_VERSION_ARCH.deb of whatever cmake --install installs under /usr, with the
# shared libraries the programs need as its dependencies (dpkg-shlibdeps).

# Debian's rules for what a package holds: manual pages compressed, and beside the
# documentation a copyright file and a compressed changelog.
set(package_files ${CMAKE_BINARY_DIR}/package)
foreach(page quorvista.1 quorvista-play.1)
    add_custom_command(OUTPUT ${package_files}/${page}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}
                       COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/man/${page} > ${package_files}/${page}.gz
                       DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} VERBATIM)
    list(APPEND compressed_pages ${package_files}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${package_files}/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}
                   COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${package_files}/changelog.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
# The window program is the same program: its page is quorvista's.
add_custom_command(OUTPUT ${package_files}/quorvista-window.1.gz
                   COMMAND ${CMAKE_COMMAND} -E create_symlink quorvista.1.gz ${package_files}/quorvista-window.1.gz
                   VERBATIM)
add_custom_target(package_files ALL DEPENDS ${compressed_pages} ${package_files}/quorvista-window.1.gz
                                            ${package_files}/changelog.gz)
install(FILES ${compressed_pages} ${package_files}/quorvista-window.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${package_files}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvista)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue browser and launcher for a collection of tracker modules")
# Below the summary, which is its first line.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Quorvista searches the catalogue of a collection of tracker modules (.MOD)\n"
       "published on four CD-ROMs, lists the hits and plays them, or plays modules\n"
       "at random from the disc in the drive. It runs in a terminal or in a window,\n"
       "on the owner's discs (folders, ISO images, cue sheets or an optical drive),\n"
       "and comes with a demo collection and its own module player, quorvista-play.\n"
       "The package also holds the DOS build of the program.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(QUORVISTA_PACKAGE_MAINTAINER "Quorvista developers <quorvista@example.org>"
    CACHE STRING "The Maintainer of the Debian package, as in its changelog")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVISTA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Folders as Debian has them (0755), whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
