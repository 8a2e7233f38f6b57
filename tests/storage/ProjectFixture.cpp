/*
 * Supports the storage tests with temporary folders, generated measurements, raw file reading,
 * isql-fb runs, and a ProjectTest fixture that works on one project path per test. SetUp picks a
 * fresh folder and a default file name. CreateAndOpen and Reopen then work on that path through
 * module_. TearDown closes the project before deleting the folder. A LeakSanitizer hook at the end
 * silences reports from the database and ICU libraries.
 */
#include "ProjectFixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/Catalogue.h"

namespace zemvalkorta::testing {

std::filesystem::path MakeTemporaryFolder() {
    // mkdtemp replaces the trailing six X characters in place, so the string's own buffer is
    // passed and then returned as the folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "zemvalkorta-storage-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Adds the seconds as a fraction of a day: SampleDate(120) is 45356.0 + 120/86400, about
// 45356.00139.
double SampleDate(int seconds) { return 45356.0 + seconds / 86400.0; }

TMeasureResult SampleMeasure(std::int32_t number, double measureDate, std::int32_t pointCount,
                             std::int32_t activeChannels, std::int32_t standardPattern) {
    TMeasureResult measure;
    measure.MeasureDate = measureDate;
    measure.MeasureNumber = number;
    measure.ActiveChannels = activeChannels;
    measure.StandardPattern = standardPattern;
    measure.Period = 60;
    measure.PointCount = pointCount;
    // Duration is Period times the number of samples: the default 240 points give 14400.
    measure.Duration = static_cast<std::uint32_t>(pointCount) * 60;
    measure.ConcreteKind = 1;
    measure.GeometryKind = Cube100;
    measure.ModelCoefficients = {0.05, 2.0e-5, 1.0e-10, 0.0, 0.0, 0.0};
    for (int channel = 0; channel < ChannelCount; ++channel) {
        measure.PatternDimensions[channel] = DefaultDimensions(Cube100);
        measure.PatternVolume[channel] = SpecimenVolume(Cube100, measure.PatternDimensions[channel]);
        ChannelRole role = RoleOfChannel(measure, channel);
        // Curves go into one flat list, channel after channel, so a curve's index depends on how
        // many curves each earlier channel's role gets.
        for (int curve = 0; curve < CurvesOfRole(role); ++curve) {
            Curve values(static_cast<std::size_t>(pointCount));
            for (int i = 0; i < pointCount; ++i) {
                double t = static_cast<double>(i) / pointCount;
                // At i = 0 the volume curve starts at 0.2 and the temperature at 18 + channel. The
                // temperature falls by 40 over the run, so channel 0 ends near -22. Curves of any
                // other kind are left as constructed.
                if (curve == VolumeCurve)
                    values[i] = static_cast<float>(0.2 + 1.5 * t + 0.3 * std::sin(6.0 * t) * (channel + 1) / 3.0);
                else if (curve == TemperatureCurve)
                    values[i] = static_cast<float>(18.0 - 40.0 * t + channel);
            }
            measure.Curves.push_back(std::move(values));
        }
    }
    return measure;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

std::size_t PageSizeOf(const std::string& fileBytes) {
    // Byte 0 is the page type (1 = header); the page size follows the 16-byte page head.
    if (fileBytes.size() < 18 || fileBytes[0] != 1) return 0;
    // Little-endian 16-bit value: bytes 0x00 then 0x10 give 4096.
    return static_cast<unsigned char>(fileBytes[16]) | std::size_t{static_cast<unsigned char>(fileBytes[17])} << 8;
}

std::string RunIsql(const std::filesystem::path& database, const std::string& script) {
    auto scriptPath = database.parent_path() / "script.sql";
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before isql-fb reads it.
    std::ofstream(scriptPath) << script;
    // stderr is merged into the output so engine errors come back too. Both paths are
    // single-quoted for the shell.
    std::string command = "isql-fb -q -user SYSDBA -i '" + scriptPath.string() + "' '" + database.string() + "' 2>&1";
    std::string output;
    // If popen fails, the result is simply empty. The exit status from pclose is not reported.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

void ProjectTest::SetUp() {
    folder_ = MakeTemporaryFolder();
    project_ = folder_ / "test.fdb";
}

void ProjectTest::TearDown() {
    module_.CloseProject();
    // Removal errors land in this code instead of being thrown during teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void ProjectTest::CreateAndOpen(const std::string& name) {
    project_ = folder_ / name;
    // An ASSERT here returns only from this helper. The calling test goes on unless it checks for
    // a fatal failure.
    ASSERT_TRUE(module_.CreateProject(project_.string())) << module_.LastError();
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
}

void ProjectTest::Reopen() {
    module_.CloseProject();
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
}

}  // namespace zemvalkorta::testing

// The Firebird client and its embedded engine keep one-time allocations
// (character set converters, ICU, the authentication's big numbers) until the
// process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    // Each newline-separated leak: entry makes LeakSanitizer drop the reports whose stack runs
    // through the named library.
    return "leak:libfbclient.so\nleak:libEngine12.so\nleak:libicuuc.so\nleak:libicui18n.so\n";
}
