# cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(path IN ITEMS
    lib/tervio/tervio lib/tervio/tervio-cli lib/tervio/libZadidIrur.so lib/tervio/libXBarcodeKit.so
    lib/tervio/libRdCard.so bin/tervio bin/tervio-cli
    share/applications/org.tervio.Tervio.desktop share/metainfo/org.tervio.Tervio.metainfo.xml
    share/icons/hicolor/48x48/apps/org.tervio.Tervio.png share/icons/hicolor/256x256/apps/org.tervio.Tervio.png)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ_SYMLINK ${PREFIX}/bin/tervio link)
if(NOT link STREQUAL "../lib/tervio/tervio")
  message(FATAL_ERROR "bin/tervio points at ${link}")
endif()
# The command-line tool runs from the launcher and finds its libraries beside itself.
execute_process(COMMAND ${PREFIX}/bin/tervio-cli --help RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bin/tervio-cli --help failed")
endif()
execute_process(COMMAND desktop-file-validate ${PREFIX}/share/applications/org.tervio.Tervio.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${PREFIX}/share/metainfo/org.tervio.Tervio.metainfo.xml
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
