/*
 * Copies each argument into a string as given, without any conversion.
 */
#include "platform/Utf8Arguments.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }
