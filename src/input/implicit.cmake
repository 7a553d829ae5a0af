list(APPEND ENGINE_SOURCES input/definition.cpp input/definition_eval.cpp)
