#pragma once

// Print dialogs that answer from the test instead of running modally.

#include "printing/ui/PrintCommands.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <functional>

namespace printtest {

class TScriptedDialogs : public IPrintDialogs {
public:
    // Acts on the dialog (clicks, types) and returns its result; without a
    // script every dialog is cancelled.
    std::function<int(QDialog&)> Script;
    QString PdfAnswer;
    QString PdfFilter;
    QString PdfSuggestion;
    int Execs = 0;
    int PdfAsked = 0;

    int Exec(QDialog& dialog) override
    {
        ++Execs;
        return Script ? Script(dialog) : int(QDialog::Rejected);
    }
    QString PdfFileName(QWidget*, const QString& suggestion, const QString& filter) override
    {
        ++PdfAsked;
        PdfSuggestion = suggestion;
        PdfFilter = filter;
        return PdfAnswer;
    }
};

// As the user types: the field's text replaced key by key.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(edit, &del);
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
}

// Pages of a PDF file as its page objects count them.
inline int PdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    auto it = page.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace printtest
