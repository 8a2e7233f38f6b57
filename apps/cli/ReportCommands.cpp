// report: the printed report of a project, written as PDF or as one JPEG
// picture per page, without the preview, and issued as a test protocol on
// request; protocols: the register of the protocols issued.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "OperatorOption.h"
#include "WaitOption.h"
#include "core/JsonText.h"
#include "core/ProgramFolders.h"
#include "report/DataModuleRows.h"
#include "report/LocaleFormat.h"
#include "report/ProtocolIssue.h"
#include "report/ReportBuilder.h"
#include "report/ReportRenderer.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/OperatorSettings.h"
#include "storage/ProtocolListing.h"
#include "storage/RefusalWords.h"
#include "storage/Settings.h"

namespace zemvalkorta::cli {

namespace {

// Painting text needs a GUI application; the command has no window, so it
// runs on the offscreen platform unless the caller chose one.
std::unique_ptr<QGuiApplication> MakeApplication() {
    // When an application object already exists this returns null, so the caller's pointer owns
    // nothing and the existing instance stays in charge; otherwise the new application lives as
    // long as the caller holds the pointer.
    if (QGuiApplication::instance() != nullptr) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because a Qt application keeps referring to the argc and argv it was given
    // for as long as it exists, and locals would be gone once this function returns.
    static int argc = 1;
    static char name[] = "zemvalkorta-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The window program's settings file: where the lab and the operator are kept.
std::filesystem::path WindowSettingsFile(const Arguments& arguments) {
    // An explicit --settings FILE wins; otherwise SettingsFilePath derives the file from the
    // folder of the running program and the name "zemvalkorta".
    if (const auto file = arguments.Value("--settings")) return *file;
    return SettingsFilePath(ProgramFilePath().parent_path() / "zemvalkorta");
}

// Reads a free-text protocol option such as the customer or the object; an absent option gives an
// empty string.
std::string OrderText(const Arguments& arguments, const char* option) {
    const std::string text = arguments.Value(option).value_or("");
    // The limit is counted in QString units, not UTF-8 bytes, so Cyrillic letters count once each,
    // and it is checked before simplification, so runs of spaces count too.
    if (QString::fromStdString(text).size() > MaximumOrderTextLength)
        throw UsageError(std::string("report: ") + option + " takes at most " + std::to_string(MaximumOrderTextLength) +
                         " characters");
    // simplified() trims both ends and turns each run of whitespace, newlines included, into one
    // space: "  Block  7\n east " becomes "Block 7 east".
    return QString::fromStdString(text).simplified().toStdString();
}

// The command checks its options, opens the project, builds the composite report, writes it
// (through the protocol issuer with --protocol) and prints what it wrote.
int RunReport(const Arguments& arguments) {
    const std::string& project = arguments.At(0);
    const auto current = arguments.Value("--current");
    const bool all = arguments.Has("--all");
    const auto pdf = arguments.Value("--pdf");
    const auto jpeg = arguments.Value("--jpeg");
    const bool protocol = arguments.Has("--protocol");
    // Comparing the two presences rejects both "neither" and "both", so exactly one selection mode
    // is accepted; the next check does the same for the output form.
    if (current.has_value() == all) throw UsageError("report: give either --current PK or --all");
    if (pdf.has_value() == jpeg.has_value()) throw UsageError("report: give either --pdf OUT.pdf or --jpeg DIR");
    if (!protocol && (arguments.Value("--customer") || arguments.Value("--object")))
        throw UsageError("report: --customer and --object belong to a --protocol");
    // The key is parsed only with --current; with --all it is never read, since every later use of
    // it is guarded by current.
    const std::int64_t key = current ? ParseInteger(*current, "PK") : 0;
    // Without --protocol both texts come out empty here, because the check above has already
    // refused them.
    const std::string customer = OrderText(arguments, "--customer");
    const std::string object = OrderText(arguments, "--object");

    // The application is created before any page is painted and kept in a local, so it lives until
    // the report has been written.
    const auto application = MakeApplication();
    // The tables, the chart labels and the pictures all read the one default.
    ApplyLocaleFormatSettings();
    const std::filesystem::path settings = WindowSettingsFile(arguments);
    // The laboratory settings are read only for a protocol, and a protocol without a laboratory
    // name is refused before the project is opened.
    const LaboratorySettings laboratory = protocol ? LoadLaboratory(settings) : LaboratorySettings{};
    if (protocol && laboratory.Name.empty())
        throw std::runtime_error(settings.string() +
                                 ": no laboratory name; set it with \"Лаборатория...\" in the window program");
    // value_or evaluates its argument first, so the operator name is loaded from the settings file
    // even when --operator is given, and then discarded.
    const OperatorIdentity identity{CurrentLoginName(),
                                    arguments.Value(OperatorOption).value_or(LoadOperatorName(settings))};

    TMainDataModule module;
    // The wait is set before OpenProject because it governs how long the open waits for a project
    // another program holds.
    ApplyWaitOption(arguments, module);
    if (!module.OpenProject(project)) throw std::runtime_error(project + ": " + OpenRefusalLine(module.LastError()));
    // Locate checks that the key exists in the result table before any report is built; an unknown
    // key fails with the key as given on the command line.
    if (current && !module.ResultDataSet().Locate(MeasureResultTablePk, FieldValue{key}))
        throw std::runtime_error(project + ": no measurement with key " + *current);

    DataModuleRows rows(module);
    ReportOptions options;
    // The digest texts get the key only with --current, and nullopt with --all.
    options.RecordDigests = RecordDigestTexts(module, current ? std::optional<std::int64_t>(key) : std::nullopt);
    options.ChainDigest = ChainDigestText(module);
    options.OperatorName = QString::fromStdString(identity.Name);
    // The protocol options receive the same operator name that the report prints.
    if (protocol)
        SetProtocolOptions(options, module, laboratory, QString::fromStdString(customer),
                           QString::fromStdString(object), options.OperatorName);
    ReportJob job(rows, options);
    CompositeReport report;
    // Both refusals close the project before throwing, as the normal path does after writing.
    if (!job.Build(report, all ? AllRecordsReport : CurrentRecordReport)) {
        module.CloseProject();
        throw std::runtime_error(project + ": nothing to report (no measurement with a specimen to show)");
    }
    if (protocol && !job.HasCover()) {
        module.CloseProject();
        throw std::runtime_error(project + ": no measurement with a concrete specimen for a protocol");
    }

    ReportOutput output;
    QStringList written;
    // The output lambdas capture pdf, folder, report and written by reference; all are locals of
    // this function and outlive every call made to Write and Discard below.
    const QString folder = jpeg ? QString::fromStdString(*jpeg) : QString();
    if (pdf) {
        output.Write = [&] { return ExportReportPdf(report.Pages(), QString::fromStdString(*pdf)); };
        output.PdfFile = QString::fromStdString(*pdf);
        output.Discard = [&] { QFile::remove(QString::fromStdString(*pdf)); };
    } else {
        // mkpath also creates missing parent folders, and succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) throw std::runtime_error(*jpeg + ": cannot make the folder");
        output.Write = [&] {
            // report.jpg is the base name handed to ExportReportJpeg, which fills written with the
            // files it makes; Discard and the final listing both rely on that list.
            return ExportReportJpeg(report.Pages(), QDir(folder).filePath(QStringLiteral("report.jpg")), &written);
        };
        output.Discard = [&] {
            for (const QString& name : written) QFile::remove(name);
        };
    }
    std::optional<IssuedProtocol> issued;
    bool done = false;
    // With --protocol the issuer receives the writable pages and the output, so the writing
    // happens inside Issue; without it the report is written directly.
    if (protocol) {
        ProtocolIssuer issuer(module, report.MutablePages(),
                              ProtocolRequest{identity, customer, object, job.CoveredKeys(), laboratory.NumberPattern});
        done = issuer.Issue(output);
        // Issued() is read whether or not Issue succeeded, but nothing is printed from it until
        // the failure check below has passed.
        issued = issuer.Issued();
    } else {
        done = output.Write();
    }
    module.CloseProject();
    // A failed write names the PDF file or the JPEG folder the user gave.
    if (!done) throw std::runtime_error((pdf ? *pdf : *jpeg) + ": cannot write the report");
    if (issued) std::cout << "protocol " << issued->Number << " issued\n";
    if (pdf) {
        std::cout << *pdf << ": " << report.Pages().size() << " pages\n";
        return ExitSuccess;
    }
    // In the JPEG form each written file is printed on a line of its own.
    for (const QString& name : written) std::cout << name.toStdString() << "\n";
    return ExitSuccess;
}

int RunProtocols(const Arguments& arguments) {
    TMainDataModule module;
    ApplyWaitOption(arguments, module);
    // The refusal line is prefixed with the project path, as in the report command.
    if (!module.OpenProject(arguments.At(0)))
        throw std::runtime_error(arguments.At(0) + ": " + OpenRefusalLine(module.LastError()));
    // The register is read while the project is open, and the project is closed before any output
    // is produced.
    const std::vector<IssuedProtocol> protocols = ProtocolRegister(module.Session()).Protocols();
    module.CloseProject();
    if (arguments.Has("--json")) {
        std::cout << JsonText(ProtocolsJson(protocols), {.ItemPerLine = true}) << "\n";
        return ExitSuccess;
    }
    // Each protocol is printed as "header: value" lines, one per non-empty cell, followed by a
    // blank line.
    const std::vector<std::string>& headers = ProtocolListHeaders();
    for (const ProtocolListRow& row : ProtocolListRows(protocols)) {
        const std::vector<std::string> cells = row.Cells();
        for (std::size_t column = 0; column < headers.size(); ++column) {
            if (cells[column].empty()) continue;
            std::string text = cells[column];
            // Embedded newlines become "; " so that each field stays on one line, e.g. "A\nB"
            // prints as "A; B"; each search resumes one past the last replacement.
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
                text.replace(at, 1, "; ");
            // The first field of a protocol starts at the margin; its later fields are indented by
            // two spaces.
            std::cout << (column == 0 ? "" : "  ") << headers[column] << ": " << text << "\n";
        }
        std::cout << "\n";
    }
    return ExitSuccess;
}

}  // namespace

void RegisterReportCommands(CommandTable& table) {
    table.Add("report",
              "PROJECT (--current PK | --all) (--pdf OUT.pdf | --jpeg DIR) [--protocol] [--customer TEXT] "
              "[--object TEXT] [--operator NAME] [--settings FILE] [--wait SECONDS]",
              "the printed report of one measurement (by its key) or of every measurement, as PDF "
              "or as one JPEG per page (report_1.jpg, ...); --protocol issues it as a numbered test "
              "protocol of the lab kept in the window program's settings file (or FILE)",
              RunReport);
    table.Add("protocols", "PROJECT [--json] [--wait SECONDS]",
              "the register of issued test protocols, oldest first, each marked when a measurement it "
              "covers was changed after its issue",
              RunProtocols);
}

}  // namespace zemvalkorta::cli
