list(APPEND ENGINE_SOURCES input/costs.cpp)
