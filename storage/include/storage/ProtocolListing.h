#pragma once

// The register of issued protocols as the window's list and the command line
// show it: one row of texts per protocol, and a JSON array.

#include <string>
#include <vector>

#include "core/JsonText.h"
#include "storage/ProtocolRegister.h"

namespace zemvalkorta {

struct ProtocolListRow {
    std::string Number;
    std::string Issued;    // local time, "dd.mm.yyyy hh:mm:ss"
    std::string Operator;  // the name with the login, as the history shows it
    std::string Customer;
    std::string Object;
    std::string Measures;  // "№ 7 от 15.03.2023 12:10", one per line
    std::string Pdf;       // the PDF digest's first 16 digits, or empty
    std::string State;     // ChangedAfterIssueText, or empty

    // In the order of ProtocolListHeaders.
    std::vector<std::string> Cells() const;
};

// "№ протокола", "Состояние", "Выдан", ... "PDF".
const std::vector<std::string>& ProtocolListHeaders();
std::vector<ProtocolListRow> ProtocolListRows(const std::vector<IssuedProtocol>& protocols);

// Oldest first; times in UTC ("YYYY-MM-DDTHH:MM:SSZ"), digests in full.
Json ProtocolsJson(const std::vector<IssuedProtocol>& protocols);

}  // namespace zemvalkorta
