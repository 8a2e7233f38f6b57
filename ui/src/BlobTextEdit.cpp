/*
 * Edits one text field of a data set's current record through reader and writer callbacks. Typing
 * marks the text pending and the data set's editor modified. The data set's observer writes
 * pending text before a post, and reloads the field when the current record or its data change,
 * unless an edit is pending. The busy_ flag keeps the editor's own loads and writes from
 * re-entering through these signals. check_ may refuse typed, dropped or composed text, and losing
 * focus commits.
 */
#include "ui/BlobTextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

#include "storage/CachedDataSet.h"
#include "ui/CommandErrors.h"
#include "ui/MessageBoxes.h"

namespace zemvalkorta {

BlobTextEdit::BlobTextEdit(CachedDataSet& dataSet, Reader reader, Writer writer, Poster poster, QWidget* parent)
    : QPlainTextEdit(parent),
      dataSet_(dataSet),
      read_(std::move(reader)),
      write_(std::move(writer)),
      post_(std::move(poster)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by Reload, or changes made during a write, are not user edits.
        if (busy_) return;
        pending_ = true;
        dataSet_.SetEditorModified(true);
    });
    observerId_ = dataSet_.AddObserver([this](DataSetEvent event) {
        if (busy_) return;
        switch (event) {
            case DataSetEvent::BeforePost:
                WritePending();
                break;
            case DataSetEvent::CurrentChanged:
            case DataSetEvent::DataChanged:
            case DataSetEvent::RowChanged:
                // A pending edit is not overwritten by the record's stored text.
                if (!pending_) Reload();
                break;
            case DataSetEvent::StateChanged:
                if (!dataSet_.IsActive()) Reload();
                break;
        }
    });
}

BlobTextEdit::~BlobTextEdit() { dataSet_.RemoveObserver(observerId_); }

void BlobTextEdit::Detach() {
    // After Detach, WritePending and Commit do nothing, while Reload still reads.
    write_ = nullptr;
    post_ = nullptr;
}

void BlobTextEdit::WritePending() {
    if (!write_ || !pending_ || !dataSet_.IsActive() || dataSet_.IsEmpty()) return;
    // pending_ is cleared before the write, so a throwing writer leaves the edit dropped; busy_ is
    // reset and the error passes on to the caller.
    pending_ = false;
    busy_ = true;
    try {
        write_(toPlainText().toStdString());
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    dataSet_.SetEditorModified(false);
}

void BlobTextEdit::Commit() {
    WritePending();
    if (post_) post_();
}

void BlobTextEdit::Reload() {
    busy_ = true;
    const bool readable = dataSet_.IsActive() && !dataSet_.IsEmpty();
    setPlainText(readable ? QString::fromStdString(read_()) : QString());
    busy_ = false;
    pending_ = false;
    dataSet_.SetEditorModified(false);
}

bool BlobTextEdit::MayInsert(const QString& text) {
    // No check, or nothing to insert (a key without text), lets the event through.
    if (!check_ || text.isEmpty()) return true;
    const std::string refusal = check_(text.toStdString());
    if (refusal.empty()) return true;
    // Shown once the key or the drop has been handled, not inside it.
    QTimer::singleShot(
        0, this, [this, message = QString::fromStdString(refusal)] { ShowMessage(this, message, MessageIcon::Error); });
    return false;
}

void BlobTextEdit::keyPressEvent(QKeyEvent* event) {
    if (!MayInsert(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void BlobTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && !MayInsert(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void BlobTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!MayInsert(event->commitString())) {
        // The composition ends without its text.
        QInputMethodEvent withoutText(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&withoutText);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void BlobTextEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    RunCommand(this, [this] { Commit(); });
}

}  // namespace zemvalkorta
