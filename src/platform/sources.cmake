list(APPEND ENGINE_SOURCES
  platform/files.cpp
  platform/large_stack.cpp
  platform/memory.cpp
)
