# Importing CSV, TSV and ARFF files into a data set: plain C++ over the
# engine's value model, used by trevik-cli import and the desktop program's
# Import Data.
add_library(trevik_import STATIC
  import/arff_reader.cpp
  import/atomic_file.cpp
  import/byte_source.cpp
  import/column_type.cpp
  import/delimited_reader.cpp
  import/hold_out.cpp
  import/import_plan.cpp
  import/item_text.cpp
  import/names_text.cpp
  import/scan.cpp
  import/table_reader.cpp
  import/value_forms.cpp
  import/value_table.cpp
  import/write_data_set.cpp
)
target_link_libraries(trevik_import PUBLIC trevik_model)
trevik_include_root(trevik_import import)
