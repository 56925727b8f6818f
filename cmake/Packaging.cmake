# The Debian package (`cpack` in the build directory): the programs in /usr/bin, the report
# templates in /usr/share/keta-lactora/Rapor (copied into the user's folder at start), the
# desktop entry, AppStream metadata, icon, user guide and manual page. The writable
# installation lives in the user's folders, never beside the program.
include(GNUInstallDirs)
set(LACTORA_APP_ID com.ketayazilim.Lactora)
set(LACTORA_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS lactora lactora-setup lactora-backup lactora-import lactora-emm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB LACTORA_TEMPLATES ${CMAKE_SOURCE_DIR}/templates/*.fr3)
install(FILES ${LACTORA_TEMPLATES} DESTINATION ${CMAKE_INSTALL_DATADIR}/keta-lactora/Rapor)
install(FILES ${LACTORA_PACKAGING}/${LACTORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LACTORA_PACKAGING}/${LACTORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LACTORA_PACKAGING}/${LACTORA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/docs/help/kilavuz.html DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/keta-lactora)
# Run once as root on the machine of a Firebird server (see the README's server section).
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/firebird-keep-icu.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/keta-lactora)

# Manual pages are installed compressed, as Debian's tools expect them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(LACTORA_MAN_GZ ${CMAKE_BINARY_DIR}/packaging/lactora.1.gz)
add_custom_command(OUTPUT ${LACTORA_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${LACTORA_PACKAGING}/lactora.1 > ${LACTORA_MAN_GZ}
  DEPENDS ${LACTORA_PACKAGING}/lactora.1 VERBATIM)
add_custom_target(lactora_manpage ALL DEPENDS ${LACTORA_MAN_GZ})
install(FILES ${LACTORA_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(CODE "file(CREATE_LINK lactora.1.gz \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/lactora-setup.1.gz\" SYMBOLIC)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keta-lactora)
set(CPACK_PACKAGE_VENDOR "Keta Yazılım")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Süt toplayan işletmeler için muhasebe programı")
set(CPACK_PACKAGE_DESCRIPTION
    "Üreticilerden alınan sütün, kesintilerin, tahsilat, satış ve ödemelerin kaydı, bakiyeler, fiş ve raporlar. Veriler gömülü Firebird motoruyla ya da bir Firebird sunucusunda tutulur.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Keta Lactora <lactora@ketayazilim.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Qt and Firebird of Debian 12; the embedded engine, so that one desktop needs no server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), qt6-qpa-plugins, qt6-translations-l10n, libfbclient2 (>= 3.0), firebird3.0-server-core (>= 3.0), libsodium23, fonts-dejavu-core")
# The shared libraries the programs link (zint, xlsxwriter, Qt Charts ...) are found by
# dpkg-shlibdeps; the list above names what is loaded at run time or only used.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
include(CPack)
