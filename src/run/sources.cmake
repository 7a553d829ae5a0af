list(APPEND ENGINE_SOURCES
  run/boost.cpp
  run/cross_validation.cpp
  run/job.cpp
)
