#pragma once

// Asks for the operator's name, in a field wide enough to show a full
// Russian name (surname, first name and patronymic) and the current one whole.

#include <QString>
#include <optional>

class QWidget;

namespace zemvalkorta {

// The name typed, with runs of blanks made single, or nothing when cancelled.
std::optional<QString> AskOperatorName(QWidget* parent, const QString& current);

}  // namespace zemvalkorta
