/*
 * Puts the program's prompts on screen as a modal QMessageBox. MessageDlg picks the icon and title
 * from the message type and adds one button for each flag set in the button mask. All texts come
 * from the localizer's runtime texts, so the box follows the current language. The answer is the
 * result code paired with whichever button was clicked.
 */
#include "app/ui/MessageBoxPrompter.h"

#include "i18n/Localizer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

int TMessageBoxPrompter::MessageDlg(const QString& text, TMsgDlgType type, unsigned buttons)
{
    TLocalizer& loc = Localizer();
    // The active window is the parent, so the box appears over whatever window is in front.
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    switch (type) {
    case TMsgDlgType::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(loc.RuntimeText(QStringLiteral("IDS_mtWarning")));
        break;
    case TMsgDlgType::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(loc.RuntimeText(QStringLiteral("IDS_mtError")));
        break;
    case TMsgDlgType::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(loc.RuntimeText(QStringLiteral("IDS_mtInformation")));
        break;
    case TMsgDlgType::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(loc.RuntimeText(QStringLiteral("IDS_mtConfimation")));
        break;
    case TMsgDlgType::Custom:
        // Custom shows no icon and carries the program title instead of a type word.
        box.setWindowTitle(ProgramTitle());
        break;
    }
    struct B {
        unsigned Flag;
        const char* Key;
        QMessageBox::ButtonRole Role;
        int Result;
    };
    // One row per button flag: the text key, the role Qt uses to place the button, and the code
    // returned when it is clicked. For mbYes | mbCancel the loop adds Yes answering mrYes and
    // Cancel answering mrCancel; Help answers mrNone.
    static const B table[] = {
        {mbYes, "IDS_mbYes", QMessageBox::YesRole, mrYes},
        {mbNo, "IDS_mbNo", QMessageBox::NoRole, mrNo},
        {mbOK, "IDS_mbOK", QMessageBox::AcceptRole, mrOk},
        {mbCancel, "IDS_mbCancel", QMessageBox::RejectRole, mrCancel},
        {mbAbort, "IDS_mbAbort", QMessageBox::RejectRole, mrAbort},
        {mbRetry, "IDS_mbRetry", QMessageBox::AcceptRole, mrRetry},
        {mbIgnore, "IDS_mbIgnore", QMessageBox::AcceptRole, mrIgnore},
        {mbAll, "IDS_mbAll", QMessageBox::YesRole, mrAll},
        {mbNoToAll, "IDS_mbNoToAll", QMessageBox::NoRole, mrNoToAll},
        {mbYesToAll, "IDS_mbYesToAll", QMessageBox::YesRole, mrYesToAll},
        {mbHelp, "IDS_mbHelp", QMessageBox::HelpRole, mrNone},
    };
    QList<QPair<QAbstractButton*, int>> made;
    for (const B& b : table)
        if (buttons & b.Flag) {
            QPushButton* pb = box.addButton(loc.RuntimeText(QString::fromLatin1(b.Key)), b.Role);
            made.append({pb, b.Result});
        }
    // An empty mask still gets an OK button answering mrOk, so the box can always be closed.
    if (made.isEmpty())
        made.append({box.addButton(loc.RuntimeText(QStringLiteral("IDS_mbOK")), QMessageBox::AcceptRole), mrOk});
    // Escape and the close box answer Cancel when there is one.
    for (const auto& m : made)
        if (m.second == mrCancel)
            box.setEscapeButton(m.first);
    box.exec();
    for (const auto& m : made)
        if (box.clickedButton() == m.first)
            return m.second;
    // When the clicked button is none of those made, the answer is Cancel's code if Cancel was
    // asked for, otherwise mrNone.
    return (buttons & mbCancel) ? mrCancel : mrNone;
}

void TMessageBoxPrompter::Beep()
{
    QApplication::beep();
}
