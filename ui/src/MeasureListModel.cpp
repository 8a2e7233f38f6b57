/*
 * Presents a cached data set of measurement records to Qt views as a three-column table of date,
 * time and number. Model row r always reads record r+1 of the data set. The constructor registers
 * an observer that turns data set events into model resets, row repaints and CurrentRowMoved
 * signals, and the destructor removes it again. SetFlagged supplies a map from primary key to
 * message, which data() renders as a background colour, a warning icon on the number column and a
 * tooltip.
 */
#include "ui/MeasureListModel.h"

#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QStyle>

#include "core/StoredDateTime.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta {
namespace {

// Indexed by column in data(): 0 is the date, 1 the time, 2 the number.
constexpr std::array<const char*, 3> ColumnFields{MeasureDateField, MeasureTimeField, MeasureNumberField};

// Takes either a TimeStamp or a day count stored as a double; any other variant returns an invalid
// QDateTime, which formats as an empty string.
QDateTime ToQDateTime(const FieldValue& value) {
    double days = 0.0;
    if (const auto* stamp = std::get_if<TimeStamp>(&value))
        days = DateTimeFromTimeStamp(*stamp);
    else if (const auto* number = std::get_if<double>(&value))
        days = *number;
    else
        return {};
    // Rounded half away from zero to the millisecond, read like a clock.
    const CalendarDateTime calendar = CalendarOfMilliseconds(
        static_cast<std::int64_t>(days * static_cast<double>(MillisecondsPerDay) + (days >= 0 ? 0.5 : -0.5)));
    const QDate date(static_cast<int>(calendar.Date.year()), static_cast<int>(unsigned{calendar.Date.month()}),
                     static_cast<int>(unsigned{calendar.Date.day()}));
    const QTime time(static_cast<int>(calendar.Time.hours().count()), static_cast<int>(calendar.Time.minutes().count()),
                     static_cast<int>(calendar.Time.seconds().count()),
                     static_cast<int>(calendar.Time.subseconds().count()));
    // Built as UTC so formatting applies no local time zone shift.
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace

MeasureListModel::MeasureListModel(CachedDataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), rowsShown_(dataSet.RecordCount()) {
    observerId_ = dataSet_.AddObserver([this](DataSetEvent event) {
        switch (event) {
            case DataSetEvent::DataChanged:
            case DataSetEvent::StateChanged:
                // DataChanged always resets because cell contents may differ at an unchanged
                // count; StateChanged resets only when the count moved.
                if (rowsShown_ != dataSet_.RecordCount() || event == DataSetEvent::DataChanged) {
                    beginResetModel();
                    rowsShown_ = dataSet_.RecordCount();
                    endResetModel();
                }
                // RecNo is 1-based, so a RecNo of 0 is emitted as row -1.
                Q_EMIT CurrentRowMoved(dataSet_.RecNo() - 1);
                break;
            case DataSetEvent::RowChanged:
                if (dataSet_.RecNo() > 0)
                    Q_EMIT dataChanged(index(dataSet_.RecNo() - 1, 0), index(dataSet_.RecNo() - 1, 2));
                break;
            case DataSetEvent::CurrentChanged:
                Q_EMIT CurrentRowMoved(dataSet_.RecNo() - 1);
                break;
            case DataSetEvent::BeforePost:
                break;
        }
    });
}

MeasureListModel::~MeasureListModel() { dataSet_.RemoveObserver(observerId_); }

int MeasureListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowsShown_; }

int MeasureListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

void MeasureListModel::SetFlagged(std::map<std::int64_t, QString> flagged) {
    flagged_ = std::move(flagged);
    // Every shown cell is marked changed, since flags set the background on all columns.
    if (rowsShown_ > 0) Q_EMIT dataChanged(index(0, 0), index(rowsShown_ - 1, 2));
}

bool MeasureListModel::IsFlagged(int row) const {
    // Records whose key is not an int64 are never flagged.
    if (flagged_.empty() || row < 0 || row >= dataSet_.RecordCount()) return false;
    const FieldValue key = dataSet_.ValueAt(row + 1, MeasureResultTablePk);
    const auto* pk = std::get_if<std::int64_t>(&key);
    return pk != nullptr && flagged_.count(*pk) != 0;
}

QVariant MeasureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= dataSet_.RecordCount()) return {};
    if (role == Qt::DecorationRole || role == Qt::ToolTipRole || role == Qt::BackgroundRole) {
        if (!IsFlagged(index.row())) return {};
        if (role == Qt::BackgroundRole) return QBrush(QColor(255, 236, 179));
        if (role == Qt::DecorationRole)
            return index.column() == 2 ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning) : QVariant();
        const FieldValue key = dataSet_.ValueAt(index.row() + 1, MeasureResultTablePk);
        // IsFlagged has just confirmed the key is an int64 present in the map, so get and at find
        // their values here.
        return flagged_.at(std::get<std::int64_t>(key));
    }
    if (role != Qt::DisplayRole) return {};
    const FieldValue value = dataSet_.ValueAt(index.row() + 1, ColumnFields[std::size_t(index.column())]);
    switch (index.column()) {
        case 0:
            return ToQDateTime(value).toString(QStringLiteral("dd.MM.yyyy"));
        case 1:
            return ToQDateTime(value).toString(QStringLiteral("hh:mm:ss"));
        default:
            break;
    }
    // The number column shows only integer values; any other variant leaves the cell empty.
    if (const auto* number = std::get_if<std::int64_t>(&value)) return QString::number(*number);
    return {};
}

QVariant MeasureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    static const std::array<const char*, 3> captions{"Дата", "Время", "№"};
    return section >= 0 && section < 3 ? QString::fromUtf8(captions[std::size_t(section)]) : QVariant();
}

}  // namespace zemvalkorta
