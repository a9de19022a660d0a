#pragma once
// Small text helpers shared by the modules that read names and line files.
#include <string>
#include <string_view>
#include <vector>

namespace skiff::text {

// ASCII lower case (asset and bundle names are compared this way).
std::string ToLower(std::string_view s);
// The parts between `sep`, empty ones included ("a//b" has three).
std::vector<std::string> Split(std::string_view s, char sep);
// The lines of a text split at LF, each without a CR before its LF; a final
// LF does not start another line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace skiff::text
