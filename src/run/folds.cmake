list(APPEND ENGINE_SOURCES
  run/fold_merge.cpp
  run/fold_part.cpp
  run/fold_runner.cpp
  run/held_out_tally.cpp
)
