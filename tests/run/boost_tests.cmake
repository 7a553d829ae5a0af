trevik_test(boost_test run/boost_test.cpp run/cross_validation_test.cpp run/costs_job_test.cpp run/run_job_support.cpp)
