# The camera half of libZadidIrur.so: devices (V4L2 and the file source), the preview
# thread, photographs with document processing, and recording.
#
# Everything except the exported C functions lives in the static library
# tervio_camera_core, so the engine's tests and benchmarks can drive the inner classes
# (a fake V4L2 device, the document finder) without going through the C interface.
pkg_check_modules(TERVIO_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)

# Debian's OpenCV ships no CMake configuration: headers and libraries are found directly.
find_path(TERVIO_OPENCV_INCLUDE opencv2/core.hpp PATHS /usr/include/opencv4 REQUIRED)
find_library(TERVIO_OPENCV_CORE opencv_core REQUIRED)
find_library(TERVIO_OPENCV_IMGPROC opencv_imgproc REQUIRED)

set(_camera_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(tervio_camera_core STATIC
  ${_camera_dir}/AutoCaptureDetector.cpp
  ${_camera_dir}/CameraDevice.cpp
  ${_camera_dir}/CameraStack.cpp
  ${_camera_dir}/DeviceScanner.cpp
  ${_camera_dir}/DocumentFinder.cpp
  ${_camera_dir}/FileSource.cpp
  ${_camera_dir}/Frame.cpp
  ${_camera_dir}/ImageFilters.cpp
  ${_camera_dir}/PageFlattener.cpp
  ${_camera_dir}/PageOrientation.cpp
  ${_camera_dir}/PictureMat.cpp
  ${_camera_dir}/Recorder.cpp
  ${_camera_dir}/V4l2Camera.cpp
  ${_camera_dir}/V4l2FileIo.cpp
  ${_camera_dir}/VideoFileReader.cpp
  ${_camera_dir}/ViewTransform.cpp
)
set_target_properties(tervio_camera_core PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON AUTOMOC OFF)
target_include_directories(tervio_camera_core PUBLIC ${_camera_dir})
# OpenCV's headers are not clean under C++20 warnings; they are not ours to fix.
target_include_directories(tervio_camera_core SYSTEM PUBLIC ${TERVIO_OPENCV_INCLUDE})
target_link_libraries(tervio_camera_core
  PUBLIC tervio_camera_api tervio_core ${TERVIO_OPENCV_IMGPROC} ${TERVIO_OPENCV_CORE} Threads::Threads
  PRIVATE PkgConfig::TERVIO_FFMPEG)

# The camera's exported C functions, in an object library of their own so the unit
# tests can call them over a source that fails in every way (their exception barrier).
add_library(tervio_camera_exports OBJECT ${_camera_dir}/ZadidIrurCamera.cpp)
set_target_properties(tervio_camera_exports PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
target_link_libraries(tervio_camera_exports PUBLIC tervio_camera_core)

list(APPEND TERVIO_ENGINE_SOURCES ${_camera_dir}/PageExports.cpp)
list(APPEND TERVIO_ENGINE_LIBS tervio_camera_exports tervio_camera_core)
list(APPEND TERVIO_ENGINE_INCLUDES ${_camera_dir})
