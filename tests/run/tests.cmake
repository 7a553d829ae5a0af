trevik_test(job_test run/job_test.cpp)
