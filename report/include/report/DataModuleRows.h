/*
 * Adapts TMainDataModule to the report's row cursor by forwarding each call to the module or to
 * its result data set.
 */
#pragma once

// The project's measurement rows, as the data module's result set offers them,
// seen through the report's cursor.

#include "report/ReportRows.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta {

class DataModuleRows : public ReportRows {
public:
    explicit DataModuleRows(TMainDataModule& module) : module_(module) {}

    // A read counts as successful only when the module returns 0.
    bool ReadMeasure(TMeasureResult& measure) override { return module_.ReadMeasure(measure) == 0; }
    bool Eof() const override { return module_.ResultDataSet().Eof(); }
    void First() override { module_.ResultDataSet().First(); }
    void Next() override { module_.ResultDataSet().Next(); }
    int GetRecordCount() const override { return module_.GetRecordCount(); }
    std::optional<std::int64_t> CurrentKey() const override {
        const FieldValue key = module_.ResultDataSet().Value(MeasureResultTablePk);
        // A row whose key field is null has no key.
        if (IsNull(key)) return std::nullopt;
        return AsInteger(key);
    }
    void BeginBulkUpdate() override { module_.BeginBulkUpdate(); }
    void EndBulkUpdate() override { module_.EndBulkUpdate(); }
    void SaveRecNo() override { module_.SaveRecNo(); }
    void RestoreRecNo() override { module_.RestoreRecNo(); }

private:
    // Held by reference: the module must outlive these rows.
    TMainDataModule& module_;
};

}  // namespace zemvalkorta
