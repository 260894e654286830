/*
 * Shows the start-up question about unsaved copies: a list with one line per candidate and three
 * buttons. Each button stores its answer and closes the dialog. TQtRecoveryDialogs runs the dialog
 * modally and reads back the answer and the selected row. The constructor adds no list items; only
 * AfterTranslate fills the list, from the stored copies, so the lines are built again with the
 * current translations.
 */
#include "app/ui/RecoveryDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TRecoveryAnswer TQtRecoveryDialogs::AskRecovery(QWidget* parent, const std::vector<TRecoveryCandidate>& copies,
                                                int& chosen)
{
    TRecoveryDlg dlg(parent, copies);
    dlg.exec();
    // Chosen is read after exec for every answer, Later included; it is -1 when no row is current.
    chosen = dlg.Chosen();
    return dlg.Answer();
}

TRecoveryDlg::TRecoveryDlg(QWidget* parent, const std::vector<TRecoveryCandidate>& copies)
    : QDialog(parent)
    , TLocalizerForm(this, QStringLiteral("TRecoveryDlg"))
    , FCopies(copies)
{
    setObjectName(QStringLiteral("RecoveryDlg"));
    setWindowTitle(QStringLiteral("Ungesicherte Arbeit"));
    auto* layout = new QVBoxLayout(this);
    auto* lblHinweis = new QLabel(
        QStringLiteral("Das Programm wurde nicht normal beendet. Diese ungesicherten Stände wurden gefunden:"), this);
    lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
    lblHinweis->setWordWrap(true);
    layout->addWidget(lblHinweis);
    lstKopien = new QListWidget(this);
    lstKopien->setObjectName(QStringLiteral("lstKopien"));
    lstKopien->setMinimumWidth(460);
    layout->addWidget(lstKopien, 1);

    auto* buttons = new QDialogButtonBox(this);
    // Creates a named button whose click stores its answer and closes the dialog; only Later
    // closes as Rejected. Escape and the window's close box leave FAnswer at its initial Later.
    auto add = [&](const char* name, const char* caption, TRecoveryAnswer answer, QDialogButtonBox::ButtonRole role) {
        auto* b = buttons->addButton(QString::fromUtf8(caption), role);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, answer] {
            FAnswer = answer;
            done(answer == TRecoveryAnswer::Later ? QDialog::Rejected : QDialog::Accepted);
        });
        return b;
    };
    QPushButton* open = add("BtnOeffnen", "Öffnen", TRecoveryAnswer::Open, QDialogButtonBox::AcceptRole);
    add("BtnVerwerfen", "Verwerfen", TRecoveryAnswer::Discard, QDialogButtonBox::DestructiveRole);
    add("BtnSpaeter", "Später", TRecoveryAnswer::Later, QDialogButtonBox::RejectRole);
    open->setDefault(true);
    layout->addWidget(buttons);
    // A double click on a line acts as a press of "Öffnen".
    connect(lstKopien, &QListWidget::itemDoubleClicked, open, &QPushButton::click);
    InitLocalizer();
}

int TRecoveryDlg::Chosen() const
{
    return lstKopien->currentRow();
}

QString TRecoveryDlg::Describe(const TRecoveryCandidate& copy) const
{
    QString name;
    // Unreadable copies get the fixed label, then copies with a project get its file name, and all
    // others get "Unbenannt".
    if (!copy.Readable)
        name = Tr(QStringLiteral("(nicht lesbar)"));
    else if (!copy.Info.ProjectFile.isEmpty())
        name = QFileInfo(copy.Info.ProjectFile).fileName();
    else
        name = Tr(QStringLiteral("Unbenannt"));
    // The product, as the title panel names it, tells untitled copies apart.
    const QString& product = copy.Info.Dokumentname;
    // The product suffix is added only to readable copies with a product text.
    if (copy.Readable && !product.isEmpty())
        name += QStringLiteral(" (") + Localizer().Lookup(QStringLiteral("Quarn"), product, product) + QLatin1Char(')');
    const QLocale locale;
    // The result is "name  –  short date and time  –  size", for example "Plan.prj  –  <date>  –
    // 12 KB".
    return name + QStringLiteral("  \u2013  ") + locale.toString(copy.Time, QLocale::ShortFormat)
           + QStringLiteral("  \u2013  ") + locale.formattedDataSize(copy.Size);
}

void TRecoveryDlg::RegisterTexts()
{
    // These must be the exact texts Describe passes to Tr, or they stay untranslated.
    for (const char* t : {"(nicht lesbar)", "Unbenannt"})
        Localizer().RegisterFormText(FormClass(), QString::fromUtf8(t));
}

void TRecoveryDlg::AfterTranslate()
{
    // Keeps the selection across a refill. Before the first fill currentRow is -1, which clamps to
    // 0, so the first copy is selected. A row past the end clamps to the last one.
    const int row = std::max(0, lstKopien->currentRow());
    lstKopien->clear();
    for (const TRecoveryCandidate& copy : FCopies) {
        auto* item = new QListWidgetItem(Describe(copy), lstKopien);
        // The tooltip shows the project path, or the copy's own file when it has no project.
        item->setToolTip(copy.Info.ProjectFile.isEmpty() ? copy.File : copy.Info.ProjectFile);
    }
    if (lstKopien->count() > 0)
        lstKopien->setCurrentRow(std::min(row, lstKopien->count() - 1));
}
