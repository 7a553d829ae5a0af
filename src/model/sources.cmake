list(APPEND ENGINE_SOURCES
  model/error_reporter.cpp
  model/platform_files.cpp
  model/problem.cpp
  model/report.cpp
)
