// Compiled as a library of one layer with a header of the layer above it
// named in UPWARD_HEADER: it must not build.
#include UPWARD_HEADER
