# Installing Tervio as a desktop program: the program with its sound, PDF and TIFF modules, its
# command-line tools (with tervio-cli's barcode module) and the three run-time libraries
# together in <prefix>/lib/tervio (the programs look for the libraries beside
# themselves), launchers in <prefix>/bin, the desktop entry, the icon in
# the hicolor theme and the AppStream metainfo. `cpack -G DEB` in the build folder
# makes a Debian package whose dependencies dpkg-shlibdeps works out.
set(TERVIO_INSTALL_LIBDIR lib/tervio)
install(TARGETS tervio tervio-cli RUNTIME DESTINATION ${TERVIO_INSTALL_LIBDIR})
install(TARGETS ZadidIrur XBarcodeKit RdCard TervioSound TervioPdf TervioTiff TervioCliBarcode LIBRARY DESTINATION ${TERVIO_INSTALL_LIBDIR})
foreach(program IN ITEMS tervio tervio-cli)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${TERVIO_INSTALL_LIBDIR}/${program} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/org.tervio.Tervio.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/org.tervio.Tervio.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TERVIO_ICON_DIR}/ DESTINATION share/icons/hicolor)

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tervio developers <tervio@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Fonts for the Chinese interface, the language data of text recognition and Qt's
# platform plugins (without which no window opens; Qt's own packages only recommend
# them) are not libraries the program links, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, tesseract-ocr-eng, tesseract-ocr-chi-sim, qt6-qpa-plugins")
# The file list takes its file type and folder icons from the desktop's icon theme and,
# without one, from Adwaita; a system without it still works, with Qt's plain icons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, adwaita-icon-theme")
include(CPack)
