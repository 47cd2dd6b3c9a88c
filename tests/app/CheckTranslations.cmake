# cmake -DLUPDATE=... -DSOURCE_DIR=... -DWORK=... -P CheckTranslations.cmake
# The English translation is complete: lupdate run over the interface's sources into a copy
# of the .ts file finds no text without its translation, and no translation whose text
# the sources no longer have.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE_DIR}/translations/tervio_en.ts DESTINATION ${WORK})
execute_process(COMMAND ${LUPDATE} -source-language zh_CN -locations none ${SOURCE_DIR}/src -ts ${WORK}/tervio_en.ts
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${out}")
endif()
file(READ ${WORK}/tervio_en.ts ts)
string(REGEX MATCHALL "<source>[^<]*</source>\n *<translation type=\"(unfinished|vanished|obsolete)\"" missing "${ts}")
if(missing)
  message(FATAL_ERROR "tervio_en.ts is not up to date with the sources (run the update_translations target and translate):\n${missing}")
endif()
file(REMOVE_RECURSE ${WORK})
