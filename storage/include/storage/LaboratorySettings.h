#pragma once

// The laboratory that issues test protocols, kept in a section of its own of
// the settings file (Windows-1251 in the file, UTF-8 here). A protocol's
// cover page is printed only when the lab's name is set.

#include <filesystem>
#include <optional>
#include <string>

namespace zemvalkorta {

inline constexpr const char* LaboratorySection = "Laboratory";

struct LaboratorySettings {
    std::string Name;
    std::string Address;
    std::string CertificateNumber;  // the accreditation certificate
    std::string CertificateDate;    // dd.mm.yyyy, or empty
    std::string HeadName;           // the head of the lab
    std::string NumberPattern;      // empty: DefaultProtocolNumberPattern
};

// Empty texts when the file, the section or a key is missing.
LaboratorySettings LoadLaboratory(const std::filesystem::path& file);
// Writes every key in one replacement of the file, so that a failure leaves
// the file as it was; line breaks in a text become spaces. Throws
// SettingsError naming the file when it cannot be written.
void SaveLaboratory(const std::filesystem::path& file, const LaboratorySettings& laboratory);

// Why the settings cannot be kept as given (UTF-8, for the operator), or
// nothing: a text with characters the file's code page lacks, a certificate
// date that is not a date, a number pattern without {n}.
std::optional<std::string> LaboratoryRefusal(const LaboratorySettings& laboratory);

}  // namespace zemvalkorta
