# Adds every direct child folder of DIR that holds a CMakeLists.txt, in name order,
# so a new library or engine only needs its own folder.
function(tervio_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# tervio_add_test(NAME SOURCES... LIBS...): one GoogleTest program in build/bin, run by
# ctest through the shared test main (temporary HOME and XDG folders, offscreen Qt).
function(tervio_add_test name)
  # PLATFORM: the Qt platform the tests run on (offscreen with one screen by default).
  cmake_parse_arguments(T "" "PLATFORM" "SOURCES;LIBS" ${ARGN})
  if(NOT T_PLATFORM)
    set(T_PLATFORM offscreen)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tervio_testmain ${T_LIBS})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${T_PLATFORM};TERVIO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Libraries whose time goes into loops over every pixel are optimised fully (-O3, which
# lets the compiler work on many pixels at once) in every optimised build, including
# the RelWithDebInfo build the tests use.
function(tervio_optimise_pixel_loops target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O3>)
endfunction()
