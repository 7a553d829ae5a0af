trevik_test(job_test run/job_test.cpp)
trevik_test(golden_test run/golden_test.cpp)
trevik_test(format_audit_test run/format_audit_test.cpp)
trevik_test(stop_points_test run/stop_points_test.cpp)
