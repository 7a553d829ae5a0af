#!/usr/bin/env bash
#SBATCH --job-name=trevik-xval
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
# A cross-validation as a Slurm job array: each task of the array computes
# one fold, and a merge job that depends on the array puts the folds
# together. tools/cluster/xval-slurm submits both; by hand:
#
#   job=$(sbatch --parsable --array=0-9 xval-slurm.sbatch fold STEM 10 PREFIX [build options])
#   sbatch --dependency=afterok:$job xval-slurm.sbatch merge PREFIX
#
# STEM and PREFIX are on a folder every node shares, and trevik-cli is at
# the same path on every node: $TREVIK_CLI (sbatch passes the environment
# on), else the trevik-cli on the PATH. The build options need --seed.
set -euo pipefail
cli=${TREVIK_CLI:-trevik-cli}
case ${1:-} in
  fold)
    stem=$2 folds=$3 prefix=$4
    shift 4
    # As many threads as the task has CPUs, unless the build options say.
    exec "$cli" build --quiet --xval "$folds" --fold "$SLURM_ARRAY_TASK_ID" --threads "${SLURM_CPUS_PER_TASK:-1}" \
      --output "$prefix" "$@" "$stem"
    ;;
  merge)
    shift
    exec "$cli" merge-folds --quiet "$@"
    ;;
  *)
    echo "usage: sbatch --array=0-K-1 ${0##*/} fold STEM K PREFIX [build options]" >&2
    echo "       sbatch --dependency=afterok:JOB ${0##*/} merge [--summary-json FILE] PREFIX" >&2
    exit 2
    ;;
esac
