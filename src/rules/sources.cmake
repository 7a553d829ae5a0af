list(APPEND ENGINE_SOURCES
  rules/form_rules.cpp
  rules/select_rules.cpp
  rules/ruleset_text.cpp
  rules/rule_classify.cpp
)
