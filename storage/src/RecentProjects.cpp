/*
 * Keeps the list of recent project paths, newest first and at most RecentProjectLimit long, and
 * stores it in an ini file under keys Project1, Project2 and so on. WithRecentProject and
 * WithoutRecentProject work on copies of the list. Load and Save move it to and from the file, and
 * both use the same path check.
 */
#include "storage/RecentProjects.h"

#include <algorithm>

#include "storage/IniFile.h"

namespace zemvalkorta {
namespace {

// Keys start at 1: index 0 is stored as "Project1".
std::string KeyOf(std::size_t index) { return "Project" + std::to_string(index + 1); }

// Rejects empty paths, paths starting or ending with a blank, and paths with any control
// character. Such paths are never added or loaded.
bool SurvivesTheFile(const std::string& path) {
    if (path.empty()) return false;
    if (path.front() == ' ' || path.back() == ' ') return false;
    return std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

// Moves an existing entry to the front instead of adding it twice. A path that fails the check is
// still removed but not put back. Past the limit, the oldest entries are dropped.
std::vector<std::string> WithRecentProject(std::vector<std::string> list, const std::string& path) {
    list = WithoutRecentProject(std::move(list), path);
    if (SurvivesTheFile(path)) list.insert(list.begin(), path);
    if (list.size() > RecentProjectLimit) list.resize(RecentProjectLimit);
    return list;
}

std::vector<std::string> WithoutRecentProject(std::vector<std::string> list, const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    return list;
}

// Reads only the first RecentProjectLimit keys and skips empty, rejected and repeated values, so
// gaps in the file close up.
std::vector<std::string> LoadRecentProjects(const std::filesystem::path& file) {
    const IniFile ini(file);
    std::vector<std::string> list;
    for (std::size_t index = 0; index < RecentProjectLimit; ++index) {
        const std::string path = ini.ReadString(RecentProjectsSection, KeyOf(index), "");
        if (SurvivesTheFile(path) && std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
    }
    return list;
}

// Writes every key up to the limit, with "" for the ones not used, so entries from a longer
// earlier list are overwritten. Writes are deferred and then flushed together.
void SaveRecentProjects(const std::filesystem::path& file, const std::vector<std::string>& list) {
    IniFile ini(file);
    ini.DeferWrites();
    for (std::size_t index = 0; index < RecentProjectLimit; ++index)
        ini.WriteString(RecentProjectsSection, KeyOf(index), index < list.size() ? list[index] : std::string());
    ini.Flush();
}

}  // namespace zemvalkorta
