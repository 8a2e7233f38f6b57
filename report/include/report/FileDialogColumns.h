#pragma once

// The file dialogs' detail columns (size, type, date) as wide as their texts
// in the window's font and locale, the name column taking the rest: a
// Russian header or a date never cut.

class QFileDialog;

namespace zemvalkorta {

// For a dialog that does not use the desktop's native one.
void FitFileDialogColumns(QFileDialog& dialog);

}  // namespace zemvalkorta
