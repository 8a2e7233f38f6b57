/*
 * Provides the digest texts printed in report footers and fills in the protocol cover options,
 * with a step that draws the next number from the register when the cover is built. ProtocolIssuer
 * issues a protocol in one committed write: it registers it, puts the number and date on the
 * pages, writes the output and records the PDF's SHA-256. A failed write rolls the register back
 * through NotWritten, and the page texts are put back. After an issue, later outputs from the same
 * issuer only write again and record a PDF digest that is still missing.
 */
#include "report/ProtocolIssue.h"

#include <QDate>
#include <QFile>

#include "core/RecordDigest.h"
#include "report/ProtocolCover.h"
#include "storage/StoredRecordDigests.h"

namespace zemvalkorta {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Thrown through the register's transaction to roll it back when the output
// was not written.
struct NotWritten {};

// Reads the file in 64 KiB chunks. Throws std::runtime_error when it cannot be opened, or when a
// read returns nothing and the file reports an error.
Sha256 FileDigest(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + fileName.toStdString());
    Sha256Builder digest;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot read " + fileName.toStdString());
        digest.Add(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                                                 static_cast<std::size_t>(chunk.size())));
    }
    return digest.Finish();
}

}  // namespace

std::map<std::int64_t, QString> RecordDigestTexts(TMainDataModule& module, std::optional<std::int64_t> onlyKey) {
    std::map<std::int64_t, QString> texts;
    // Unsaved changes are on the pages but not in the file: no digest names them.
    if (!module.IsProjectOpen() || module.IsModified()) return texts;
    // A key limits the read to that one record; no key reads them all.
    for (const auto& [key, digests] : ReadStoredRecordDigests(module.Session(), onlyKey))
        texts.emplace(key, FromUtf8(ShortDigestText(digests.Record)));
    return texts;
}

QString ChainDigestText(TMainDataModule& module) {
    // Empty when the history is not kept or the chain has no head.
    if (!module.IsProjectOpen() || module.IsModified() || !module.History().IsKept()) return {};
    const std::optional<Sha256> head = module.History().ChainHead();
    return head ? FromUtf8(ShortDigestText(*head)) : QString();
}

void SetProtocolOptions(ReportOptions& options, TMainDataModule& module, const LaboratorySettings& laboratory,
                        const QString& customer, const QString& object, const QString& operatorName) {
    // Without a laboratory name, options.Cover is left as it was.
    if (laboratory.Name.empty()) return;
    ProtocolCover cover;
    cover.LabName = FromUtf8(laboratory.Name);
    cover.Address = FromUtf8(laboratory.Address);
    cover.CertificateNumber = FromUtf8(laboratory.CertificateNumber);
    cover.CertificateDate = FromUtf8(laboratory.CertificateDate);
    cover.HeadName = FromUtf8(laboratory.HeadName);
    cover.Customer = customer;
    cover.Object = object;
    cover.OperatorName = operatorName;
    const QDate today = QDate::currentDate();
    cover.Date = today.toString(QStringLiteral("dd.MM.yyyy"));
    options.Cover = cover;
    const std::string pattern = laboratory.NumberPattern;
    // The module is captured by reference, so it must outlive the report job. The year is fixed
    // when the options are set. ReportJob::PrepareCover calls this with the covered keys. The
    // number it draws fills the preview's cover; Issue puts the registered number over it.
    options.CompleteCover = [&module, pattern, year = today.year()](ProtocolCover& completed,
                                                                    const std::vector<std::int64_t>& keys) {
        ProtocolRegister reg(module.Session());
        completed.Number = FromUtf8(reg.NextNumber(pattern, year));
        completed.Replaces = FromUtf8(ReplacementText(reg.Replaced(keys)));
    };
}

ProtocolIssuer::ProtocolIssuer(TMainDataModule& module, std::vector<ReportPage>& pages, ProtocolRequest request)
    : module_(module), pages_(pages), request_(std::move(request)) {}

bool ProtocolIssuer::Issue(const ReportOutput& output) {
    // The register records measurements as the file stores them, so a project with unsaved changes
    // is refused.
    if (module_.IsModified())
        throw ProtocolRefusal(
            "Проект содержит несохранённые изменения. Сохраните проект, чтобы выдать протокол: "
            "реестр записывает измерения такими, какими их хранит файл.");
    // Already issued: no new number. The output is only written again, and a PDF's digest is
    // recorded if none was recorded before.
    if (issued_) {
        if (!output.Write()) return false;
        if (output.PdfFile && !issued_->PdfDigest) {
            const Sha256 pdf = FileDigest(*output.PdfFile);
            module_.WriteCommitted(
                [&](FirebirdSession& session) { ProtocolRegister(session).RecordPdf(issued_->Pk, pdf); });
            issued_->PdfDigest = pdf;
        }
        return true;
    }
    // What the cover showed before, for an issue that does not happen.
    QStringList shown;
    // Every text field's lines, in page and field order, so restore can walk the same order by
    // index.
    for (const ReportPage& page : pages_)
        for (const ReportTextField& field : page.Layout().Texts) shown << field.Lines.join(QLatin1Char('\n'));
    const auto restore = [&] {
        int index = 0;
        for (ReportPage& page : pages_)
            for (const ReportTextField& field : page.Layout().Texts) {
                const QString before = shown[index++];
                // Only named fields can be set, and only those whose text changed are put back.
                if (!field.Name.isEmpty() && field.Lines.join(QLatin1Char('\n')) != before)
                    page.SetText(field.Name, before);
            }
    };

    ProtocolRegister(module_.Session()).Prepare();
    bool written = false;
    std::optional<IssuedProtocol> issued;
    try {
        // Everything inside commits together; a throw rolls the register entry back.
        module_.WriteCommitted([&](FirebirdSession& session) {
            ProtocolRegister reg(session);
            const TimeStamp now = NowUtcTimeStamp();
            IssuedProtocol protocol = reg.Issue(request_, now, LocalYear(DateTimeFromTimeStamp(now)));
            // The pages are numbered before the write, so the output carries the issued number and
            // date.
            SetProtocolNumber(pages_, FromUtf8(protocol.Number), FromUtf8(LocalDateText(protocol.IssueTimeUtc)));
            written = output.Write();
            if (!written) throw NotWritten{};
            if (output.PdfFile) {
                protocol.PdfDigest = FileDigest(*output.PdfFile);
                reg.RecordPdf(protocol.Pk, *protocol.PdfDigest);
            }
            issued = std::move(protocol);
        });
    } catch (const NotWritten&) {
        restore();
        return false;
    } catch (...) {
        // The output was written but a later step or the commit failed, so the written file is
        // discarded where the output offers a way to do it.
        if (written && output.Discard) output.Discard();
        restore();
        throw;
    }
    // issued_ is set only after the commit succeeded.
    issued_ = std::move(issued);
    return true;
}

}  // namespace zemvalkorta
