// The register of issued protocols as the project file keeps it: what an issue
// records and reads back after the file was closed, numbering within the year,
// all or nothing when an issue fails, the mark of a protocol whose
// measurement changed after issue and the replacement text of the next one.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "ProjectFixture.h"
#include "core/StoredDateTime.h"
#include "storage/IniFile.h"
#include "storage/LaboratorySettings.h"
#include "storage/ProtocolRegister.h"
#include "storage/StoredRecordDigests.h"

namespace zemvalkorta::testing {
namespace {

using ::testing::HasSubstr;

// Each test starts with an open project holding two saved measurements. pks_ holds their keys in
// the dataset's order, which the tests below rely on: pks_[1] is measurement number 2.
class ProtocolRegisterTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        CreateAndOpen();
        TArrayOfMeasureResult measures{SampleMeasure(1, SampleDate(60)), SampleMeasure(2, SampleDate(120))};
        // StoreDownloadedMeasures returns how many measurements it stored, so both samples must be
        // accepted.
        ASSERT_EQ(StoreDownloadedMeasures(module_, measures), 2);
        module_.SaveChanges();
        for (module_.ResultDataSet().First(); !module_.ResultDataSet().Eof(); module_.ResultDataSet().Next())
            pks_.push_back(AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk)));
    }

    // Issues through a fresh register inside WriteCommitted, so the issue is committed as a whole
    // or, when it throws, leaves nothing. The issue time is fixed at noon on 5 March of the given
    // year, so numbering is tested per year. An empty pattern gives the plain "n/yyyy" form seen
    // below.
    IssuedProtocol Issue(std::vector<std::int64_t> pks, int year, const std::string& pattern = {}) {
        ProtocolRegister reg(module_.Session());
        reg.Prepare();
        IssuedProtocol issued;
        // Fields in order: login and operator name, customer, object, measure keys in report
        // order, and the number pattern.
        ProtocolRequest request{{"lab1", "Иванова А. С."}, "ООО «Заказчик»", "Плита П-1", std::move(pks), pattern};
        module_.WriteCommitted([&](FirebirdSession&) {
            issued = reg.Issue(
                request, TimeStampFromDateTime(StoredDateTime(std::chrono::year(year) / 3 / 5, std::chrono::hours(12))),
                year);
        });
        return issued;
    }

    std::vector<std::int64_t> pks_;
};

TEST_F(ProtocolRegisterTest, IssuedProtocolsSurviveReopeningAndCountWithinTheirYear) {
    ProtocolRegister before(module_.Session());
    EXPECT_FALSE(before.Exists());
    EXPECT_TRUE(before.Protocols().empty());
    // Before any issue the register reports that it does not exist, yet it still offers the first
    // number of the year.
    EXPECT_EQ(before.NextNumber("", 2026), "1/2026");

    const IssuedProtocol first = Issue({pks_[1], pks_[0]}, 2026);
    EXPECT_EQ(first.Number, "1/2026");
    // The counter is kept per year, not per pattern: the second 2026 issue is 2 even in the
    // "ИЛ-{n}/{yy}" form, and 2027 starts again at 1.
    EXPECT_EQ(Issue({pks_[0]}, 2026, "ИЛ-{n}/{yy}").Number, "ИЛ-2/26");
    EXPECT_EQ(Issue({pks_[0]}, 2027).Number, "1/2027");
    // The digest of the three bytes "pdf" stands as the recorded file; only the first protocol
    // gets one, which protocols[1] checks below.
    const Sha256 pdf = Sha256Of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("pdf"), 3));
    module_.WriteCommitted([&](FirebirdSession& session) { ProtocolRegister(session).RecordPdf(first.Pk, pdf); });

    Reopen();
    ProtocolRegister reg(module_.Session());
    // After reopening, two 2026 issues are on file, so the next is 3/2026.
    EXPECT_EQ(reg.NextNumber("", 2026), "3/2026");
    const std::vector<IssuedProtocol> protocols = reg.Protocols();
    ASSERT_EQ(protocols.size(), 3u);
    const IssuedProtocol& read = protocols[0];
    EXPECT_EQ(read.Number, "1/2026");
    EXPECT_EQ(read.Login, "lab1");
    EXPECT_EQ(read.OperatorName, "Иванова А. С.");
    EXPECT_EQ(read.Customer, "ООО «Заказчик»");
    EXPECT_EQ(read.Object, "Плита П-1");
    ASSERT_TRUE(read.PdfDigest.has_value());
    EXPECT_EQ(*read.PdfDigest, pdf);
    EXPECT_FALSE(protocols[1].PdfDigest.has_value());
    EXPECT_EQ(DateTimeText(read.IssueTimeUtc), "2026-03-05T12:00:00");
    ASSERT_EQ(read.Measures.size(), 2u);
    // Measures keep the order of the request ({pks_[1], pks_[0]}), not key order.
    EXPECT_EQ(read.Measures[0].MeasurePk, pks_[1]);  // in report order
    EXPECT_EQ(read.Measures[0].MeasureNumber, 2);
    EXPECT_EQ(DateTimeText(read.Measures[0].MeasureDate), DateTimeText(SampleDate(120)));
    // The digest kept at issue equals the record's current digest, which is why ChangedAfterIssue
    // is false here.
    EXPECT_EQ(read.Measures[0].RecordDigest, ReadStoredRecordDigests(module_.Session(), pks_[1]).at(pks_[1]).Record);
    EXPECT_FALSE(read.ChangedAfterIssue());

    // A program without the register opens the file as before.
    module_.CloseProject();
    // A module with its history turned off opens the same file and still counts the two
    // measurements.
    TMainDataModule older;
    older.History().SetEnabled(false);
    ASSERT_TRUE(older.OpenProject(project_.string())) << older.LastError();
    EXPECT_EQ(older.GetRecordCount(), 2);
}

TEST_F(ProtocolRegisterTest, AFailedIssueLeavesNothingAndTakesNoNumber) {
    Issue({pks_[0]}, 2026);
    ProtocolRegister reg(module_.Session());
    // A key with no measurement (999999) makes the issue throw DatabaseError.
    EXPECT_THROW(Issue({pks_[0], 999999}, 2026), DatabaseError);
    // Here the issue itself succeeds but the surrounding write throws afterwards, so the issued
    // row must be rolled back with it.
    EXPECT_THROW(module_.WriteCommitted([&](FirebirdSession&) {
        reg.Issue(ProtocolRequest{{"lab1", ""}, "", "", {pks_[1]}, ""}, NowUtcTimeStamp(), 2026);
        throw std::runtime_error("printer refused");
    }),
                 std::runtime_error);
    Reopen();
    ProtocolRegister reopened(module_.Session());
    ASSERT_EQ(reopened.Protocols().size(), 1u);
    EXPECT_EQ(reopened.Protocols()[0].Measures.size(), 1u);
    // Neither failed attempt used up a number: one protocol with one measure remains, and 2/2026
    // is next.
    EXPECT_EQ(reopened.NextNumber("", 2026), "2/2026");
}

TEST_F(ProtocolRegisterTest, AnAmendmentAfterIssueMarksTheProtocolAndTheNextOneReplacesIt) {
    const IssuedProtocol first = Issue({pks_[0], pks_[1]}, 2026);
    ProtocolRegister reg(module_.Session());
    // With every measurement as issued, nothing needs replacing.
    EXPECT_TRUE(reg.Replaced({pks_[0]}).empty());

    // Moves the dataset cursor to measurement 2 so the comment is set on that row.
    ASSERT_TRUE(module_.ResultDataSet().Locate(MeasureResultTablePk, pks_[1]));
    module_.SetMeasureComment("Образец 2 перемерен");
    module_.PostChanges();
    // Unsaved, the file still holds what was issued.
    EXPECT_FALSE(reg.Protocols().at(0).ChangedAfterIssue());
    module_.SaveChanges();

    const std::vector<IssuedProtocol> marked = reg.Protocols();
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_TRUE(marked[0].ChangedAfterIssue());
    // Only the amended measurement is marked. Measures[0] is pks_[0] because this issue listed it
    // first.
    EXPECT_TRUE(marked[0].Measures[0].Unchanged);
    EXPECT_FALSE(marked[0].Measures[1].Unchanged);
    // Replacement is asked per measurement: the untouched pks_[0] needs none, while pks_[1] names
    // protocol 1/2026.
    EXPECT_TRUE(reg.Replaced({pks_[0]}).empty());
    const std::vector<IssuedProtocol> replaced = reg.Replaced({pks_[1]});
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(ReplacementText(replaced), "Взамен протокола № 1/2026 от " + LocalDateText(first.IssueTimeUtc));

    // Once replaced, the measurement's latest protocol speaks for it.
    Issue({pks_[1]}, 2026);
    // The new protocol covers pks_[1] with its current digest, so nothing is left to replace. The
    // old protocol keeps its mark.
    EXPECT_TRUE(reg.Replaced({pks_[1]}).empty());
    EXPECT_TRUE(reg.Protocols().at(0).ChangedAfterIssue());
    EXPECT_FALSE(reg.Protocols().at(1).ChangedAfterIssue());
}

TEST(LaboratorySettingsTest, KeptBesideOtherSectionsAndRefusedWhenTheFileCannotBeWritten) {
    const std::filesystem::path folder = MakeTemporaryFolder();
    const std::filesystem::path file = folder / "zemvalkorta.ini";
    {
        std::ofstream out(file, std::ios::binary);
        // CRLF lines and existing sections, so saving must keep both.
        out << "[Main]\r\nPenColor=255\r\n[Operator]\r\nName=x\r\n";
    }
    LaboratorySettings lab{"ИЛ «Бетон»", "г. Город,\nул. Улица, 1", "RA.RU.21АБ12", "01.02.2020", "Петров П. П.",
                           "{n}/{yyyy}"};
    EXPECT_FALSE(LaboratoryRefusal(lab).has_value());
    SaveLaboratory(file, lab);
    const LaboratorySettings read = LoadLaboratory(file);
    EXPECT_EQ(read.Name, lab.Name);
    // The line break in the address comes back as a space.
    EXPECT_EQ(read.Address, "г. Город, ул. Улица, 1");
    EXPECT_EQ(read.CertificateDate, "01.02.2020");
    EXPECT_EQ(read.HeadName, lab.HeadName);
    EXPECT_EQ(read.NumberPattern, "{n}/{yyyy}");
    EXPECT_THAT(ReadFileBytes(file),
                HasSubstr("[Main]\r\nPenColor=255\r\n[Operator]\r\nName=x\r\n\r\n[Laboratory]\r\n"));

    // The refusal text quotes the offending character.
    EXPECT_THAT(*LaboratoryRefusal({"Лаб ☃", "", "", "", "", ""}), HasSubstr("☃"));
    // 31 February is not a date, so the certificate date is refused.
    EXPECT_TRUE(LaboratoryRefusal({"Лаб", "", "", "31.02.2020", "", ""}).has_value());
    // A number pattern without {n} is refused.
    EXPECT_TRUE(LaboratoryRefusal({"Лаб", "", "", "", "", "{yyyy}"}).has_value());

    // A disk that takes no more (a file size limit, which binds root too): an
    // error naming the file, and the old file as it was.
    const std::string before = ReadFileBytes(file);
    lab.Name = "Другая";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 16 bytes is far less than the file already holds, so the rewrite cannot fit.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> error;
    try {
        SaveLaboratory(file, lab);
    } catch (const SettingsError& refused) {
        error = refused.what();
    }
    // The limit and the handler are restored before any ASSERT can return from the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(error.has_value()) << "saved beyond the size limit";
    EXPECT_THAT(*error, HasSubstr(file.string()));
    // The failed save left the previous file byte for byte.
    EXPECT_EQ(ReadFileBytes(file), before);
}

}  // namespace
}  // namespace zemvalkorta::testing
