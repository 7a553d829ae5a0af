trevik_test(rules_test
  rules/form_rules_test.cpp
  rules/select_rules_test.cpp
  rules/ruleset_text_test.cpp
  rules/rules_on_datasets_test.cpp
  rules/rule_classify_test.cpp
  support/rules_support.cpp
)
