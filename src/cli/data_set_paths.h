// Where trevik-cli finds a data set and puts (or finds) what a run writes:
// the STEM of the command line and the PREFIX of --output.
#pragma once

#include <string>

namespace trevik {

struct JobState;

struct DataSetPaths {
  std::string folder;         // of the data set; "" for the current directory
  std::string stem;           // FileStem
  std::string output_folder;  // of the report and classifier; with output_stem
  std::string output_stem;    // "" when they go beside the data set

  // folder/stem, the path of the data set's files without extension.
  std::string Base() const;
  // The path of the report and classifier files without extension.
  std::string OutputBase() const;
};

// `stem_path` names the data set as dir/STEM; dir/STEM.names and
// dir/STEM.data name it too, unless the data set is really called
// STEM.names or STEM.data (its names file is STEM.names.names). `output`
// is the --output PREFIX or empty; a PREFIX that ends in '/' or names a
// folder puts the files in that folder under the data set's stem.
DataSetPaths LocateDataSet(const std::string& stem_path, const std::string& output);

// Points `job` at the data set and at the place of its report and
// classifier, as a construction run, classify and export all need.
void PlaceJob(JobState& job, const DataSetPaths& paths);

}  // namespace trevik
