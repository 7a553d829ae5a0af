# Each layer's library sees no folder above it: a source of that library
# that includes a header of the next layer up does not compile. The
# application and import libraries sit on the model alone, and the command
# line's commands do not see the desktop program's folder.
foreach(probe
    "platform;model/problem.h"
    "model;input/costs.h"
    "input;tree/tree_node.h"
    "tree;rules/ruleset.h"
    "rules;classifier_file/classifier_file.h"
    "classifier_file;run/job_state.h"
    "app;input/costs.h"
    "import;input/costs.h"
    "cli_logic;ui/options_validation.h")
  list(GET probe 0 layer)
  list(GET probe 1 header)
  add_library(upward_include_${layer} OBJECT EXCLUDE_FROM_ALL layers/upward_include.cpp)
  target_link_libraries(upward_include_${layer} PRIVATE trevik_${layer})
  target_compile_definitions(upward_include_${layer} PRIVATE UPWARD_HEADER="${header}")
  add_test(NAME upward_include_${layer}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target upward_include_${layer})
  set_tests_properties(upward_include_${layer} PROPERTIES
    PASS_REGULAR_EXPRESSION "${header}: No such file" RESOURCE_LOCK build_tree)
endforeach()
