# The Debian package made by cpack from this build.
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB)
  if(TARGET trevik)
    set(with_gui ON)
  else()
    set(with_gui OFF)
  endif()
  add_test(NAME DebPackage.InstallsIntoAScratchRoot
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/deb_package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${with_gui}
            ${TREVIK_PYTHON_BUILT} ${TREVIK_PYTHON_EXECUTABLE})
endif()
