#pragma once

// Why a project file was refused, in the operator's words: the engine's and
// the check's reasons are English and technical; they stay as the details.

#include <string>

namespace zemvalkorta {

// One sentence for a refusal (TMainDataModule::LastError()), or nothing when
// the refusal is in plain words already or not one of the known kinds.
std::string RefusalInPlainWords(const std::string& refusal);

// "Не удалось открыть проект!" with the plain reason and the details after
// it, on one line: what the command line prints.
std::string OpenRefusalLine(const std::string& refusal);

}  // namespace zemvalkorta
