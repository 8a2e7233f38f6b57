/*
 * Writes the summary rows as CSV text: a byte-order mark, a header line, and then one line per row
 * made from the cell texts only. Lines end in CRLF, and a field is quoted only when it needs to
 * be. The whole text is built in memory and written through QSaveFile, which replaces the target
 * only on commit. Any failure throws with the path.
 */
#include <QSaveFile>
#include <stdexcept>

#include "report/SummaryFiles.h"

namespace zemvalkorta {

namespace {

QString CsvField(const QString& text, QChar separator) {
    // A field is quoted when it holds the separator, a quote, CR or LF, and inner quotes are
    // doubled. For example, a"b becomes "a""b".
    const bool quoted = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted) return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

template <typename Texts>
void AppendLine(QString& out, const Texts& texts, QChar separator) {
    bool first = true;
    for (const auto& text : texts) {
        if (!first) out += separator;
        out += CsvField(text, separator);
        first = false;
    }
    out += QStringLiteral("\r\n");
}

}  // namespace

void WriteSummaryCsv(const std::vector<SummaryRow>& rows, const QString& path, const FormatSettings& separators) {
    // A spreadsheet splits the fields at its list separator, which is ";"
    // wherever the comma is the decimal separator.
    const QChar separator = separators.DecimalSeparator == "," ? QLatin1Char(';') : QLatin1Char(',');
    QString text;
    text.reserve(static_cast<qsizetype>(rows.size()) * 200);
    text += QChar(0xFEFF);
    AppendLine(text, SummaryHeaders(), separator);
    QStringList fields;
    for (const SummaryRow& row : rows) {
        fields.clear();
        // Only the shown texts go to CSV, and the typed values are not used.
        for (const SummaryCell& cell : row) fields.append(cell.Text);
        AppendLine(text, fields, separator);
    }
    QSaveFile file(path);
    // Nothing reaches the path unless open, write and commit all succeed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace zemvalkorta
