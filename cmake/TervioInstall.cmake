# Installing Tervio as a desktop program: the program with its sound, PDF and TIFF modules, its
# command-line tools (with tervio-cli's barcode module) and the three run-time libraries
# together in <prefix>/lib/tervio (the programs look for the libraries beside
# themselves, and their RUNPATH names that folder too, so no ldconfig is involved),
# launchers in <prefix>/bin, the desktop entry, the icon in the hicolor theme, the
# AppStream metainfo, the manual pages and the copyright and changelog files Debian
# asks for. `cpack -G DEB` in the build folder makes a Debian package whose
# dependencies dpkg-shlibdeps works out.
set(TERVIO_INSTALL_LIBDIR lib/tervio)
# Folders are 0755 whatever the umask of whoever builds or installs: lib/tervio holds the
# libraries the programs load by name, which nobody else may be able to replace. (Files
# get 0644, programs and libraries 0755, from install() itself.)
set(TERVIO_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TERVIO_DIRECTORY_PERMISSIONS})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TERVIO_DIRECTORY_PERMISSIONS})
set(TERVIO_INSTALLED_TARGETS tervio tervio-cli ZadidIrur XBarcodeKit RdCard TervioSound TervioPdf TervioTiff TervioCliBarcode)
# Everything installed lives in one private folder: each binary finds the others beside itself.
set_target_properties(${TERVIO_INSTALLED_TARGETS} PROPERTIES INSTALL_RPATH "\$ORIGIN")
install(TARGETS tervio tervio-cli RUNTIME DESTINATION ${TERVIO_INSTALL_LIBDIR})
install(TARGETS ZadidIrur XBarcodeKit RdCard TervioSound TervioPdf TervioTiff TervioCliBarcode LIBRARY DESTINATION ${TERVIO_INSTALL_LIBDIR})
foreach(program IN ITEMS tervio tervio-cli)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CHMOD \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\" PERMISSIONS ${TERVIO_DIRECTORY_PERMISSIONS})
    file(CREATE_LINK ../${TERVIO_INSTALL_LIBDIR}/${program} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/org.tervio.Tervio.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/org.tervio.Tervio.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TERVIO_ICON_DIR}/ DESTINATION share/icons/hicolor)

# The manual pages and the changelog, compressed as Debian installs them.
set(TERVIO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TERVIO_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
set(tervio_compressed_docs)
foreach(name IN ITEMS tervio.1 tervio-cli.1 changelog)
  add_custom_command(
    OUTPUT ${TERVIO_DOC_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TERVIO_DOC_DIR}
    COMMAND ${CMAKE_COMMAND} -DIN=${TERVIO_PACKAGING_DIR}/${name} -DOUT=${TERVIO_DOC_DIR}/${name}.gz
            -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
    DEPENDS ${TERVIO_PACKAGING_DIR}/${name} ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND tervio_compressed_docs ${TERVIO_DOC_DIR}/${name}.gz)
endforeach()
add_custom_target(tervio_docs ALL DEPENDS ${tervio_compressed_docs})
install(FILES ${TERVIO_DOC_DIR}/tervio.1.gz ${TERVIO_DOC_DIR}/tervio-cli.1.gz DESTINATION share/man/man1)
install(FILES ${TERVIO_PACKAGING_DIR}/copyright DESTINATION share/doc/tervio)
install(FILES ${TERVIO_DOC_DIR}/changelog.gz DESTINATION share/doc/tervio RENAME changelog.Debian.gz)
install(FILES ${TERVIO_PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME tervio)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tervio)
set(CPACK_PACKAGE_VENDOR "Tervio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop program of a USB document camera")
# The package's long description, in lines that fit the 80 columns Debian's tools show.
set(CPACK_PACKAGE_DESCRIPTION "Live preview, photographs, automatic crop, recording, text recognition,
barcode reading, PDF composition and identity card reading for USB document
cameras.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package's own revision: 1.0-1 is the first package of Tervio 1.0 (its changelog,
# packaging/changelog, names the same version).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tervio developers <developers@tervio.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps is run by cmake/DebianDepends.cmake on the staged files rather than by
# CPack, which would add ldconfig calls for the private library folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake)
set(CPACK_STRIP_FILES ON)
# Fonts for the Chinese interface, the language data of text recognition and Qt's
# platform plugins (without which no window opens; Qt's own packages only recommend
# them) are not libraries the program links, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, tesseract-ocr-eng, tesseract-ocr-chi-sim, qt6-qpa-plugins")
# The file list takes its file type and folder icons from the desktop's icon theme and,
# without one, from Adwaita; a system without it still works, with Qt's plain icons.
# Qt's own dialogs speak the interface's language with Qt's translations, and English
# without them. Tesseract's orientation data tells which way up a page of Chinese print
# lies; without it such a page is read as it lies.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, adwaita-icon-theme, qt6-translations-l10n, tesseract-ocr-osd")
include(CPack)
