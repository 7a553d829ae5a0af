# The Python module's C++ logic, tested without Python.
trevik_test(python_logic_test LAYER trevik_python_logic python/data_set_text_test.cpp)

# The trevik Python package's tests (pytest), one test per file so that they
# run side by side; they drive trevik-cli for the results to compare with.
if(TREVIK_PYTHON_BUILT)
  file(GLOB python_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/python/test_*.py)
  foreach(test_file IN LISTS python_tests)
    get_filename_component(test_name ${test_file} NAME_WE)
    add_test(NAME python.${test_name}
      COMMAND ${TREVIK_PYTHON_EXECUTABLE} -m pytest -q -p no:cacheprovider ${test_file})
    set_tests_properties(python.${test_name} PROPERTIES
      ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python;TREVIK_CLI=$<TARGET_FILE:trevik-cli>;PYTHONDONTWRITEBYTECODE=1"
      TIMEOUT 900)
  endforeach()
endif()
