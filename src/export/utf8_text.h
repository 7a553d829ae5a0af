// Names in a data set are bytes as the files hold them; DOT, JSON and the
// screen want UTF-8. Valid UTF-8 passes unchanged and any other byte is
// taken as Latin-1, so no name is lost or turns into invalid output.
#pragma once

#include <string>

namespace trevik {

std::string Utf8Text(const std::string& bytes);

}  // namespace trevik
