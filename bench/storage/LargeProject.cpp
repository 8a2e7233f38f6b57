/*
 * Builds the benchmark project. Measure makes one synthetic measurement that can be rebuilt from
 * its number alone, and AddRows stores a run of them through the download path and saves.
 * CachedProject fills a fresh project in batches of 200 inside the folder that BenchFolder picks.
 * A marker file written after the last save lets later runs reuse the project without building it
 * again.
 */
#include "LargeProject.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>

#include "core/Catalogue.h"

namespace zemvalkorta::bench {

TMeasureResult Measure(int number) {
    TMeasureResult measure;
    // Each number adds 1/24 to the date, so 24 consecutive measurements span one unit of the date.
    measure.MeasureDate = 45000.0 + number / 24.0;
    measure.MeasureNumber = number;
    measure.ActiveChannels = 7;
    measure.StandardPattern = 32;
    measure.Period = 20;
    measure.PointCount = PointCount;
    // With 4320 points and a period of 20 this gives 86400.
    measure.Duration = PointCount * 20;
    measure.ModelCoefficients = {0.01, 2.0e-5, 1.0e-11, 0.0, 0.0, 0.0};
    // Seeding with the number makes every rebuild give the same curves for the same measurement.
    std::mt19937 random(static_cast<unsigned>(number));
    std::normal_distribution<float> noise(0.0f, 0.002f);
    for (int channel = 0; channel < ChannelCount; ++channel) {
        measure.PatternDimensions[channel] = DefaultDimensions(Cube100);
        measure.PatternVolume[channel] = SpecimenVolume(Cube100, measure.PatternDimensions[channel]);
        Curve volume(PointCount), temperature(PointCount), empty(PointCount);
        for (int i = 0; i < PointCount; ++i) {
            double t = static_cast<double>(i) / PointCount;
            // Volume rises from 0.05 at t = 0 to about 1.98 near t = 1, with a sine ripple and
            // noise of standard deviation 0.002 on top.
            volume[i] = static_cast<float>(0.05 + 1.8 * t + 0.2 * std::sin(7.0 * t)) + noise(random);
            temperature[i] = static_cast<float>(20.0 - 40.0 * t) + noise(random);
        }
        // Each channel appends four curves in this order: volume, temperature and two empty ones.
        measure.Curves.insert(measure.Curves.end(), {volume, temperature, empty, empty});
    }
    return measure;
}

void AddRows(TMainDataModule& module, int first, int count) {
    TArrayOfMeasureResult measures;
    for (int number = first; number < first + count; ++number) measures.push_back(Measure(number));
    StoreDownloadedMeasures(module, measures);
    module.SaveChanges();
}

std::filesystem::path BenchFolder() {
    std::filesystem::path folder;
    if (const char* cache = std::getenv("ZEMVALKORTA_BENCH_CACHE"))
        folder = cache;
    else if (const char* home = std::getenv("HOME"))
        folder = std::filesystem::path(home) / ".cache" / "zemvalkorta-bench";
    else
        folder = std::filesystem::temp_directory_path() / "zemvalkorta-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path CachedProject() {
    const std::filesystem::path folder = BenchFolder();
    // "-2": made with the page size new files have had since it grew; a
    // project of the smaller pages would give the figures of older files.
    std::filesystem::path project = folder / "large-project-2.fdb";
    std::filesystem::path done = folder / "large-project-2.done";
    // The marker is written only after the last batch is saved, so a build cut short leaves none,
    // and the next call removes the partial file and starts over.
    if (std::filesystem::exists(done)) return project;

    std::cout << "Building " << project << " (once)..." << std::endl;
    std::filesystem::remove(project);
    TMainDataModule module;
    if (!module.CreateProject(project.string()) || !module.OpenProject(project.string()))
        throw std::runtime_error("cannot create " + project.string() + ": " + module.LastError());
    for (int first = 0; first < ProjectRows; first += 200) {
        AddRows(module, first, 200);
        std::cout << "  " << first + 200 << " rows" << std::endl;
    }
    module.CloseProject();
    std::ofstream(done) << ProjectRows;
    return project;
}

}  // namespace zemvalkorta::bench
