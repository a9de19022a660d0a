#pragma once
// File helpers every module shares: atomic replacement and containment of
// paths built from outside input.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace skiff::files {

// Writes `data` to a temporary file beside `path`, then renames it into
// place, so readers see the old file or the new one, never half of one.
// Creates missing parent folders. False (with `error` set) on failure.
bool WriteAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

std::optional<std::string> ReadAll(const std::filesystem::path& path);

// `base` joined with the relative name `entry`, or nothing when the name is
// absolute or would climb out of `base` (for example through "..").
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& base, std::string_view entry);

}  // namespace skiff::files
