// Figures for the large project of LargeProject.h.
//
// Targets: open <= 300 ms with resident memory growth <= 100 MB, also the
// first open of a fresh copy with the whole check; ReadMeasure
// of any row <= 5 ms; 200 new records inserted, processed and saved <= 2 s;
// storing real-size measurements <= 10 times the disk's fsync'd write of the
// same bytes.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "LargeProject.h"
#include "storage/HistoryIntegrity.h"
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

struct StoreFigures {
    double SavePerMeasure = 0;   // ms
    double WritePerMeasure = 0;  // ms
    double PagesPerMeasure = 0;  // ms, the same bytes as the engine writes them under forced writes
    double Ratio = 0;
    double PageRatio = 0;
};

// The same bytes in synchronous writes of one 16 KB page each, over space
// already written once: how the engine writes a save's pages with forced
// writes on, and so the least a save of them can take on this disk.
double SynchronousPageWrites(const std::filesystem::path& file, const std::string& bytes) {
    constexpr std::size_t Page = 16384;
    {
        std::ofstream zeros(file, std::ios::binary | std::ios::trunc);
        const std::string page(Page, '\0');
        for (std::size_t at = 0; at < bytes.size(); at += Page) zeros.write(page.data(), Page);
    }
    const int prepared = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (prepared < 0 || ::fsync(prepared) != 0) throw std::runtime_error("cannot write " + file.string());
    ::close(prepared);
    const auto start = Clock::now();
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_DSYNC | O_CLOEXEC);
    if (descriptor < 0) throw std::runtime_error("cannot write " + file.string());
    bool written = true;
    for (std::size_t at = 0; at < bytes.size() && written; at += Page) {
        const std::size_t size = std::min(Page, bytes.size() - at);
        written = ::pwrite(descriptor, bytes.data() + at, size, static_cast<off_t>(at)) == static_cast<ssize_t>(size);
    }
    ::close(descriptor);
    if (!written) throw std::runtime_error("cannot write " + file.string());
    return Milliseconds(Clock::now() - start);
}

// Storing real-size measurements in one save against the disk's own pace:
// the same image bytes written once to a file of the same folder with one
// fsync, measured right after the save.
StoreFigures MeasureStore(const std::filesystem::path& folder, int count) {
    const std::filesystem::path project = folder / "store-ratio.fdb";
    const std::filesystem::path plain = folder / "store-ratio.bin";
    std::filesystem::remove(project);
    StoreFigures figures;
    {
        TMainDataModule module;
        module.SetProbeTimeLimit(std::chrono::milliseconds(0));
        if (!module.CreateProject(project.string()) || !module.OpenProject(project.string()))
            throw std::runtime_error("cannot create " + project.string() + ": " + module.LastError());
        // The first save of a file sets up its pages; what follows is the steady pace.
        AddRows(module, 100000, 1);
        TArrayOfMeasureResult measures;
        for (int number = 0; number < count; ++number) measures.push_back(Measure(100001 + number));
        StoreDownloadedMeasures(module, measures);
        std::string images;
        CachedDataSet& rows = module.ResultDataSet();
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (AsInteger(rows.Value(MeasureNumberField)) == 100000) continue;
            const ByteArray image = rows.BlobBytes(MeasureDataField);
            images.append(image.begin(), image.end());
        }
        auto start = Clock::now();
        module.SaveChanges();
        figures.SavePerMeasure = Milliseconds(Clock::now() - start) / count;
        module.CloseProject();

        start = Clock::now();
        const int descriptor = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor < 0) throw std::runtime_error("cannot write " + plain.string());
        bool written = ::write(descriptor, images.data(), images.size()) == static_cast<ssize_t>(images.size());
        written = ::fsync(descriptor) == 0 && written;
        ::close(descriptor);
        figures.WritePerMeasure = Milliseconds(Clock::now() - start) / count;
        if (!written) throw std::runtime_error("cannot write " + plain.string());
        figures.PagesPerMeasure = SynchronousPageWrites(plain, images) / count;
    }
    std::filesystem::remove(project);
    std::filesystem::remove(plain);
    figures.Ratio = figures.SavePerMeasure / std::max(figures.WritePerMeasure, 1e-6);
    figures.PageRatio = figures.PagesPerMeasure / std::max(figures.WritePerMeasure, 1e-6);
    return figures;
}

// The first open of a project made before the history of amendments, which
// gains the history's tables then. Such projects have pages of 4,096 bytes.
// The window opens it with the history's start deferred and starts the
// history beside itself: the begin entry digests every stored image.
struct OlderOpen {
    double First = 0;      // ms, the open the window waits for
    double Digests = 0;    // ms, reading the begin entry's digests in an attachment of their own
    double Start = 0;      // ms, making the tables and writing the begin entry with them
    double Immediate = 0;  // ms, an open that starts the history itself, as the command line's does
    double Next = 0;       // ms, the open after it
};

constexpr int OlderRows = 500;

std::filesystem::path OlderProject(const std::filesystem::path& folder) {
    const std::filesystem::path project = folder / "older-500.fdb";
    if (std::filesystem::exists(folder / "older-500.done")) return project;
    std::filesystem::remove(project);
    TMainDataModule older;
    older.History().SetEnabled(false);
    older.SetNewFilePageSize(4096);
    if (!older.CreateProject(project.string()) || !older.OpenProject(project.string()))
        throw std::runtime_error("cannot create " + project.string() + ": " + older.LastError());
    for (int first = 0; first < OlderRows; first += 100) AddRows(older, first, 100);
    older.CloseProject();
    std::ofstream(folder / "older-500.done") << OlderRows;
    return project;
}

OlderOpen OlderProjectFirstOpen(const std::filesystem::path& folder) {
    const std::filesystem::path made = OlderProject(folder);
    const std::filesystem::path project = folder / "older-copy.fdb";
    OlderOpen took;
    for (const bool deferred : {true, false}) {
        std::filesystem::copy_file(made, project, std::filesystem::copy_options::overwrite_existing);
        TMainDataModule module;
        module.History().SetStartDeferred(deferred);
        auto start = Clock::now();
        if (!module.OpenProject(project.string())) throw std::runtime_error(module.LastError());
        (deferred ? took.First : took.Immediate) = Milliseconds(Clock::now() - start);
        if (deferred) {
            if (!module.History().StartPending()) throw std::runtime_error("the older project's start is not pending");
            start = Clock::now();
            const RowDigestList digests = ReadRowDigestListOfFile(project.string());
            took.Digests = Milliseconds(Clock::now() - start);
            start = Clock::now();
            module.History().CompleteStart(digests);
            took.Start = Milliseconds(Clock::now() - start);
        }
        if (!module.History().IsKept()) throw std::runtime_error("the older project did not gain its history");
        module.CloseProject();
        if (deferred) continue;
        start = Clock::now();
        if (!module.OpenProject(project.string())) throw std::runtime_error(module.LastError());
        took.Next = Milliseconds(Clock::now() - start);
        if (!module.History().Verify().Intact()) throw std::runtime_error("the older project's history is not intact");
        module.CloseProject();
    }
    std::filesystem::remove(project);
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // --store: only the figures of storing and of the older project's
        // first open, which need no large project.
        const bool storeOnly = argc > 1 && std::string(argv[1]) == "--store";
        std::filesystem::path project = storeOnly ? BenchFolder() / "store.fdb" : CachedProject();
        bool pass = true;
        {
            constexpr int Stored = 40;
            constexpr int Runs = 3;
            std::vector<StoreFigures> runs;
            for (int run = 0; run < Runs; ++run) runs.push_back(MeasureStore(project.parent_path(), Stored));
            std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.Ratio < b.Ratio; });
            const StoreFigures& median = runs[Runs / 2];
            std::printf(
                "store %d measurements of %d samples in one save: %.2f ms each, the same bytes written with one fsync "
                "%.2f ms each, ratio %.1f (median of %d; runs %.1f..%.1f; target <= 10)\n",
                Stored, PointCount, median.SavePerMeasure, median.WritePerMeasure, median.Ratio, Runs,
                runs.front().Ratio, runs.back().Ratio);
            std::printf(
                "  the same bytes in synchronous 16 KB page writes, as forced writes make the engine write them: "
                "%.2f ms each, ratio %.1f\n",
                median.PagesPerMeasure, median.PageRatio);
            pass = pass && median.Ratio <= 10;

            std::vector<OlderOpen> opens;
            for (int run = 0; run < Runs; ++run) opens.push_back(OlderProjectFirstOpen(project.parent_path()));
            auto sorted = [&](double OlderOpen::*figure) {
                std::vector<double> values;
                for (const OlderOpen& open : opens) values.push_back(open.*figure);
                std::sort(values.begin(), values.end());
                return values;
            };
            const auto first = sorted(&OlderOpen::First);
            std::printf(
                "first open of a project made before the history, %d measurements: %.0f ms (median of %d; %.0f..%.0f; "
                "target <= 300); its history started beside the window after it: digests read %.0f ms, tables and "
                "begin entry %.0f ms; an open that starts it at once %.0f ms; the open after it %.0f ms\n",
                OlderRows, first[Runs / 2], Runs, first.front(), first.back(), sorted(&OlderOpen::Digests)[Runs / 2],
                sorted(&OlderOpen::Start)[Runs / 2], sorted(&OlderOpen::Immediate)[Runs / 2],
                sorted(&OlderOpen::Next)[Runs / 2]);
            pass = pass && first[Runs / 2] <= 300;
        }
        if (storeOnly) {
            std::printf("%s\n", pass ? "all targets met" : "TARGET MISSED");
            return pass ? 0 : 1;
        }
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
        {
            // The check of every record against its history: what the window
            // runs beside its work after an open, and `verify`.
            const auto start = Clock::now();
            const IntegrityReport report = VerifyProjectFile(project.string());
            const double took = Milliseconds(Clock::now() - start);
            std::printf("verify of %d measurements: %.0f ms on one thread, %zu findings (target <= 2000, none)\n",
                        ProjectRows, took, report.Findings.size());
            pass = pass && took <= 2000 && report.Intact();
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
