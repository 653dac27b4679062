# Installation: the tool, the library with its header, a pkg-config file, a
# CMake package (find_package(tavlo CONFIG) gives tavlo::tavlo), the manual
# page and the bash completion.
include(CMakePackageConfigHelpers)

set(TAVLO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavlo)

install(TARGETS tavlo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tavlo_lib EXPORT tavloTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT tavloTargets NAMESPACE tavlo:: DESTINATION ${TAVLO_CMAKE_DIR})

# The code-colouring module, beside the library, where the library and the
# tool look for it.
if(TAVLO_HAVE_HIGHLIGHT)
  install(TARGETS tavlo_highlight LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavloConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavloConfig.cmake INSTALL_DESTINATION ${TAVLO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavloConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavloConfig.cmake ${PROJECT_BINARY_DIR}/tavloConfigVersion.cmake
  DESTINATION ${TAVLO_CMAKE_DIR})

# A static libtavlo needs the C++ runtime and libm in every program that links it (and
# libdl, which opens the code-colouring module); a shared one brings them along.
if(BUILD_SHARED_LIBS)
  set(TAVLO_PC_LIBS "-ltavlo")
elseif(TAVLO_HAVE_HIGHLIGHT)
  set(TAVLO_PC_LIBS "-ltavlo -lstdc++ -lm -ldl")
else()
  set(TAVLO_PC_LIBS "-ltavlo -lstdc++ -lm")
endif()
# The prefix is found from the file's own place, so the file stays right for
# any `cmake --install --prefix`.
file(RELATIVE_PATH TAVLO_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" TAVLO_PC_PREFIX "${TAVLO_PC_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavlo.pc.in ${PROJECT_BINARY_DIR}/tavlo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavlo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

configure_file(${PROJECT_SOURCE_DIR}/doc/tavlo.1.in ${PROJECT_BINARY_DIR}/tavlo.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavlo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/tavlo.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tavlo)
