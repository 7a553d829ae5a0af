list(APPEND ENGINE_SOURCES
  run/allocator.cpp
  run/attribute_usage.cpp
  run/boost.cpp
  run/cross_validation.cpp
  run/job.cpp
  run/large_stack.cpp
  run/progress.cpp
)
