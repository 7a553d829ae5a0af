/*
 * Turns the command line's data set name and output prefix into folder and stem pairs, then copies
 * them into a job. LocateDataSet strips an extension before it splits the path, because the output
 * side may borrow the resulting stem. An empty output stem means that results go beside the data
 * set.
 */
#include "cli/data_set_paths.h"

#include <sys/stat.h>

#include "run/job_state.h"

namespace trevik {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  // Needs text strictly longer than the ending, so a bare ".names" is not cut down to an empty
  // path.
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "dir/name" into "dir" and "name"; "/name" keeps "/" as its folder.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder.clear();
    name = path;
    return;
  }
  folder = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string DataSetPaths::Base() const { return Join(folder, stem); }

std::string DataSetPaths::OutputBase() const {
  return output_stem.empty() ? Base() : Join(output_folder, output_stem);
}

DataSetPaths LocateDataSet(const std::string& stem_path, const std::string& output) {
  std::string path = stem_path;
  for (const char* extension : {".names", ".data"}) {
    // The ending of iris.names goes unless iris.names.names exists. The break limits this to one
    // ending, so a.data.names becomes a.data.
    if (EndsWith(path, extension) && !Exists(path + ".names")) {
      path.erase(path.size() - std::string(extension).size());
      break;
    }
  }
  DataSetPaths paths;
  SplitPath(path, paths.folder, paths.stem);
  if (!output.empty()) {
    if (output.back() == '/' || IsFolder(output)) {
      // "res/" becomes "res", but "/" alone stays, since trimming it would leave the current
      // directory.
      paths.output_folder =
          output.back() == '/' && output.size() > 1 ? output.substr(0, output.size() - 1) : output;
      paths.output_stem = paths.stem;
    } else {
      SplitPath(output, paths.output_folder, paths.output_stem);
    }
  }
  return paths;
}

void PlaceJob(JobState& job, const DataSetPaths& paths) {
  job.folder = paths.folder;
  job.file_stem = paths.stem;
  job.output_folder = paths.output_folder;
  job.output_stem = paths.output_stem;
}

}  // namespace trevik
