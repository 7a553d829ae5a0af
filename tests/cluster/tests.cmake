# The cluster tools (tools/cluster, tools/sweep) driven by GNU parallel on
# this machine, against what one process writes.
add_test(NAME ClusterTools.ParallelFoldsShardsAndSweep
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cluster/cluster_tools_test.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:trevik-cli>)
