list(APPEND ENGINE_SOURCES
  run/large_stack.cpp
  run/progress.cpp
)
# The job, boosting and cross-validation join the engine once the tree,
# rules, report and classifier-file pieces they call are in place.
if(TREVIK_WITH_JOB)
  list(APPEND ENGINE_SOURCES run/boost.cpp run/cross_validation.cpp run/job.cpp)
endif()
