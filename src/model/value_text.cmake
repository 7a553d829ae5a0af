list(APPEND ENGINE_SOURCES model/value_text.cpp)
