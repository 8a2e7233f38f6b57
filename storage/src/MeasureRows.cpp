/*
 * Reads, writes, finds, inserts and sorts measurement rows in the module's result data set, and
 * stores a whole download of measurements as one bulk update. Every row method acts on the data
 * set's current row. FindMeasure leaves the cursor on the row that InsertMeasure then fills, and
 * ProcessMeasure then rereads that row. StoreDownloadedMeasures calls InsertMeasure for each
 * measurement. If anything throws, it deletes the rows it inserted and keeps the rows that were
 * already pending.
 */
#include <set>

#include "core/DeviceRecordCheck.h"
#include "core/MeasureImage.h"
#include "core/Processing.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta {

namespace {

// Null sorts first, as an empty value does in the list.
template <typename T>
int CompareNullable(const FieldValue& left, const FieldValue& right) {
    const T* a = std::get_if<T>(&left);
    const T* b = std::get_if<T>(&right);
    // Both missing gives 0, only left missing gives -1 and only right missing gives 1, so a null
    // sorts before any value.
    if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// The date and time fields both receive the same stamp; the data field holds the encoded image of
// the whole measurement.
void FillMeasureRow(CachedDataSet& dataSet, const TMeasureResult& measure) {
    TimeStamp stamp = TimeStampFromDateTime(measure.MeasureDate);
    dataSet.SetValue(MeasureDateField, stamp);
    dataSet.SetValue(MeasureTimeField, stamp);
    dataSet.SetValue(MeasureNumberField, std::int64_t{measure.MeasureNumber});
    dataSet.SetValue(MeasureDataField, BlobField::FromBytes(EncodeMeasure(measure)));
}

}  // namespace

int TMainDataModule::ReadMeasure(TMeasureResult& measure) {
    measure.Curves.clear();
    CachedDataSet& dataSet = *resultDataSet_;
    if (dataSet.IsEditing()) dataSet.Post();
    // -1 means there is no current row to read, and the measurement is then left with no curves.
    if (!dataSet.IsActive() || dataSet.IsEmpty()) return -1;
    ByteArray image = dataSet.BlobBytes(MeasureDataField);
    if (image.empty()) return -1;
    try {
        DecodeStoredMeasure(image, measure);
    } catch (const ImageError& error) {
        // Whoever reads the row (the window, a report, an export) refuses it
        // with the same words, naming the row as the list and the command line do.
        auto integer = [&dataSet](const char* field) {
            const FieldValue value = dataSet.Value(field);
            const auto* integer = std::get_if<std::int64_t>(&value);
            return integer != nullptr ? std::to_string(*integer) : std::string("?");
        };
        // A key or number that is null or not an integer shows as ?, e.g. "measurement 17 (No. ?):
        // " followed by the decoder's message.
        throw ImageError("measurement " + integer(MeasureResultTablePk) + " (No. " + integer(MeasureNumberField) +
                         "): " + error.what());
    }
    return 0;
}

int TMainDataModule::ReadMeasureRecord(TMeasureResult& measure) {
    measure.Curves.clear();
    CachedDataSet& dataSet = *resultDataSet_;
    if (dataSet.IsEditing()) dataSet.Post();
    if (!dataSet.IsActive() || dataSet.IsEmpty()) return -1;
    // Only the first MeasureRecordSize bytes are read, and the curves are cleared again after
    // decoding.
    const ByteArray record = dataSet.BlobBytes(MeasureDataField, MeasureRecordSize);
    if (record.empty()) return -1;
    DecodeMeasure(record, measure);
    measure.Curves.clear();
    return 0;
}

int TMainDataModule::WriteMeasure(const TMeasureResult& measure) {
    CachedDataSet& dataSet = *resultDataSet_;
    if (dataSet.IsEditing()) dataSet.Post();
    if (!dataSet.IsActive() || dataSet.IsEmpty()) return -1;
    dataSet.Edit();
    FillMeasureRow(dataSet, measure);
    dataSet.Post();
    return 0;
}

int TMainDataModule::FindMeasure(const TMeasureResult& measure) {
    CachedDataSet& dataSet = *resultDataSet_;
    // Whole-second instrument times survive the file's 1/10000 s precision,
    // so comparing in those ticks finds a row again after a reopen.
    const TimeStamp wanted = TimeStampFromDateTime(measure.MeasureDate);
    // Linear scan: on a match the cursor stays on that row, otherwise it ends past the last one.
    dataSet.First();
    while (!dataSet.Eof()) {
        FieldValue date = dataSet.Value(MeasureDateField);
        FieldValue number = dataSet.Value(MeasureNumberField);
        const auto* stamp = std::get_if<TimeStamp>(&date);
        const auto* value = std::get_if<std::int64_t>(&number);
        if (stamp != nullptr && value != nullptr && *stamp == wanted && *value == measure.MeasureNumber) return 0;
        dataSet.Next();
    }
    return -1;
}

int TMainDataModule::InsertMeasure(const TMeasureResult& measure) {
    // A row with the same stamp and number is kept and reported as 0; a newly appended row gives
    // -1, which StoreDownloadedMeasures counts as added.
    if (FindMeasure(measure) == 0) return 0;
    CachedDataSet& dataSet = *resultDataSet_;
    dataSet.Append();
    FillMeasureRow(dataSet, measure);
    dataSet.Post();
    // This rereads the just-posted row, processes it with filter_ and writes it back, so the
    // history receives the processed image.
    ProcessMeasure();
    history_->RememberInserted(AsInteger(dataSet.Value(MeasureResultTablePk)), dataSet.Value(MeasureDataField));
    return -1;
}

void TMainDataModule::SortMeasures() {
    PostChanges();
    CachedDataSet& dataSet = *resultDataSet_;
    int date = dataSet.FieldIndex(MeasureDateField);
    int time = dataSet.FieldIndex(MeasureTimeField);
    int number = dataSet.FieldIndex(MeasureNumberField);
    // Rows are ordered by date, then time, then number, with nulls first in each.
    dataSet.SortRows([=](const CachedDataSet::Values& left, const CachedDataSet::Values& right) {
        if (int order = CompareNullable<TimeStamp>(left[date], right[date])) return order < 0;
        if (int order = CompareNullable<TimeStamp>(left[time], right[time])) return order < 0;
        return CompareNullable<std::int64_t>(left[number], right[number]) < 0;
    });
}

void TMainDataModule::ProcessMeasure() {
    TMeasureResult measure;
    if (ReadMeasure(measure) != 0) return;
    ProcessMeasureRecord(measure, filter_);
    WriteMeasure(measure);
}

int StoreDownloadedMeasures(TMainDataModule& module, const TArrayOfMeasureResult& measures) {
    if (measures.empty()) return 0;
    CachedDataSet& dataSet = module.ResultDataSet();
    int added = 0;
    // Ends also when the clean-up below throws.
    BulkUpdate bulk(module);
    // Rows already waiting in the cache before this download must survive a rollback of it.
    std::set<std::int64_t> earlierInserts;
    for (int row = 1; row <= dataSet.RecordCount(); ++row) {
        dataSet.SetRecNo(row);
        if (dataSet.CurrentRowState() == RowState::Inserted)
            earlierInserts.insert(AsInteger(dataSet.Value(MeasureResultTablePk)));
    }
    try {
        for (std::size_t index = 0; index < measures.size(); ++index) {
            // The keys of the rows still to come are drawn together.
            dataSet.DrawKeysAhead(static_cast<int>(measures.size() - index));
            // For three measurements of which one is already stored, two rows are appended and
            // added ends at 2.
            if (module.InsertMeasure(measures[index]) == -1) ++added;
        }
        dataSet.DrawKeysAhead(1);
        module.SortMeasures();
        dataSet.Last();
    } catch (...) {
        if (dataSet.IsEditing()) dataSet.Cancel();
        // Walking down from the last row, a deletion does not shift the numbers of rows still to
        // visit.
        for (int row = dataSet.RecordCount(); row >= 1; --row) {
            dataSet.SetRecNo(row);
            if (dataSet.CurrentRowState() == RowState::Inserted &&
                !earlierInserts.contains(AsInteger(dataSet.Value(MeasureResultTablePk))))
                dataSet.Delete();
        }
        throw;
    }
    // This ends the update only on success, before the result is shown.
    bulk.End();
    if (module.OnShowResult) module.OnShowResult(dataSet, true);
    return added;
}

}  // namespace zemvalkorta
