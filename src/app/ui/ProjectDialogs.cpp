/*
 * Carries out the project questions with real Qt windows: the open, save and PDF file dialogs, the
 * picture-export dialog and the new-project wizard. Each file dialog starts in StartFolder and
 * returns an empty string on cancel. ProjectFileFilter and WithProjectExtension supply the .tpb
 * filter text and file names used by the callers and the save dialog.
 */
#include "app/ui/ProjectDialogs.h"

#include "app/ui/ExportImagesDlg.h"
#include "i18n/Localizer.h"
#include "wizard/ui/DateiNeuDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

// The documents folder, or the home folder where there is none (a fresh
// account): a missing start folder would end up as the proposed file name.
QString StartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QString ProjectFileFilter()
{
    // The middle word is looked up among the TMaster form texts, so the filter changes with the
    // language.
    return QStringLiteral("TPB-") + Localizer().TranslateFormText(QStringLiteral("TMaster"), QStringLiteral("Dateien")) +
           QStringLiteral(" (*.tpb)");
}

QString WithProjectExtension(const QString& fileName)
{
    // An empty name stays empty, so a cancelled dialog still reads as cancelled; "Album.TPB" is
    // kept as it is, while "album" becomes "album.tpb".
    if (fileName.isEmpty() || fileName.endsWith(QStringLiteral(".tpb"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QStringLiteral(".tpb");
}

QString TQtProjectDialogs::AskOpenFileName(QWidget* parent, const QString& filter)
{
    QFileDialog dlg(parent, QStringLiteral("Brondel Datei öffnen"), StartFolder(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("tpb"));
    // Keeps the platform's native dialog where Qt has one.
    dlg.setOption(QFileDialog::DontUseNativeDialog, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString TQtProjectDialogs::AskSaveFileName(QWidget* parent, const QString& filter)
{
    QFileDialog dlg(parent, QStringLiteral("Album speichern"), StartFolder(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("tpb"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // The default suffix is added only to names without any suffix, so "fotos.bak" comes back from
    // the dialog unchanged and leaves here as "fotos.bak.tpb".
    return WithProjectExtension(dlg.selectedFiles().constFirst());
}

int TQtProjectDialogs::RunNewProjectWizard(QWidget* parent, TFBDocument& document)
{
    TDateiNeuDlg wizard(parent);
    // The wizard's code is passed back as it is: 1 means a new project, 100 means open an existing
    // one instead.
    return wizard.Execute(document);
}

bool TQtProjectDialogs::AskExportImages(QWidget* parent, QString& folder, int& dpi)
{
    TExportImagesDlg dlg(parent, folder, dpi);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Folder and dpi are written only on acceptance; a cancel leaves the caller's values
    // untouched.
    folder = dlg.Folder();
    dpi = dlg.Dpi();
    return true;
}

QString TQtProjectDialogs::AskPdfFileName(QWidget* parent)
{
    QFileDialog dlg(parent, Localizer().TranslateFormText(QStringLiteral("TMaster"), QStringLiteral("Als PDF exportieren")),
                    StartFolder(), QStringLiteral("PDF (*.pdf)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}
