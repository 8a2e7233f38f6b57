/*
 * Wraps one attachment of the embedded Firebird engine through its object interface: creating or
 * attaching a database, one transaction at a time, prepared statements kept by their text, columns
 * and parameters converted to and from FieldValue, and blobs moved in segments. Every engine call
 * runs inside Impl::Guard, which turns the engine's exception into DatabaseError, with a kind
 * chosen from its status codes. The transaction starts with the first statement that needs it and
 * lasts until Commit, Rollback, Detach or Abandon, while generator values are drawn in a short
 * transaction of their own. The process-wide master interface is fetched once, after the lock
 * folder is set and with the engine's shutdown registered for exit. Calls that name a file run
 * under a UTF-8 locale.
 */
#include "storage/FirebirdSession.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace zemvalkorta {

namespace {

using Firebird::FbException;
using Firebird::IStatus;

// Days between the Firebird date origin (1858-11-17) and 1899-12-30.
constexpr std::int64_t FirebirdDateOffset = 15018;
// The client library truncates segment lengths to 16 bits.
constexpr std::size_t BlobPiece = 65535;
// version3, write, read_committed, rec_version, nowait
constexpr unsigned char TransactionParameters[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                   isc_tpb_rec_version, isc_tpb_nowait};
// Like TransactionParameters but read-only. With nowait, a conflicting lock fails at once instead
// of waiting, and Classify then reports it as LockConflict.
constexpr unsigned char ReadOnlyParameters[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_nowait};

// The engine's lock files default to /tmp/firebird, which belongs to whoever
// used it first; a folder of our own avoids refusals between users.
void PointLockFolderAtUser() {
    // A lock folder that the user has set is kept.
    if (std::getenv("FIREBIRD_LOCK") != nullptr) return;
    std::string folder = "/tmp/firebird-" + std::to_string(getuid());
    // The result is not checked: a folder left by an earlier run is expected. Mode 0700 keeps
    // other users out of it.
    mkdir(folder.c_str(), 0700);
    // Runs once, under Master()'s static guard and before the engine starts
    // its threads; nothing of ours reads the environment concurrently.
    setenv("FIREBIRD_LOCK", folder.c_str(), 0);  // NOLINT(concurrency-mt-unsafe)
}

// The embedded engine runs threads of its own; stopping it before the process
// winds down flushes it and keeps those threads from running on while the C++
// runtime and the sanitizers tear the process apart.
void ShutdownEngineAtExit() {
    // The dispatcher shuts down every attachment of the process, waiting at most 5000
    // milliseconds.
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::CheckStatusWrapper status(master->getStatus());
    Firebird::IProvider* provider = master->getDispatcher();
    provider->shutdown(&status, 5000, fb_shutrsn_app_stopped);  // nothing to report at exit
    provider->release();
    status.dispose();
}

// The lambda runs once, on first use, so the lock folder is set before the engine is first
// reached, and the shutdown is registered exactly once.
Firebird::IMaster* Master() {
    static Firebird::IMaster* master = [] {
        PointLockFolderAtUser();
        Firebird::IMaster* first = Firebird::fb_get_master_interface();
        std::atexit(ShutdownEngineAtExit);
        return first;
    }();
    return master;
}

// The engine and its client turn a database file name into "the system's
// character set", and they learn which one that is once, from the locale in
// force when they first convert a name. In the C locale (LANG=C, or any
// program that never calls setlocale, as the probe and the command line)
// that is ASCII, and every name with a letter beyond it ("~/Документы")
// would be refused for good. File names here are UTF-8, whatever the locale
// says about the terminal: every call that names a file runs with a UTF-8
// locale on this thread only, so the conversions are UTF-8 to UTF-8.
class Utf8FileNames {
public:
    Utf8FileNames() {
        // Made once and never freed. If "C.UTF-8" is not available, the locale is left unchanged
        // and the destructor restores nothing.
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) previous_ = uselocale(utf8);
    }
    ~Utf8FileNames() {
        if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
    }
    Utf8FileNames(const Utf8FileNames&) = delete;
    Utf8FileNames& operator=(const Utf8FileNames&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// formatStatus may report more than fits in the buffer, so the length is capped. Line breaks
// become spaces so the message stays on one line.
std::string Describe(IStatus* status) {
    char buffer[2048];
    unsigned length = Master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    std::string text(buffer, std::min<std::size_t>(length, sizeof buffer));
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The status vector lists every code of the failure, the outermost first;
// the kind goes by the most telling code anywhere in it.
DatabaseErrorKind Classify(const IStatus* status) {
    // The kinds take precedence in a fixed order: lock, then disk full, then refused file. For
    // example, a status with both isc_io_open_err and isc_already_opened counts as LockConflict,
    // and isc_io_write_err together with a Unix ENOSPC counts as DiskFull.
    bool lock = false, full = false, refused = false;
    const intptr_t* item = status->getErrors();
    while (item != nullptr && *item != isc_arg_end) {
        const intptr_t tag = item[0];
        const intptr_t value = item[1];
        if (tag == isc_arg_gds) {
            switch (value) {
                case isc_lock_conflict:
                case isc_deadlock:
                case isc_update_conflict:
                case isc_already_opened:  // another program's engine holds the file
                    lock = true;
                    break;
                case isc_io_write_err:
                    full = true;
                    break;
                case isc_bad_db_format:
                case isc_wrong_ods:
                case isc_badodsver:
                case isc_db_corrupt:
                case isc_bad_checksum:
                case isc_io_open_err:
                    refused = true;
                    break;
                default:
                    break;
            }
        } else if (tag == isc_arg_unix && (value == ENOSPC || value == EDQUOT)) {
            full = true;
        }
        // A cstring argument takes three slots (tag, length, pointer); every other argument takes
        // two.
        item += tag == isc_arg_cstring ? 3 : 2;
    }
    if (lock) return DatabaseErrorKind::LockConflict;
    if (full) return DatabaseErrorKind::DiskFull;
    if (refused) return DatabaseErrorKind::FileRefused;
    return DatabaseErrorKind::EngineFailure;
}

ISC_QUAD ToQuad(BlobId id) {
    ISC_QUAD quad;
    quad.gds_quad_high = static_cast<ISC_LONG>(id.High);
    quad.gds_quad_low = id.Low;
    return quad;
}

BlobId FromQuad(const ISC_QUAD& quad) {
    return BlobId{static_cast<std::uint32_t>(quad.gds_quad_high), static_cast<std::uint32_t>(quad.gds_quad_low)};
}

template <typename T>
void Put(std::vector<unsigned char>& buffer, unsigned offset, T value) {
    std::memcpy(buffer.data() + offset, &value, sizeof value);
}

template <typename T>
T Get(const std::vector<unsigned char>& buffer, unsigned offset) {
    T value;
    std::memcpy(&value, buffer.data() + offset, sizeof value);
    return value;
}

}  // namespace

// One throwing status wrapper serves every call of the session. statements maps SQL text to its
// prepared handle for as long as the attachment lasts.
struct FirebirdSession::Impl {
    Firebird::IMaster* master = Master();
    Firebird::ThrowStatusWrapper status{master->getStatus()};
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
    std::map<std::string, Firebird::IStatement*> statements;

    ~Impl() { status.dispose(); }

    // Returns what the action returns; only the engine's own exception is translated, and any
    // other exception passes through unchanged.
    template <typename Action>
    auto Guard(Action&& action) {
        try {
            return action();
        } catch (const FbException& error) {
            throw DatabaseError(Describe(error.getStatus()), Classify(error.getStatus()));
        }
    }

    void RequireAttachment() const {
        if (attachment == nullptr) throw DatabaseError("Нет соединения с базой данных");
    }

    // Started lazily as read-write, read committed and nowait; it stays open until it is committed
    // or rolled back.
    void EnsureTransaction() {
        RequireAttachment();
        if (transaction == nullptr)
            transaction = attachment->startTransaction(&status, sizeof TransactionParameters, TransactionParameters);
    }

    // The cache is keyed by the exact text, so two texts that differ only in spaces are prepared
    // twice. Dialect 3 is used, and metadata is fetched together with the prepare.
    Firebird::IStatement* Prepare(const std::string& sql, Firebird::ITransaction* within) {
        auto found = statements.find(sql);
        if (found != statements.end()) return found->second;
        auto* statement =
            attachment->prepare(&status, within, 0, sql.c_str(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        statements.emplace(sql, statement);
        return statement;
    }

    // Must run before detaching or abandoning, since the handles belong to the attachment.
    void ReleaseStatements() noexcept {
        for (auto& [text, statement] : statements) statement->release();
        statements.clear();
    }

    void FillParameters(Firebird::IMessageMetadata* metadata, std::vector<unsigned char>& buffer,
                        const std::vector<FieldValue>& parameters);
    std::vector<FieldValue> ExtractRow(Firebird::IMessageMetadata* metadata, const std::vector<unsigned char>& buffer);
    BlobId WriteBlob(std::span<const std::uint8_t> bytes);
};

void FirebirdSession::Impl::FillParameters(Firebird::IMessageMetadata* metadata, std::vector<unsigned char>& buffer,
                                           const std::vector<FieldValue>& parameters) {
    // The number of values must match the statement's placeholders exactly; any mismatch is
    // refused before anything is written.
    unsigned count = metadata->getCount(&status);
    if (count != parameters.size())
        throw DatabaseError("Statement expects " + std::to_string(count) + " parameters, got " +
                            std::to_string(parameters.size()));
    for (unsigned i = 0; i < count; ++i) {
        const FieldValue& value = parameters[i];
        // The low bit of a Firebird type marks a nullable column; clearing it leaves the base
        // type.
        unsigned type = metadata->getType(&status, i) & ~1u;
        unsigned offset = metadata->getOffset(&status, i);
        unsigned length = metadata->getLength(&status, i);
        bool null = IsNull(value);
        // The null indicator is -1 for null and 0 otherwise; for a null, the data slot is left
        // untouched.
        Put<short>(buffer, metadata->getNullOffset(&status, i), null ? -1 : 0);
        if (null) continue;
        switch (type) {
            case SQL_SHORT:
                Put(buffer, offset, static_cast<std::int16_t>(AsInteger(value)));
                break;
            case SQL_LONG:
                Put(buffer, offset, static_cast<std::int32_t>(AsInteger(value)));
                break;
            case SQL_INT64:
                Put(buffer, offset, AsInteger(value));
                break;
            case SQL_DOUBLE:
                Put(buffer, offset, std::get<double>(value));
                break;
            case SQL_TIMESTAMP: {
                std::int64_t ticks = AsTimeStamp(value).Ticks;
                // A damaged stored date must not wrap into some other date:
                // the engine keeps 0001-01-01 .. 9999-12-31 only.
                constexpr std::int64_t FirstDay = -678575, LastDay = 2973483;  // in the engine's day count
                if (ticks < (FirstDay - FirebirdDateOffset) * TicksPerDay ||
                    ticks >= (LastDay + 1 - FirebirdDateOffset) * TicksPerDay)
                    throw DatabaseError("Date and time out of range 0001-01-01 .. 9999-12-31");
                // Divides rounding down, so times before 1899-12-30 have a non-negative time of
                // day. For example, ticks -1 gives days -1, time TicksPerDay - 1 and engine date
                // 15017.
                std::int64_t days = ticks >= 0 ? ticks / TicksPerDay : -((-ticks + TicksPerDay - 1) / TicksPerDay);
                ISC_TIMESTAMP stamp;
                stamp.timestamp_date = static_cast<ISC_DATE>(days + FirebirdDateOffset);
                stamp.timestamp_time = static_cast<ISC_TIME>(ticks - days * TicksPerDay);
                Put(buffer, offset, stamp);
                break;
            }
            // A fixed-length text is padded with spaces up to the column's length.
            case SQL_TEXT: {
                std::string text = AsText(value);
                if (text.size() > length) throw DatabaseError("Text too long for its field");
                std::memset(buffer.data() + offset, ' ', length);
                std::memcpy(buffer.data() + offset, text.data(), text.size());
                break;
            }
            // Writes a 2-byte length and then the bytes; length is the column's maximum.
            case SQL_VARYING: {
                std::string text = AsText(value);
                if (text.size() > length) throw DatabaseError("Text too long for its field");
                Put(buffer, offset, static_cast<std::uint16_t>(text.size()));
                std::memcpy(buffer.data() + offset + 2, text.data(), text.size());
                break;
            }
            // In-memory bytes and plain text are written as a new blob in the current transaction.
            // A stored blob is passed on by its id, without copying.
            case SQL_BLOB: {
                BlobId id;
                if (const auto* blob = std::get_if<BlobField>(&value)) {
                    id = blob->Data ? WriteBlob(*blob->Data) : *blob->Stored;
                } else {
                    std::string text = AsText(value);
                    id = WriteBlob(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
                }
                Put(buffer, offset, ToQuad(id));
                break;
            }
            default:
                throw DatabaseError("Unsupported parameter type " + std::to_string(type));
        }
    }
}

// A null column stays default-constructed. Fixed-length text keeps its padding spaces, and a blob
// yields only its id; the bytes are read later through ReadBlob.
std::vector<FieldValue> FirebirdSession::Impl::ExtractRow(Firebird::IMessageMetadata* metadata,
                                                          const std::vector<unsigned char>& buffer) {
    unsigned count = metadata->getCount(&status);
    std::vector<FieldValue> row(count);
    for (unsigned i = 0; i < count; ++i) {
        if (Get<short>(buffer, metadata->getNullOffset(&status, i)) != 0) continue;
        unsigned type = metadata->getType(&status, i) & ~1u;
        unsigned offset = metadata->getOffset(&status, i);
        unsigned length = metadata->getLength(&status, i);
        switch (type) {
            case SQL_SHORT:
                row[i] = std::int64_t{Get<std::int16_t>(buffer, offset)};
                break;
            case SQL_LONG:
                row[i] = std::int64_t{Get<std::int32_t>(buffer, offset)};
                break;
            case SQL_INT64:
                row[i] = Get<std::int64_t>(buffer, offset);
                break;
            case SQL_FLOAT:
                row[i] = double{Get<float>(buffer, offset)};
                break;
            case SQL_DOUBLE:
                row[i] = Get<double>(buffer, offset);
                break;
            case SQL_TIMESTAMP: {
                auto stamp = Get<ISC_TIMESTAMP>(buffer, offset);
                row[i] = TimeStamp{(std::int64_t{stamp.timestamp_date} - FirebirdDateOffset) * TicksPerDay +
                                   std::int64_t{stamp.timestamp_time}};
                break;
            }
            case SQL_TEXT:
                row[i] = std::string(reinterpret_cast<const char*>(buffer.data() + offset), length);
                break;
            case SQL_VARYING: {
                auto size = Get<std::uint16_t>(buffer, offset);
                row[i] = std::string(reinterpret_cast<const char*>(buffer.data() + offset + 2), size);
                break;
            }
            case SQL_BLOB:
                row[i] = BlobField{FromQuad(Get<ISC_QUAD>(buffer, offset)), nullptr};
                break;
            default:
                break;  // types the program never stores read as null
        }
    }
    return row;
}

// Writes in pieces of at most BlobPiece bytes: 150000 bytes go as 65535, 65535 and 18930. An empty
// span makes an empty blob. On failure the handle is released before the error goes on.
BlobId FirebirdSession::Impl::WriteBlob(std::span<const std::uint8_t> bytes) {
    ISC_QUAD quad{};
    auto* blob = attachment->createBlob(&status, transaction, &quad, 0, nullptr);
    try {
        for (std::size_t done = 0; done < bytes.size(); done += BlobPiece) {
            auto piece = static_cast<unsigned>(std::min(BlobPiece, bytes.size() - done));
            blob->putSegment(&status, piece, bytes.data() + done);
        }
        blob->close(&status);
    } catch (...) {
        blob->release();
        throw;
    }
    return FromQuad(quad);
}

FirebirdSession::FirebirdSession() : impl_(std::make_unique<Impl>()) {}

// A destructor must not throw, so a failed detach falls back to Abandon, which reports nothing.
FirebirdSession::~FirebirdSession() {
    try {
        if (IsAttached()) Detach();
    } catch (const std::exception&) {
        Abandon();
    }
}

// The statement is a complete CREATE DATABASE text; on success the session stays attached to the
// new file.
void FirebirdSession::CreateDatabase(const std::string& statement, int dialect) {
    if (IsAttached()) throw DatabaseError("Already connected");
    impl_->Guard([&] {
        const Utf8FileNames utf8;
        FB_BOOLEAN isCreate = 0;
        impl_->attachment = impl_->master->getUtilInterface()->executeCreateDatabase(
            &impl_->status, static_cast<unsigned>(statement.size()), statement.c_str(), static_cast<unsigned>(dialect),
            &isCreate);
    });
    if (impl_->attachment == nullptr) throw DatabaseError("The statement did not create a database");
}

// The builder and the provider are released on every path. The attachment is set only when
// attachDatabase succeeds.
void FirebirdSession::Attach(const ConnectionParameters& parameters) {
    if (IsAttached()) throw DatabaseError("Already connected");
    impl_->Guard([&] {
        auto* util = impl_->master->getUtilInterface();
        auto* builder = util->getXpbBuilder(&impl_->status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        try {
            builder->insertString(&impl_->status, isc_dpb_user_name, parameters.User.c_str());
            builder->insertString(&impl_->status, isc_dpb_password, parameters.Password.c_str());
            builder->insertString(&impl_->status, isc_dpb_lc_ctype, parameters.CharacterSet.c_str());
            builder->insertInt(&impl_->status, isc_dpb_sql_dialect, parameters.Dialect);
            // The path goes to the engine as it is, not through the locale's character set.
            builder->insertTag(&impl_->status, isc_dpb_utf8_filename);
            if (parameters.WithoutGarbageCollection) builder->insertTag(&impl_->status, isc_dpb_no_garbage_collect);
            auto* provider = impl_->master->getDispatcher();
            try {
                const Utf8FileNames utf8;
                impl_->attachment = provider->attachDatabase(&impl_->status, parameters.Path.c_str(),
                                                             builder->getBufferLength(&impl_->status),
                                                             builder->getBuffer(&impl_->status));
            } catch (...) {
                provider->release();
                throw;
            }
            provider->release();
        } catch (...) {
            builder->dispose();
            throw;
        }
        builder->dispose();
    });
}

// An open transaction is committed before the detach. If anything fails, Abandon rolls back and
// lets go of the handles, so the session always ends detached and the error is still thrown.
void FirebirdSession::Detach() {
    if (!IsAttached()) return;
    try {
        impl_->Guard([&] {
            if (impl_->transaction != nullptr) {
                impl_->transaction->commit(&impl_->status);
                impl_->transaction = nullptr;
            }
            impl_->ReleaseStatements();
            impl_->attachment->detach(&impl_->status);
            impl_->attachment = nullptr;
        });
    } catch (...) {
        Abandon();
        throw;
    }
}

// Never throws. Each step that fails is released, not retried, and the result is false if any step
// failed. quiet.init() clears the first step's status so that the detach is judged on its own.
bool FirebirdSession::Abandon() noexcept {
    Firebird::CheckStatusWrapper quiet(impl_->master->getStatus());
    bool clean = true;
    impl_->ReleaseStatements();
    if (impl_->transaction != nullptr) {
        impl_->transaction->rollback(&quiet);
        if (quiet.getState() & IStatus::STATE_ERRORS) {
            impl_->transaction->release();
            clean = false;
        }
        impl_->transaction = nullptr;
    }
    if (impl_->attachment != nullptr) {
        quiet.init();
        impl_->attachment->detach(&quiet);
        if (quiet.getState() & IStatus::STATE_ERRORS) {
            impl_->attachment->release();
            clean = false;
        }
        impl_->attachment = nullptr;
    }
    quiet.dispose();
    return clean;
}

// Returns false, doing nothing, when not attached. A drop that fails falls back to Abandon, so the
// session ends detached either way.
bool FirebirdSession::DropDatabase() noexcept {
    if (impl_->attachment == nullptr) return false;
    Firebird::CheckStatusWrapper quiet(impl_->master->getStatus());
    impl_->ReleaseStatements();
    if (impl_->transaction != nullptr) {
        impl_->transaction->rollback(&quiet);
        if (quiet.getState() & IStatus::STATE_ERRORS) impl_->transaction->release();
        impl_->transaction = nullptr;
    }
    quiet.init();
    impl_->attachment->dropDatabase(&quiet);
    const bool dropped = (quiet.getState() & IStatus::STATE_ERRORS) == 0;
    quiet.dispose();
    if (dropped)
        impl_->attachment = nullptr;
    else
        Abandon();
    return dropped;
}

bool FirebirdSession::IsAttached() const { return impl_->attachment != nullptr; }

// A quick check that the attachment still answers; errors only make it return false.
bool FirebirdSession::Ping() noexcept {
    if (impl_->attachment == nullptr) return false;
    Firebird::CheckStatusWrapper quiet(impl_->master->getStatus());
    impl_->attachment->ping(&quiet);
    const bool alive = (quiet.getState() & IStatus::STATE_ERRORS) == 0;
    quiet.dispose();
    return alive;
}

// An open transaction is kept as it is, whether readOnly asks for the other kind or not.
void FirebirdSession::StartTransaction(bool readOnly) {
    impl_->Guard([&] {
        impl_->RequireAttachment();
        if (impl_->transaction != nullptr) return;
        if (readOnly)
            impl_->transaction =
                impl_->attachment->startTransaction(&impl_->status, sizeof ReadOnlyParameters, ReadOnlyParameters);
        else
            impl_->EnsureTransaction();
    });
}

bool FirebirdSession::InTransaction() const { return impl_->transaction != nullptr; }

// Commits but keeps the same transaction open for later statements.
void FirebirdSession::CommitRetaining() {
    if (impl_->transaction == nullptr) return;
    impl_->Guard([&] { impl_->transaction->commitRetaining(&impl_->status); });
}

// The handle is cleared only after a successful commit; if the commit fails, the transaction stays
// open for a rollback.
void FirebirdSession::Commit() {
    if (impl_->transaction == nullptr) return;
    impl_->Guard([&] {
        impl_->transaction->commit(&impl_->status);
        impl_->transaction = nullptr;
    });
}

// The handle is taken from the session first, so even a failed rollback leaves the session without
// a transaction. In that case the handle is released before the error goes on.
void FirebirdSession::Rollback() {
    if (impl_->transaction == nullptr) return;
    Firebird::ITransaction* transaction = std::exchange(impl_->transaction, nullptr);
    try {
        impl_->Guard([&] { transaction->rollback(&impl_->status); });
    } catch (...) {
        transaction->release();
        throw;
    }
}

// Starts the transaction if needed. The input metadata is released whether execution succeeds or
// fails.
void FirebirdSession::Execute(const std::string& sql, const std::vector<FieldValue>& parameters) {
    impl_->Guard([&] {
        impl_->EnsureTransaction();
        auto* statement = impl_->Prepare(sql, impl_->transaction);
        auto* input = statement->getInputMetadata(&impl_->status);
        try {
            std::vector<unsigned char> buffer(input->getMessageLength(&impl_->status));
            impl_->FillParameters(input, buffer, parameters);
            statement->execute(&impl_->status, impl_->transaction, input, buffer.data(), nullptr, nullptr);
        } catch (...) {
            input->release();
            throw;
        }
        input->release();
    });
}

// Column names are the output aliases. All rows are fetched into memory before the function
// returns, and the cursor and both metadata objects are released on every path.
QueryResult FirebirdSession::Select(const std::string& sql, const std::vector<FieldValue>& parameters) {
    return impl_->Guard([&] {
        impl_->EnsureTransaction();
        auto* statement = impl_->Prepare(sql, impl_->transaction);
        auto* input = statement->getInputMetadata(&impl_->status);
        auto* output = statement->getOutputMetadata(&impl_->status);
        QueryResult result;
        try {
            std::vector<unsigned char> inputBuffer(input->getMessageLength(&impl_->status));
            impl_->FillParameters(input, inputBuffer, parameters);
            unsigned columns = output->getCount(&impl_->status);
            for (unsigned i = 0; i < columns; ++i) result.Columns.emplace_back(output->getAlias(&impl_->status, i));
            std::vector<unsigned char> rowBuffer(output->getMessageLength(&impl_->status));
            auto* cursor =
                statement->openCursor(&impl_->status, impl_->transaction, input, inputBuffer.data(), output, 0);
            try {
                while (cursor->fetchNext(&impl_->status, rowBuffer.data()) == IStatus::RESULT_OK)
                    result.Rows.push_back(impl_->ExtractRow(output, rowBuffer));
                cursor->close(&impl_->status);
            } catch (...) {
                cursor->release();
                throw;
            }
        } catch (...) {
            input->release();
            output->release();
            throw;
        }
        input->release();
        output->release();
        return result;
    });
}

// Reads segments until the blob has no more or limit bytes have been read. RESULT_SEGMENT means a
// segment was cut to fit the buffer, and the rest follows on the next call. With limit 100, at
// most 100 bytes are asked for and returned.
ByteArray FirebirdSession::ReadBlob(BlobId id, std::size_t limit) {
    return impl_->Guard([&] {
        impl_->EnsureTransaction();
        ISC_QUAD quad = ToQuad(id);
        auto* blob = impl_->attachment->openBlob(&impl_->status, impl_->transaction, &quad, 0, nullptr);
        ByteArray bytes;
        try {
            std::uint8_t piece[BlobPiece];
            while (bytes.size() < limit) {
                unsigned length = 0;
                const auto wanted = static_cast<unsigned>(std::min(sizeof piece, limit - bytes.size()));
                int code = blob->getSegment(&impl_->status, wanted, piece, &length);
                if (code != IStatus::RESULT_OK && code != IStatus::RESULT_SEGMENT) break;
                bytes.insert(bytes.end(), piece, piece + length);
            }
            blob->close(&impl_->status);
        } catch (...) {
            blob->release();
            throw;
        }
        return bytes;
    });
}

// The new blob belongs to the session's transaction; a rollback of that transaction discards it.
BlobId FirebirdSession::WriteBlob(std::span<const std::uint8_t> bytes) {
    return impl_->Guard([&] {
        impl_->EnsureTransaction();
        return impl_->WriteBlob(bytes);
    });
}

// Runs in a transaction of its own, committed at once, so drawn values are never given back, even
// if the caller's transaction rolls back. Returns the generator's value after it is advanced by
// step: a step of 10 from 100 returns 110. The generator name goes into the SQL text as given.
std::int64_t FirebirdSession::NextGeneratorValue(const std::string& generator, std::int64_t step) {
    return impl_->Guard([&] {
        impl_->RequireAttachment();
        auto* own =
            impl_->attachment->startTransaction(&impl_->status, sizeof TransactionParameters, TransactionParameters);
        std::int64_t value = 0;
        try {
            std::string sql = "SELECT GEN_ID(" + generator + ", " + std::to_string(step) + ") FROM RDB$DATABASE";
            auto* statement = impl_->Prepare(sql, own);
            auto* metadata = statement->getOutputMetadata(&impl_->status);
            try {
                std::vector<unsigned char> buffer(metadata->getMessageLength(&impl_->status));
                statement->execute(&impl_->status, own, nullptr, nullptr, metadata, buffer.data());
                value = AsInteger(impl_->ExtractRow(metadata, buffer).at(0));
            } catch (...) {
                metadata->release();
                throw;
            }
            metadata->release();
            own->commit(&impl_->status);
        } catch (...) {
            // A failed draw rolls its own transaction back quietly, releasing the handle if even
            // that fails, so the original error is what propagates.
            Firebird::CheckStatusWrapper quiet(impl_->master->getStatus());
            own->rollback(&quiet);
            if (quiet.getState() & IStatus::STATE_ERRORS) own->release();
            quiet.dispose();
            throw;
        }
        return value;
    });
}

}  // namespace zemvalkorta
