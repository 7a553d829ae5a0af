# The trevik Python package: the engine module trevik._engine (pybind11)
# beside the package's Python files, put together in build/python/trevik so
# that PYTHONPATH=build/python finds it, and installed where Debian's Python
# looks for packages.
if(NOT Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3)
endif()
set(PYBIND11_FINDPYTHON ON)
find_package(Python COMPONENTS Interpreter Development.Module QUIET)
find_package(pybind11 CONFIG QUIET)
if(NOT Python_FOUND OR NOT pybind11_FOUND)
  message(STATUS "Python 3 development files or pybind11 not found: the Python module is not built")
  set(TREVIK_PYTHON_BUILT OFF)
  return()
endif()
set(TREVIK_PYTHON_BUILT ON)
set(TREVIK_PYTHON_EXECUTABLE ${Python_EXECUTABLE})
# The module is built for this Python's version alone.
math(EXPR python_next_minor "${Python_VERSION_MINOR} + 1")
set(TREVIK_PYTHON_RECOMMENDS "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), python3 (<< ${Python_VERSION_MAJOR}.${python_next_minor}), python3-numpy, python3-pandas, python3-sklearn")

set(package_dir ${CMAKE_BINARY_DIR}/python/trevik)
pybind11_add_module(trevik_python MODULE python/engine_module.cpp python/interruptible_job.cpp)
set_target_properties(trevik_python PROPERTIES OUTPUT_NAME _engine LIBRARY_OUTPUT_DIRECTORY ${package_dir})
target_link_libraries(trevik_python PRIVATE trevik_python_logic)
# The engine's symbols stay inside the module.
target_link_options(trevik_python PRIVATE -Wl,--exclude-libs,ALL)

file(GLOB package_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/python/trevik/*.py)
set(package_copies)
foreach(source IN LISTS package_sources)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${package_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${package_dir}/${name}
    DEPENDS ${source})
  list(APPEND package_copies ${package_dir}/${name})
endforeach()
add_custom_target(trevik_python_package ALL DEPENDS ${package_copies})
add_dependencies(trevik_python trevik_python_package)

# Debian's Python looks in lib/python3/dist-packages under /usr and in
# lib/python3.N/dist-packages under /usr/local.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(python_install_default lib/python3/dist-packages)
else()
  set(python_install_default lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages)
endif()
set(TREVIK_PYTHON_INSTALL_DIR ${python_install_default} CACHE STRING
  "Where the trevik package is installed, under the installation prefix")
install(TARGETS trevik_python LIBRARY DESTINATION ${TREVIK_PYTHON_INSTALL_DIR}/trevik)
install(FILES ${package_sources} DESTINATION ${TREVIK_PYTHON_INSTALL_DIR}/trevik)
