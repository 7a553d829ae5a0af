list(APPEND ENGINE_SOURCES
  model/error_reporter.cpp
  model/problem.cpp
  model/report.cpp
  model/progress.cpp
)
