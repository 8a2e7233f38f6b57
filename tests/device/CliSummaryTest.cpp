// zemvalkorta-cli summary of a downloaded project: its JSON, CSV and XLSX
// rows against `show --json` and `history --json`, in the C and the Russian
// locale.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "core/JsonText.h"
#include "core/MeasureResult.h"

namespace zemvalkorta::test {
namespace {

// Local time three hours east of UTC, without needing the time zone data.
constexpr const char* Zone = "TZ=MSK-3";

// Runs a shell command, collects its standard output in 4096-byte reads, and fails the test unless
// the command exits with status zero; when popen fails, the output is empty and the status -1
// fails the test.
std::string Output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while (pipe != nullptr && (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    EXPECT_EQ(status, 0) << command;
    return output;
}

std::string RunCommand(const std::string& environment, const std::string& arguments) {
    // The env prefix sets the time zone and locale for the program only, leaving the test
    // process's own settings alone.
    return Output("env " + environment + " " + std::string(CLI_PROGRAM) + " " + arguments);
}

Json RunJson(const std::string& environment, const std::string& arguments) {
    const std::string output = RunCommand(environment, arguments);
    // Parses without exceptions: bad output becomes a discarded value, which is reported together
    // with the arguments and the text.
    Json json = Json::parse(output, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << arguments << "\n" << output;
    return json;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// RFC 4180 records.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text, char separator) {
    // Starts with one open record; each CRLF closes it and opens the next, so text whose last line
    // ends properly leaves an empty record behind, which is checked and dropped below.
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, and a single quote ends the
            // quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            records.back().push_back(std::exchange(field, {}));
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.back().push_back(std::exchange(field, {}));
            records.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(records.back().empty() && field.empty()) << "the last line has no line end";
    records.pop_back();
    return records;
}

// "YYYY-MM-DDTHH:MM:SS" shown as "DD.MM.YYYY  HH:MM" (the report's start) or
// "DD.MM.YYYY HH:MM:SS".
std::string ShownDate(const std::string& iso, bool seconds) {
    // E.g. "2026-03-05T14:07:09" gives "05.03.2026  14:07", or with seconds "05.03.2026 14:07:09".
    const std::string date = iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
    return seconds ? date + " " + iso.substr(11, 8) : date + "  " + iso.substr(11, 5);
}

// The UTC time of the history ("...Z") three hours later, as ISO text.
std::string MoscowTime(const std::string& utc) {
    std::tm time{};
    std::istringstream(utc) >> std::get_time(&time, "%Y-%m-%dT%H:%M:%S");
    // get_time stops at the trailing Z. Adding 3 may push the hour past 23, e.g. 22:30 on 31
    // December becomes 01:30 on 1 January once timegm rolls the fields over.
    time.tm_hour += 3;
    ::timegm(&time);  // normalises the fields
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &time);
    return text.data();
}

// A number shown with `decimals` digits after the locale's separator, and the value it shows.
double ShownNumber(const std::string& text, int decimals, char separator) {
    const std::size_t point = text.find(separator);
    // With decimals, exactly that many digits must follow the separator, e.g. "12,35" for 2; with
    // none, there must be no separator at all.
    EXPECT_EQ(decimals == 0 ? std::string::npos : text.size() - point - 1,
              decimals == 0 ? point : static_cast<std::size_t>(decimals))
        << text;
    std::string plain = text;
    if (point != std::string::npos) plain[point] = '.';
    return std::stod(plain);
}

void ExpectShown(const std::string& text, double value, int decimals, char separator) {
    // The allowed error is half a unit of the last shown digit, e.g. 0.005 for two decimals, plus
    // a little for binary rounding.
    EXPECT_NEAR(ShownNumber(text, decimals, separator), value, 0.5 * std::pow(10.0, -decimals) + 1e-9) << text;
}

// The decimals of the summary's number columns.
int Decimals(std::size_t column) {
    // Columns 6 to 8 are the volume and the two masses; 10, 11 and 14 are the volume change and
    // the two Tetta values scaled by 1000, as the test below checks them.
    if (column >= 6 && column <= 8) return 1;
    if (column == 10 || column == 11 || column == 14) return 2;
    return 0;
}

// A grade of -1 is shown as "?", any other grade as its integer.
std::string GradeText(const Json& grade) { return grade == -1 ? "?" : std::to_string(grade.get<int>()); }

class SummaryTest : public InstrumentTest {
protected:
    void SetUp() override {
        // Creates the project and downloads eight generated measurements into it from a simulated
        // instrument, then collects the stored keys from list.
        project_ = (directory_.Path() / "project.fdb").string();
        // Each command runs under Zone, so the times the program writes and shows are in the same
        // local time the checks assume.
        RunCommand(Zone, "create " + project_);
        sim::GeneratorOptions options;
        options.Count = 8;
        auto& instrument = StartInstrument(sim::GenerateContent(options));
        RunCommand(Zone, "download " + project_ + " --instrument-socket " + instrument.SocketPath().string());
        for (const Json& row : RunJson(Zone, "list " + project_ + " --json"))
            keys_.push_back(row["MEASURE_RESULT_TABLE_PK"].get<std::int64_t>());
        ASSERT_GE(keys_.size(), 8U);
        // One measurement weighed, commented and amended by a named operator.
        const Json first = RunJson(Zone, "show " + project_ + " " + std::to_string(keys_[0]) + " --json");
        // Amends only the first channel whose role is Concrete; the program numbers channels from
        // 1. The comment holds the CSV separators of both locales and quotes, so the writer must
        // quote it.
        for (int channel = 0; channel < ChannelCount; ++channel)
            if (RoleOfChannel(first["ActiveChannels"], first["StandardPattern"], channel) == ChannelRole::Concrete) {
                RunCommand(Zone, "set " + project_ + " " + std::to_string(keys_[0]) + " --channel " +
                                     std::to_string(channel + 1) +
                                     " --primary 2410.46 --comment 'проба; \"А\", вторая' --operator 'Иванова И.'");
                break;
            }
    }

    std::string project_;
    std::vector<std::int64_t> keys_;
};

TEST_F(SummaryTest, ThreeFormatsAgreeWithShowForEverySpecimenInEitherLocale) {
    // Each measurement's record and its last amendment, as `show` and `history` give them.
    std::vector<Json> records;
    // For each key, the last history entry naming that key; with none it stays null, and the check
    // made before comparing its time fails.
    std::vector<Json> lastChanges;
    for (const std::int64_t key : keys_) {
        records.push_back(RunJson(Zone, "show " + project_ + " " + std::to_string(key) + " --json"));
        Json last;
        for (const Json& entry : RunJson(Zone, "history " + project_ + " " + std::to_string(key) + " --json"))
            if (entry["MEASURE_RESULT_TABLE_PK"] == key) last = entry;
        lastChanges.push_back(last);
    }
    for (const std::string locale : {"C", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string environment = std::string(Zone) + " LC_ALL=" + locale;
        // The Russian locale uses a decimal comma and therefore a semicolon between CSV fields.
        const char decimal = locale == "C" ? '.' : ',';
        const std::string csvPath = (directory_.Path() / (locale + ".csv")).string();
        const std::string xlsxPath = (directory_.Path() / (locale + ".xlsx")).string();
        const Json rows = RunJson(environment, "summary " + project_ + " --json");
        RunCommand(environment, "summary " + project_ + " --csv " + csvPath);
        RunCommand(environment, "summary " + project_ + " --xlsx " + xlsxPath);

        const std::string csvText = ReadFile(csvPath);
        // The CSV starts with a UTF-8 byte order mark, which is stripped before parsing.
        ASSERT_EQ(csvText.substr(0, 3), "\xEF\xBB\xBF");
        const auto csv = ParseCsv(csvText.substr(3), decimal == ',' ? ';' : ',');
        const Json sheet = Json::parse(Output(std::string(XLSX_TO_JSON) + " " + xlsxPath));
        // The CSV and the workbook each hold a header row plus one row per summary record.
        ASSERT_EQ(csv.size(), sheet["rows"].size());
        ASSERT_EQ(csv.size(), rows.size() + 1);

        // Summary rows come in key order, then channel order, one per Concrete channel; row
        // indexes the JSON rows, and row + 1 indexes the CSV and sheet rows behind the header.
        std::size_t row = 0;
        for (std::size_t measure = 0; measure < keys_.size(); ++measure) {
            const std::int64_t key = keys_[measure];
            const Json& shown = records[measure];
            const Json& last = lastChanges[measure];
            for (int channel = 0; channel < ChannelCount; ++channel) {
                if (RoleOfChannel(shown["ActiveChannels"], shown["StandardPattern"], channel) != ChannelRole::Concrete)
                    continue;
                SCOPED_TRACE("key " + std::to_string(key) + ", channel " + std::to_string(channel + 1));
                ASSERT_LT(row, rows.size());
                const auto index = static_cast<std::size_t>(channel);
                const Json& json = rows[row];
                EXPECT_EQ(json["MEASURE_RESULT_TABLE_PK"], key);
                EXPECT_EQ(json["Channel"], channel + 1);
                // Fields of the whole measurement match show as they stand; per-channel fields
                // match show's arrays at this channel.
                for (const char* name : {"MeasureDate", "MeasureNumber", "ConcreteKind", "GeometryKind", "AverageTetta",
                                         "AverageFrostCycles", "AverageFrostResistance"})
                    EXPECT_EQ(json[name], shown[name]) << name;
                for (const char* name :
                     {"PatternDimensions", "PatternVolume", "PatternPrimaryWeight", "PatternSaturatedWeight",
                      "PatternAge", "DeltaVolume", "Tetta", "FrostCycles", "FrostResistance"})
                    EXPECT_EQ(json[name], shown[name][index]) << name;
                EXPECT_EQ(json["MEASURE_COMMENT"], shown["MEASURE_COMMENT"]);

                const std::vector<std::string>& cells = csv[row + 1];
                ASSERT_EQ(cells.size(), 20U);
                EXPECT_EQ(cells[0], ShownDate(shown["MeasureDate"], false));
                EXPECT_EQ(cells[1], std::to_string(shown["MeasureNumber"].get<int>()));
                EXPECT_EQ(cells[2], std::to_string(channel + 1));
                ExpectShown(cells[6], shown["PatternVolume"][index], 1, decimal);
                for (const std::size_t column : {std::size_t{7}, std::size_t{8}}) {
                    // A mass of zero or less leaves its cell empty.
                    const double mass = shown[column == 7 ? "PatternPrimaryWeight" : "PatternSaturatedWeight"][index];
                    if (mass > 0)
                        ExpectShown(cells[column], mass, 1, decimal);
                    else
                        EXPECT_EQ(cells[column], "");
                }
                EXPECT_EQ(cells[9], shown["PatternAge"][index]);
                ExpectShown(cells[10], shown["DeltaVolume"][index], 2, decimal);
                // Tetta is shown multiplied by 1000, with two decimals.
                ExpectShown(cells[11], shown["Tetta"][index].get<double>() * 1000.0, 2, decimal);
                EXPECT_EQ(cells[12], GradeText(shown["FrostCycles"][index]));
                EXPECT_EQ(cells[13], GradeText(shown["FrostResistance"][index]));
                ExpectShown(cells[14], shown["AverageTetta"].get<double>() * 1000.0, 2, decimal);
                EXPECT_EQ(cells[15], GradeText(shown["AverageFrostCycles"]));
                EXPECT_EQ(cells[16], GradeText(shown["AverageFrostResistance"]));
                EXPECT_EQ(cells[17], shown["MEASURE_COMMENT"]);
                ASSERT_TRUE(last.is_object());
                // The amendment time in history is UTC; the CSV shows it three hours later, with
                // seconds.
                EXPECT_EQ(cells[18], ShownDate(MoscowTime(last["Time"]), true));
                EXPECT_EQ(cells[19], last["Operator"]);

                // The workbook holds what the CSV shows: numbers as numbers, dates as dates.
                const Json& xlsx = sheet["rows"][row + 1];
                // The start date is compared to the minute, as far as the CSV shows it.
                EXPECT_EQ(xlsx[0]["value"]["date"].get<std::string>().substr(0, 16),
                          shown["MeasureDate"].get<std::string>().substr(0, 16));
                EXPECT_EQ(xlsx[18]["value"], Json({{"date", MoscowTime(last["Time"])}}));
                // For number columns, an empty cell is null in the workbook and "?" stays text.
                // Any other cell holds exactly the value the CSV text shows.
                for (const std::size_t column : {1, 2, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16}) {
                    const Json& value = xlsx[column]["value"];
                    if (cells[column].empty())
                        EXPECT_TRUE(value.is_null()) << column;
                    else if (cells[column] == "?")
                        EXPECT_EQ(value, "?") << column;
                    else
                        EXPECT_EQ(value.get<double>(), ShownNumber(cells[column], Decimals(column), decimal)) << column;
                }
                // Text columns match the CSV cell, with an empty cell being null in the workbook.
                for (const std::size_t column : {3, 4, 5, 9, 17, 19})
                    EXPECT_EQ(
                        xlsx[column]["value"].is_null() ? std::string() : xlsx[column]["value"].get<std::string>(),
                        cells[column])
                        << column;
                ++row;
            }
        }
        // Every summary row was matched to a Concrete channel of some measurement.
        EXPECT_EQ(row, rows.size());
    }
}

}  // namespace
}  // namespace zemvalkorta::test
