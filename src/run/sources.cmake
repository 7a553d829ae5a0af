list(APPEND ENGINE_SOURCES
  run/progress.cpp
)
