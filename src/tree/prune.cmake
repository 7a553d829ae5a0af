list(APPEND ENGINE_SOURCES tree/subsets.cpp tree/prune.cpp tree/winnow.cpp)
