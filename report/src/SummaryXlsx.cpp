#include <locale.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "report/SummaryFiles.h"

namespace zemvalkorta {

namespace {

// Serial days before 1900-03-01 count a day that never was (the spreadsheets'
// 29 February 1900); such dates are written as their text.
constexpr double FirstSafeSerialDay = 61.0;
// A column's width in characters of the sheet's font, beyond which it wraps no further.
constexpr double WidestColumn = 100.0;
constexpr double ColumnPadding = 2.0;

// The library writes numbers with the C library's printf, whose decimal
// separator follows the locale; the window's toolkit puts the process in the
// user's, and a decimal comma makes the workbook unreadable. This thread
// writes in the C locale's numbers while the guard lives.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread() {
        const locale_t base = duplocale(uselocale(nullptr));
        if (base == nullptr) throw std::runtime_error("cannot copy the locale");
        numbers_ = newlocale(LC_NUMERIC_MASK, "C", base);
        if (numbers_ == nullptr) {
            freelocale(base);
            throw std::runtime_error("cannot make the C locale's numbers");
        }
        previous_ = uselocale(numbers_);
    }
    ~CNumbersOnThisThread() {
        uselocale(previous_);
        freelocale(numbers_);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
    locale_t numbers_ = nullptr;
    locale_t previous_ = nullptr;
};

class Workbook {
public:
    // Writes `file`; errors name `shown`.
    Workbook(const QString& file, const QString& shown) : path_(shown.toStdString()) {
        // Rows go to the file as they are written, in order, with their texts
        // inline: no table of shared strings to build for thousands of cells.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        workbook_ = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (workbook_ == nullptr) Fail("cannot start the workbook");
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        header_ = workbook_add_format(workbook_);
        format_set_bold(header_);
        static const std::array<const char*, 3> numberFormats{"0", "0.0", "0.00"};
        for (std::size_t decimals = 0; decimals < numberFormats.size(); ++decimals) {
            numbers_[decimals] = workbook_add_format(workbook_);
            format_set_num_format(numbers_[decimals], numberFormats[decimals]);
        }
        // As the texts show them: the start to the minute, the last change to the second.
        minutes_ = workbook_add_format(workbook_);
        format_set_num_format(minutes_, "dd.mm.yyyy  hh:mm");
        seconds_ = workbook_add_format(workbook_);
        format_set_num_format(seconds_, "dd.mm.yyyy hh:mm:ss");
    }
    ~Workbook() {
        // Only reached without a close: drops the workbook's temporary data.
        if (workbook_ != nullptr) workbook_close(workbook_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void Text(int row, int column, const QString& text, lxw_format* format = nullptr) {
        if (text.isEmpty()) return;
        Check(worksheet_write_string(sheet_, Row(row), Column(column), text.toUtf8().constData(), format));
    }

    void Cell(int row, int column, const SummaryCell& cell) {
        switch (cell.Kind) {
            case SummaryCellKind::Number:
                Check(worksheet_write_number(sheet_, Row(row), Column(column), cell.Value,
                                             numbers_.at(static_cast<std::size_t>(std::clamp(cell.Decimals, 0, 2)))));
                return;
            case SummaryCellKind::Date:
                if (cell.Value >= FirstSafeSerialDay) {
                    Check(worksheet_write_number(sheet_, Row(row), Column(column), cell.Value,
                                                 cell.Seconds ? seconds_ : minutes_));
                    return;
                }
                break;
            case SummaryCellKind::Text:
                break;
        }
        Text(row, column, cell.Text);
    }

    void HeaderRow(const QStringList& headers) {
        for (int column = 0; column < headers.size(); ++column) Text(0, column, headers[column], header_);
        worksheet_freeze_panes(sheet_, 1, 0);
    }

    void ColumnWidth(int column, double characters) {
        Check(worksheet_set_column(sheet_, Column(column), Column(column),
                                   std::min(characters + ColumnPadding, WidestColumn), nullptr));
    }

    void Close() {
        const lxw_error error = workbook_close(std::exchange(workbook_, nullptr));
        if (error != LXW_NO_ERROR) Fail(lxw_strerror(error));
    }

private:
    static lxw_row_t Row(int row) { return static_cast<lxw_row_t>(row); }
    static lxw_col_t Column(int column) { return static_cast<lxw_col_t>(column); }
    void Check(lxw_error error) const {
        if (error != LXW_NO_ERROR) Fail(lxw_strerror(error));
    }
    [[noreturn]] void Fail(const std::string& reason) const { throw std::runtime_error(path_ + ": " + reason); }

    std::string path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    std::array<lxw_format*, 3> numbers_{};
    lxw_format* minutes_ = nullptr;
    lxw_format* seconds_ = nullptr;
};

// The longest line of the text, in characters.
double TextWidth(const QString& text) {
    qsizetype widest = 0;
    for (const auto& line : QStringView(text).split(QLatin1Char('\n'))) widest = std::max(widest, line.size());
    return static_cast<double>(widest);
}

void WriteWorkbook(const std::vector<SummaryRow>& rows, const QString& file, const QString& shown) {
    const CNumbersOnThisThread numbers;
    Workbook workbook(file, shown);
    const QStringList& headers = SummaryHeaders();
    // The widths go before the rows, which are written as they come.
    std::array<double, SummaryColumnCount> widths{};
    for (int column = 0; column < SummaryColumnCount; ++column)
        widths.at(static_cast<std::size_t>(column)) = TextWidth(headers[column]);
    for (const SummaryRow& row : rows)
        for (std::size_t column = 0; column < row.size(); ++column)
            widths.at(column) = std::max(widths.at(column), TextWidth(row.at(column).Text));
    for (int column = 0; column < SummaryColumnCount; ++column)
        workbook.ColumnWidth(column, widths.at(static_cast<std::size_t>(column)));
    workbook.HeaderRow(headers);
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (int column = 0; column < SummaryColumnCount; ++column)
            workbook.Cell(static_cast<int>(row) + 1, column, rows[row].at(static_cast<std::size_t>(column)));
    workbook.Close();
}

}  // namespace

void WriteSummaryXlsx(const std::vector<SummaryRow>& rows, const QString& path) {
    // The workbook is written beside the file and replaces it only when whole;
    // a folder that takes no file is refused here, before the library, which
    // would tell it on standard error.
    const QFileInfo target(path);
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!part.open()) throw std::runtime_error(path.toStdString() + ": " + part.errorString().toStdString());
    part.close();
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    WriteWorkbook(rows, part.fileName(), path);
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part.fileName()).toStdString(), QFile::encodeName(path).toStdString(),
                            error);
    if (error) throw std::runtime_error(path.toStdString() + ": " + error.message());
    part.setAutoRemove(false);
}

}  // namespace zemvalkorta
