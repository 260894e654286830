#pragma once

// The system clipboard for the editing commands, and the edit menu's rule
// for a focused text editor.
//
// Asking for the clipboard's formats can take seconds on X11 while another
// program owns the clipboard and answers slowly, so the formats are learnt
// once per change of the clipboard (after the change signal, queued) and
// kept; enabled states and the idle check only read what is kept. After
// our own Put the formats are known without asking.

#include "editor/Clipboard.h"

#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class TQtClipboardPort : public QObject, public IClipboardPort {
    Q_OBJECT
public:
    // readFormats asks the clipboard for its formats (tests count the
    // questions); by default the application's clipboard is asked.
    explicit TQtClipboardPort(QObject* parent = nullptr, std::function<QStringList()> readFormats = {});

    void Put(const QString& format, const QByteArray& bytes) override;
    QByteArray Get(const QString& format) override;
    QStringList Formats() const override { return FFormats; }

signals:
    void FormatsChanged();

private:
    void Refresh();

    std::function<QStringList()> FReadFormats;
    QStringList FFormats;
    QPointer<QMimeData> FOwn;
};

// Undo and redo go to the editor's own history.
enum class TClipboardCommand { Cut, Copy, Paste, Undo, Redo };

// The focused line or text editor, if the focus is in one.
QWidget* FocusedTextEditor();
// Runs the command in the focused text editor; false when none has the
// focus (the view's command runs then).
bool RunInTextEditor(TClipboardCommand command);
