#pragma once

// The report command: asks for the report kind, builds the report of the
// current or of every measurement with progress and cancel, and opens the
// modal preview. Shows no messages of its own.

#include <QWidget>

#include "report/ReportBuilder.h"
#include "report/ReportRows.h"
#include "storage/LaboratorySettings.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta {

// reportScope receives the chosen kind (the main window's ReportScope field),
// whichever button closed the dialog. mainDBGrid, when given, gets the
// keyboard focus back afterwards if it can take it. Returns whether a
// preview was shown.
//
// With a project, the appendix pages carry the digests of their records and
// the operator's name; when the lab has a name, the report is a test
// protocol: the dialog asks for the customer and the object, the cover page
// leads, and printing or saving it from the preview issues it.
struct ProtocolContext {
    TMainDataModule* Module = nullptr;
    LaboratorySettings Laboratory;
    OperatorIdentity Operator;
};
bool PrintReportActionExecute(QWidget* parent, ReportRows& rows, const ReportOptions& options, int& reportScope,
                              QWidget* mainDBGrid = nullptr, const ProtocolContext* protocol = nullptr);

}  // namespace zemvalkorta
