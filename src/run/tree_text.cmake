list(APPEND ENGINE_SOURCES run/tree_text.cpp)
