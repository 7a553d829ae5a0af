/*
 * Turns a table given as text into a file in a fresh temporary folder and runs the import's scan
 * on it, or the whole chain of scan, plan and write.
 */
#include "import/import_support.h"

#include "support/test_support.h"

namespace trevik::testing {

ScanResult ScanText(const std::string& text, const std::string& file_name, std::string& folder,
                    const ValueRules& rules, bool decimal_comma) {
  folder = MakeTempFolder("import");
  WriteFile(folder, file_name, text);
  ImportSources sources;
  sources.path = folder + "/" + file_name;
  sources.format.kind = KindForPath(file_name);
  sources.format.decimal_comma = decimal_comma;
  sources.rules = rules;
  // Set after the copy of `rules`, so the argument wins over a `decimal_comma` in the caller's
  // rules and both halves agree.
  sources.rules.decimal_comma = decimal_comma;
  return ScanSources(sources);
}

std::string ImportText(const std::string& text, const std::string& file_name, const ImportChoices& choices) {
  std::string folder;
  ScanResult scan = ScanText(text, file_name, folder);
  OutputRequest request;
  request.stem = folder + "/t";
  WriteDataSet(scan, PlanImport(scan, choices), request);
  return folder;
}

}  // namespace trevik::testing
