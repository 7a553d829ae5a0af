# The import library; what it writes is read back by the engine's readers.
trevik_test(import_test
  import/import_support.cpp
  import/value_forms_test.cpp
  import/table_readers_test.cpp
  import/import_plan_test.cpp
  import/write_data_set_test.cpp)
target_link_libraries(import_test PRIVATE trevik_import)
