// Figures for the large project of LargeProject.h.
//
// Targets: open <= 300 ms with resident memory growth <= 100 MB, also the
// first open of a fresh copy with the whole check; ReadMeasure
// of any row <= 5 ms; 200 new records inserted, processed and saved <= 2 s.

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "LargeProject.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/ProjectProbe.h"

using namespace zemvalkorta;
using namespace zemvalkorta::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int NewRows = 200;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main() {
    try {
        std::filesystem::path project = CachedProject();
        bool pass = true;
        {
            TMainDataModule module;
            double before = ResidentMegabytes();
            auto start = Clock::now();
            if (!module.OpenProject(project.string())) throw std::runtime_error(module.LastError());
            double open = Milliseconds(Clock::now() - start);
            double growth = ResidentMegabytes() - before;
            std::printf("open: %.1f ms (target <= 300), resident growth %.1f MB (target <= 100), %d rows\n", open,
                        growth, module.GetRecordCount());
            pass = pass && open <= 300 && growth <= 100 && module.GetRecordCount() == ProjectRows;

            std::mt19937 random(7);
            std::uniform_int_distribution<int> row(1, module.GetRecordCount());
            double worst = 0, total = 0;
            constexpr int Reads = 200;
            for (int i = 0; i < Reads; ++i) {
                module.ResultDataSet().SetRecNo(row(random));
                TMeasureResult measure;
                auto begin = Clock::now();
                if (module.ReadMeasure(measure) != 0) throw std::runtime_error("row without image");
                double took = Milliseconds(Clock::now() - begin);
                worst = std::max(worst, took);
                total += took;
            }
            std::printf("ReadMeasure: mean %.2f ms, worst %.2f ms over %d random rows (target <= 5)\n", total / Reads,
                        worst, Reads);
            pass = pass && worst <= 5;
        }
        // The first open of a project this program has not seen (a fresh copy
        // of the file: new inode, so not known as cleanly closed) runs the
        // whole check, images included. Where that time goes: the check's
        // process with an engine of its own, reading the rows only and then
        // everything, and the attachment here.
        {
            const std::filesystem::path fresh = project.parent_path() / "fresh-copy.fdb";
            const std::filesystem::path tiny = project.parent_path() / "tiny.fdb";
            std::filesystem::remove(tiny);
            {
                TMainDataModule module;
                module.SetProbeTimeLimit(std::chrono::milliseconds(0));
                if (!module.CreateProject(tiny.string())) throw std::runtime_error(module.LastError());
            }
            const std::string probe = ProbeExecutable();
            if (probe.empty()) throw std::runtime_error("no zemvalkorta-probe");
            auto start = Clock::now();
            ProbeProjectFile(probe, tiny.string(), std::chrono::seconds(30), ProbeDepth::Everything);
            const double floor = Milliseconds(Clock::now() - start);
            std::filesystem::copy_file(project, fresh, std::filesystem::copy_options::overwrite_existing);
            start = Clock::now();
            ProbeProjectFile(probe, fresh.string(), std::chrono::seconds(30), ProbeDepth::Rows);
            const double rowsOnly = Milliseconds(Clock::now() - start);
            std::filesystem::copy_file(project, fresh, std::filesystem::copy_options::overwrite_existing);
            start = Clock::now();
            ProbeProjectFile(probe, fresh.string(), std::chrono::seconds(30), ProbeDepth::Everything);
            const double everything = Milliseconds(Clock::now() - start);
            double attachOnly = 0;
            {
                TMainDataModule module;
                module.SetProbeTimeLimit(std::chrono::milliseconds(0));
                start = Clock::now();
                if (!module.OpenProject(fresh.string())) throw std::runtime_error(module.LastError());
                attachOnly = Milliseconds(Clock::now() - start);
            }
            std::filesystem::copy_file(project, fresh, std::filesystem::copy_options::overwrite_existing);
            double firstOpen = 0;
            {
                TMainDataModule module;
                start = Clock::now();
                if (!module.OpenProject(fresh.string())) throw std::runtime_error(module.LastError());
                firstOpen = Milliseconds(Clock::now() - start);
            }
            std::printf("first open of a fresh copy: %.0f ms including the check (target <= 300)\n", firstOpen);
            std::printf("  check of an empty project (process, engine, attachment): %.0f ms\n", floor);
            std::printf("  check of the fresh copy, rows only: %.0f ms; rows and images: %.0f ms\n", rowsOnly,
                        everything);
            std::printf("  open without the check: %.0f ms\n", attachOnly);
            pass = pass && firstOpen <= 300;
            std::filesystem::remove(fresh);
            std::filesystem::remove(tiny);
        }
        // The insert figure works on a copy, so the cached project stays as built.
        std::filesystem::path copy = project.parent_path() / "insert-copy.fdb";
        std::filesystem::copy_file(project, copy, std::filesystem::copy_options::overwrite_existing);
        {
            TMainDataModule module;
            if (!module.OpenProject(copy.string())) throw std::runtime_error(module.LastError());
            TArrayOfMeasureResult measures;
            for (int number = ProjectRows; number < ProjectRows + NewRows; ++number)
                measures.push_back(Measure(number));
            auto start = Clock::now();
            int added = StoreDownloadedMeasures(module, measures);
            double inserted = Milliseconds(Clock::now() - start);
            module.SaveChanges();
            double saved = Milliseconds(Clock::now() - start);
            std::printf("%d new records: inserted and processed %.0f ms, saved %.0f ms total (target <= 2000)\n", added,
                        inserted, saved);
            pass = pass && added == NewRows && saved <= 2000;
            module.CloseProject();
        }
        std::filesystem::remove(copy);
        std::printf("%s\n", pass ? "all targets met" : "TARGET MISSED");
        return pass ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "project bench: %s\n", error.what());
        return 2;
    }
}
