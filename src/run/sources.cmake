list(APPEND ENGINE_SOURCES
  run/attribute_usage.cpp
  run/boost.cpp
  run/cross_validation.cpp
  run/job.cpp
)
