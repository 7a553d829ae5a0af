list(APPEND ENGINE_SOURCES run/evaluate.cpp)
