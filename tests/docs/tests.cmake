# The user's guide against the program: its report excerpts, figures and
# values are regenerated from real runs and must be what it holds, and every
# kind of line of the saved reports must have an example in it.
find_package(Python3 QUIET COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME guide_excerpts_test
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/guide-excerpts --check --cli $<TARGET_FILE:trevik-cli>)
  add_test(NAME guide_notations_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/guide-notations --quiet)
endif()
