# `cmake --build BUILD --target package`: tavesk_<version>_amd64.deb with tavesk, tavesk-extra, the
# dictionary the build wrote (under /usr/share/tavesk, where tavesk finds it without --dic), and
# the hardened tavesk.service that runs `tavesk serve` with its options from /etc/default/tavesk, and
# tavesk-update.service with its monthly tavesk-update.timer, which keep /var/lib/tavesk current.
# Files under packaging/deb/.
include(GNUInstallDirs)
set(TAVESK_DEB ${CMAKE_SOURCE_DIR}/packaging/deb)
install(FILES ${TAVESK_DEB}/tavesk.service ${TAVESK_DEB}/tavesk-update.service
    ${TAVESK_DEB}/tavesk-update.timer DESTINATION lib/systemd/system)
# The change list mkdic and tavesk update carry, for reference beside the dictionary built with it.
install(FILES ${CMAKE_SOURCE_DIR}/data/municipality-changes.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/tavesk)
install(FILES ${TAVESK_DEB}/default DESTINATION /etc/default RENAME tavesk)
install(FILES ${TAVESK_DEB}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The changelog of a native package, compressed as policy wants it.
set(TAVESK_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${TAVESK_DEB_CHANGELOG}
    COMMAND gzip -9n -c ${TAVESK_DEB}/changelog > ${TAVESK_DEB_CHANGELOG}
    DEPENDS ${TAVESK_DEB}/changelog VERBATIM)
add_custom_target(tavesk_deb_changelog ALL DEPENDS ${TAVESK_DEB_CHANGELOG})
install(FILES ${TAVESK_DEB_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese postal codes and addresses, with an HTTP service")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "tavesk looks up the address of a Japanese postal code, lets one choose an"
    "address step by step, reads the postal code of a free-text address, and"
    "writes the Japan Post customer barcode. tavesk serve answers the same over"
    "HTTP, with an address form page and an autofill script for other pages."
    "The unit tavesk.service runs it as a hardened system service;"
    "tavesk-update.timer fetches Japan Post's files monthly and switches the"
    "service to their new edition without dropping a request.")
# The project keeps no mailbox of its own yet: the reserved example.org address stands for it
# (it reaches nobody else). A release build names the real one with -DTAVESK_DEB_MAINTAINER=, as
# packaging/deb/changelog and the Upstream-Contact of packaging/deb/copyright should then.
set(TAVESK_DEB_MAINTAINER "tavesk developers <tavesk@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVESK_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The certificates tavesk update checks Japan Post's servers against.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TAVESK_DEB}/conffiles ${TAVESK_DEB}/postinst
    ${TAVESK_DEB}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
