// The release number, written into report headers, classifier file ids and
// the About box; CMake reads the project version from this line too.
#pragma once

namespace trevik {

inline constexpr const char* Release = "1.16";

}  // namespace trevik
