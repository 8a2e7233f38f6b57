/*
 * Loads and saves the main window's geometry in one ini section. Six integer keys are required,
 * and if any one of them is absent, or the size is not positive, loading gives nullopt. Maximized
 * and ListHeight are optional and have defaults.
 */
#include "storage/WindowPlacement.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "storage/IniFile.h"

namespace zemvalkorta {
namespace {

// The smallest int32 is the default for a missing key, so a stored value equal to it also counts
// as missing.
constexpr std::int32_t Missing = std::numeric_limits<std::int32_t>::min();

}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file) {
    const IniFile ini(file);
    auto read = [&ini](const char* key) { return ini.ReadInteger(WindowPlacementSection, key, Missing); };
    WindowPlacement placement;
    // Each key is paired with the field it fills, so a single loop reads all six and stops at the
    // first that is missing.
    const std::array<std::pair<const char*, std::int32_t*>, 6> keys{
        {{"Left", &placement.Left},
         {"Top", &placement.Top},
         {"Width", &placement.Width},
         {"Height", &placement.Height},
         {"RightPartWidth", &placement.RightPartWidth},
         {"CommentPanelHeight", &placement.CommentPanelHeight}}};
    for (const auto& [key, value] : keys) {
        *value = read(key);
        if (*value == Missing) return std::nullopt;
    }
    // A zero or negative width or height makes the whole placement unusable.
    if (placement.Width <= 0 || placement.Height <= 0) return std::nullopt;
    placement.Maximized = ini.ReadBool(WindowPlacementSection, "Maximized", false);
    // A negative stored height is raised to 0: -5 is read as 0.
    placement.ListHeight = std::max(0, ini.ReadInteger(WindowPlacementSection, "ListHeight", 0));
    return placement;
}

// Writes all eight keys each time, including the optional ones that loading tolerates being
// absent.
void SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement) {
    IniFile ini(file);
    ini.WriteInteger(WindowPlacementSection, "Left", placement.Left);
    ini.WriteInteger(WindowPlacementSection, "Top", placement.Top);
    ini.WriteInteger(WindowPlacementSection, "Width", placement.Width);
    ini.WriteInteger(WindowPlacementSection, "Height", placement.Height);
    ini.WriteBool(WindowPlacementSection, "Maximized", placement.Maximized);
    ini.WriteInteger(WindowPlacementSection, "RightPartWidth", placement.RightPartWidth);
    ini.WriteInteger(WindowPlacementSection, "CommentPanelHeight", placement.CommentPanelHeight);
    ini.WriteInteger(WindowPlacementSection, "ListHeight", placement.ListHeight);
}

}  // namespace zemvalkorta
