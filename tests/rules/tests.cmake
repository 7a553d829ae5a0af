# Small rule problems built in memory, for the tests of the rules layer and above.
add_library(trevik_rules_test_support STATIC support/rules_support.cpp)
target_link_libraries(trevik_rules_test_support PUBLIC trevik_rules trevik_tree_test_support)
trevik_test(rules_test LAYER trevik_rules_test_support
  rules/form_rules_test.cpp
  rules/select_rules_test.cpp
  rules/ruleset_text_test.cpp
  rules/rules_on_datasets_test.cpp
  rules/rule_classify_test.cpp
)
