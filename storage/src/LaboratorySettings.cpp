/*
 * Checks, loads and saves a laboratory's text settings in one section of an INI file, all three
 * driven by the same table that pairs each INI key name and dialog label with a LaboratorySettings
 * member. Text is held as UTF-8 in memory and as CP1251 in the file, converted on load and save.
 * The check reports only the first problem: a field with unstorable characters, in table order,
 * then the certificate date, then the number pattern.
 */
#include "storage/LaboratorySettings.h"

#include <chrono>
#include <cstddef>

#include "core/ProtocolNumber.h"
#include "core/TextCodec.h"
#include "storage/IniFile.h"

namespace zemvalkorta {

namespace {

struct Key {
    const char* Name;
    const char* Label;  // as the dialog names it
    std::string LaboratorySettings::*Text;
};

// Adding an entry here makes the field loaded, saved and checked for encoding; the order decides
// whose refusal is reported first.
constexpr Key Keys[] = {
    {"Name", "Наименование", &LaboratorySettings::Name},
    {"Address", "Адрес", &LaboratorySettings::Address},
    {"CertificateNumber", "Аттестат аккредитации", &LaboratorySettings::CertificateNumber},
    {"CertificateDate", "Дата аттестата", &LaboratorySettings::CertificateDate},
    {"HeadName", "Руководитель", &LaboratorySettings::HeadName},
    {"NumberPattern", "Шаблон номера", &LaboratorySettings::NumberPattern},
};

// Accepts only dd.mm.yyyy with digits in every other position, so std::stoi always gets digits;
// "31.02.2024" has the right shape but year_month_day::ok() rejects it.
bool IsCalendarDate(const std::string& text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
    for (std::size_t at : {0, 1, 3, 4, 6, 7, 8, 9})
        if (text[at] < '0' || text[at] > '9') return false;
    const auto number = [&text](std::size_t at, std::size_t length) { return std::stoi(text.substr(at, length)); };
    const std::chrono::year_month_day date{std::chrono::year(number(6, 4)),
                                           std::chrono::month(static_cast<unsigned>(number(3, 2))),
                                           std::chrono::day(static_cast<unsigned>(number(0, 2)))};
    return date.ok();
}

}  // namespace

std::optional<std::string> LaboratoryRefusal(const LaboratorySettings& laboratory) {
    for (const Key& key : Keys) {
        const std::string outside = CharactersOutsideCp1251(laboratory.*key.Text);
        if (!outside.empty())
            return std::string("В поле «") + key.Label +
                   "» есть знаки, которые файл настроек не может хранить: " + outside;
    }
    // An empty date counts as not given and is allowed.
    if (!laboratory.CertificateDate.empty() && !IsCalendarDate(laboratory.CertificateDate))
        return "Дата аттестата должна быть датой вида дд.мм.гггг.";
    return ProtocolPatternRefusal(laboratory.NumberPattern);
}

LaboratorySettings LoadLaboratory(const std::filesystem::path& file) {
    const IniFile settings(file);
    LaboratorySettings laboratory;
    for (const Key& key : Keys)
        laboratory.*key.Text = Cp1251ToUtf8(settings.ReadString(LaboratorySection, key.Name, ""));
    return laboratory;
}

void SaveLaboratory(const std::filesystem::path& file, const LaboratorySettings& laboratory) {
    IniFile settings(file);
    // Deferred writes are only applied in memory, so Flush saves the file once, under one lock,
    // instead of once per key.
    settings.DeferWrites();
    for (const Key& key : Keys) {
        // A line break would end the key's line and start a line of its own.
        std::string text = Utf8ToCp1251(laboratory.*key.Text);
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        settings.WriteString(LaboratorySection, key.Name, text);
    }
    settings.Flush();
}

}  // namespace zemvalkorta
