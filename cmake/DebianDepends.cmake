# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files are staged, before the Debian
# package is made: dpkg-shlibdeps works out the packages of the libraries that the staged
# programs and libraries link, and they join the package's dependencies.
# CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS does the same, but then also calls ldconfig
# for any library under usr/lib, which a private folder found through RUNPATH does not need.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(TERVIO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT TERVIO_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to make the Debian package")
endif()
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE candidates LIST_DIRECTORIES false "${staged}/*")
set(elf_files)
foreach(path IN LISTS candidates)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND elf_files "${path}")
  endif()
endforeach()
if(NOT elf_files)
  message(FATAL_ERROR "no program found in ${staged}")
endif()
# dpkg-shlibdeps reads the package's name from a control file in the folder it runs in.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
execute_process(COMMAND ${TERVIO_DPKG_SHLIBDEPS} -O ${elf_files}
                WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${err}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
message(STATUS "Package dependencies: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
file(REMOVE_RECURSE "${work}")
