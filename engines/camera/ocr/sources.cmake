# Text recognition half of libZadidIrur.so: the recognition queue over Tesseract and
# the writers of the result files. Everything but the C operations lives in a static
# library, which the tests link as well.
pkg_check_modules(TERVIO_TESSERACT REQUIRED IMPORTED_TARGET GLOBAL tesseract)
# Leptonica, which Tesseract brings, is told to keep its messages to itself.
pkg_check_modules(TERVIO_LEPTONICA REQUIRED IMPORTED_TARGET GLOBAL lept)

add_library(tervio_engine_ocr STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CompoundFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrLanguages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrResultFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrResultFormats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhotographReading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptOrientation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TesseractSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsWorkbook.cpp
)
set_target_properties(tervio_engine_ocr PROPERTIES
  AUTOMOC OFF CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(tervio_engine_ocr PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# OpenCV (found by the camera half) scales pictures too large for recognition; the
# camera half's page flattening lays photographed pages flat before they are read.
target_include_directories(tervio_engine_ocr SYSTEM PRIVATE ${TERVIO_OPENCV_INCLUDE})
target_link_libraries(tervio_engine_ocr
  PUBLIC tervio_camera_api tervio_core Threads::Threads
  PRIVATE PkgConfig::TERVIO_TESSERACT PkgConfig::TERVIO_LEPTONICA tervio_camera_core ${TERVIO_OPENCV_IMGPROC} ${TERVIO_OPENCV_CORE})

list(APPEND TERVIO_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/OcrExports.cpp)
list(APPEND TERVIO_ENGINE_LIBS tervio_engine_ocr)
