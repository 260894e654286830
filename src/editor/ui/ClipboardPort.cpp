/*
 * Connects the editing commands to the system clipboard and caches which of the ClipboardFormats
 * the clipboard currently offers. Refresh asks through FReadFormats only when the clipboard holds
 * something other than what Put last placed. It emits FormatsChanged only when the cached list
 * differs. Get reads the data directly and, if the format has vanished, refreshes the cache and
 * throws. The free functions send cut, copy, paste, undo and redo to a focused line, text or
 * plain-text editor.
 */
#include "editor/ui/ClipboardPort.h"

#include "base/Errors.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

QStringList AskClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? mime->formats() : QStringList();
}

} // namespace

TQtClipboardPort::TQtClipboardPort(QObject* parent, std::function<QStringList()> readFormats)
    : QObject(parent), FReadFormats(readFormats ? std::move(readFormats) : AskClipboard)
{
    // Queued: the signal may come while the clipboard is being changed,
    // and several changes in one turn of the loop need one question each
    // at most.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TQtClipboardPort::Refresh,
            Qt::QueuedConnection);
    // The first refresh is queued too, so the constructor itself never asks the clipboard.
    // Listeners connected right after construction still receive its FormatsChanged.
    QMetaObject::invokeMethod(this, &TQtClipboardPort::Refresh, Qt::QueuedConnection);
}

void TQtClipboardPort::Refresh()
{
    // Still our own data: the formats are the ones we put.
    if (FOwn && QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) == FOwn.data())
        return;
    // FOwn is a QPointer, so it is already null once the clipboard has deleted our data. The cache
    // keeps only known formats that are offered, in the order ClipboardFormats gives them.
    FOwn = nullptr;
    QStringList ours;
    const QStringList offered = FReadFormats();
    for (const QString& format : ClipboardFormats())
        if (offered.contains(format))
            ours << format;
    // If the list is unchanged, no signal is sent, and enabled states are not rechecked for
    // nothing.
    if (ours == FFormats)
        return;
    FFormats = ours;
    emit FormatsChanged();
}

void TQtClipboardPort::Put(const QString& format, const QByteArray& bytes)
{
    auto* mime = new QMimeData;
    mime->setData(format, bytes);
    // The clipboard owns the data from here; everything it held is gone.
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    FOwn = mime;
    FFormats = QStringList {format};
    emit FormatsChanged();
}

QByteArray TQtClipboardPort::Get(const QString& format)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(format)) {
        // Gone since the formats were learnt.
        Refresh();
        throw Exception(ClipboardGoneMessage());
    }
    return mime->data(format);
}

QWidget* FocusedTextEditor()
{
    QWidget* focus = QApplication::focusWidget();
    // Only these three Qt editor classes count. Any other focused widget, or no focus at all,
    // gives null.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

bool RunInTextEditor(TClipboardCommand command)
{
    QWidget* focus = FocusedTextEditor();
    // A generic lambda, because the three editor classes have these methods but no shared base
    // that declares them. Each branch below instantiates it for its own type.
    const auto run = [command](auto* editor) {
        switch (command) {
        case TClipboardCommand::Cut: editor->cut(); break;
        case TClipboardCommand::Copy: editor->copy(); break;
        case TClipboardCommand::Paste: editor->paste(); break;
        case TClipboardCommand::Undo: editor->undo(); break;
        case TClipboardCommand::Redo: editor->redo(); break;
        }
    };
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        run(line);
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        run(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        run(plain);
    else
        return false;
    return true;
}
