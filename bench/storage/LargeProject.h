#pragma once

// A large project for the benchmarks: 2,000 measurements of three channels
// and 4,320 samples (about 350 MB). It is built once into a cache folder
// outside the repository (ZEMVALKORTA_BENCH_CACHE, default
// ~/.cache/zemvalkorta-bench) and reused; building it takes minutes.

#include <filesystem>

#include "core/MeasureResult.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta::bench {

inline constexpr int ProjectRows = 2000;
inline constexpr int PointCount = 4320;

// A measurement of three concrete specimens against the model.
TMeasureResult Measure(int number);
// Stores measurements first .. first + count - 1 as a download does, and saves.
void AddRows(TMainDataModule& module, int first, int count);
// The cache folder, made when missing.
std::filesystem::path BenchFolder();
// The project, built on first use.
std::filesystem::path CachedProject();

}  // namespace zemvalkorta::bench
