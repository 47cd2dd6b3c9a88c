# cmake -DIN=file -DOUT=file.gz -P Gzip.cmake
# Compresses as Debian wants its manual pages and changelogs: the best compression, and
# neither the file's name nor its time inside, so the same file always gives the same bytes.
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "gzip ${IN} failed")
endif()
file(RENAME ${OUT}.tmp ${OUT})
