// Commands that talk to the instrument, the report and the exports.

#include <QCoreApplication>
#include <QFile>
#include <QTableView>
#include <algorithm>

#include "core/RussianPlural.h"
#include "device/DownloadUnit.h"
#include "device/USB.h"
#include "report/DataModuleRows.h"
#include "report/PrintReportAction.h"
#include "report/SummaryFiles.h"
#include "storage/LaboratorySettings.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/TextExport.h"
#include "ui/CommandErrors.h"
#include "ui/DeviceScreenShotForm.h"
#include "ui/DownloadForm.h"
#include "ui/FileDialogs.h"
#include "ui/MainForm.h"
#include "ui/MessageBoxes.h"

namespace zemvalkorta {

// Refuses at once with an error when no instrument is connected. Otherwise it downloads through a
// modal form and, on success, stores what came down in data_ and shows a summary. On failure
// nothing is stored; a message appears only when the status is non-zero, so a failed download with
// status 0 just returns the focus to the list.
void TMainForm::ReadFromDeviceActionExecute() {
    if (!IsDeviceConnected()) {
        ShowMessage(this, QString::fromUtf8(DeviceNotConnectedText), MessageIcon::Error);
        return;
    }
    // Called first, as the other commands in this file do before they read or write data_.
    PostEditors();
    TArrayOfMeasureResult records;
    bool success = false;
    std::uint32_t status = 0xFFFFFFFF;
    {
        TDownloadForm form(UsbUnit(), this);
        form.RunDownloadThread();
        form.exec();
        form.Finish();
        success = form.Succeeded();
        status = form.ResultStatus();
        if (success) records = form.TakeResults();
    }
    if (!success) {
        records.clear();
        // A non-zero status is turned into a message from its short text plus its explanation; a
        // zero status shows nothing.
        if (status != 0)
            ShowMessage(
                this,
                QString::fromStdString(CommunicationErrorText(status) + '\n' + CommunicationErrorExplanation(status)),
                MessageIcon::Error);
        FocusMeasureList();
        return;
    }
    // An empty download skips storing and counts 0 added. The summary shows both counts, so 10
    // records in memory with 3 added tells the operator that 7 went into the project unchanged.
    const int added = records.empty() ? 0 : StoreDownloadedMeasures(data_, records);
    TDownloadSummaryForm summary(this);
    summary.SetResultsInDeviceMemory(int(records.size()));
    summary.SetResultsAddedToProject(added);
    summary.exec();
    records.clear();
    FocusMeasureList();
}

// The form starts with the colours kept in the settings and a file name from ScreenshotFilePath.
// The colours are read back however the dialog closed, so a change made in it stays in
// currentSettings_ and SaveSettings writes it out at close.
void TMainForm::ScreenShotActionExecute() {
    TDeviceScreenShotForm form(UsbUnit(), this);
    form.SetPenColor(currentSettings_.PenColor);
    form.SetBackgroundColor(currentSettings_.BackgroundColor);
    form.SetFileName(QString::fromStdString(ScreenshotFilePath().string()));
    form.exec();
    currentSettings_.PenColor = form.PenColor();
    currentSettings_.BackgroundColor = form.BackgroundColor();
}

// Each channel's series colour from the settings becomes a report colour. The protocol context
// points at data_ and names the operator recorded in the project's history.
void TMainForm::PrintReportActionExecute() {
    PostEditors();
    DataModuleRows rows(data_);
    ReportOptions options;
    for (int channel = 0; channel < ChannelCount; ++channel)
        options.ChannelColours[std::size_t(channel)] = ToQColor(currentSettings_.SeriesColor[std::size_t(channel)]);
    ProtocolContext protocol;
    protocol.Module = &data_;
    protocol.Operator = data_.History().Operator();
    // The laboratory is read from the settings file through RunCommand, as the window's settings
    // writes are; the report call below runs after it either way.
    RunCommand(this, [&] { protocol.Laboratory = LoadLaboratory(QFile::encodeName(settingsPath_).toStdString()); });
    // Qualified so that it calls the free function rather than this member of the same name.
    zemvalkorta::PrintReportActionExecute(this, rows, options, ReportScope, MainDBGrid, &protocol);
}

// Exports only the current measurement. A cancelled dialog, or a non-zero ReadMeasure result, ends
// the command without a message.
void TMainForm::ExportActionExecute() {
    PostEditors();
    const QString fileName = ChooseFile(this, FileDialogKind::ExportText, projectsPath_);
    if (fileName.isEmpty()) return;
    TMeasureResult measure;
    if (data_.ReadMeasure(measure) != 0) return;
    ExportMeasureText(measure, QFile::encodeName(fileName).toStdString());
    // The result names one measurement and its point count, floored at zero, so a PointCount of -1
    // reads as 0 lines.
    ShowCommandResult(QStringLiteral("Экспорт: %1, %2")
                          .arg(QString::fromStdString(CountedNoun(1, MeasurementNoun)),
                               QString::fromStdString(CountedNoun(std::max(0, measure.PointCount), LineNoun))),
                      fileName);
}

// Writes every measurement of the project; the count WriteSummaryFile returns is what the result
// message reports.
void TMainForm::ExportSummaryActionExecute() {
    PostEditors();
    const QString fileName = ChooseFile(this, FileDialogKind::ExportSummary, projectsPath_);
    if (fileName.isEmpty()) return;
    const std::size_t count = WriteSummaryFile(data_, fileName, DefaultFormatSettings());
    ShowCommandResult(QStringLiteral("Экспорт: ") +
                          QString::fromStdString(CountedNoun(static_cast<long long>(count), MeasurementNoun)),
                      fileName);
}

}  // namespace zemvalkorta
