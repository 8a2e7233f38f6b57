#pragma once

// The projects opened last, newest first, for the "Файл" menu; kept in a
// section of their own in the settings file and written as soon as they
// change, so that a program that ends abruptly keeps them as well.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zemvalkorta {

inline constexpr std::size_t RecentProjectLimit = 5;
inline constexpr const char* RecentProjectsSection = "RecentProjects";

// The list with path at its head, without an earlier place of the same path,
// and no longer than the limit. A path the settings file could not give back
// as it was written (a line break or another control character in it) is
// not remembered.
std::vector<std::string> WithRecentProject(std::vector<std::string> list, const std::string& path);
std::vector<std::string> WithoutRecentProject(std::vector<std::string> list, const std::string& path);

// Missing or empty entries are skipped; never more than the limit.
std::vector<std::string> LoadRecentProjects(const std::filesystem::path& file);
// Throws SettingsError naming the file when it cannot be written.
void SaveRecentProjects(const std::filesystem::path& file, const std::vector<std::string>& list);

}  // namespace zemvalkorta
