/*
 * Asks for the target folder and the resolution of the page-picture export. The folder field shows
 * native separators, and Folder() returns its text trimmed and with forward slashes. OK stays
 * disabled while that text is blank, and Dpi() returns the spin box value, which stays between
 * kExportMinDpi and kExportMaxDpi.
 */
#include "app/ui/ExportImagesDlg.h"

#include "render/PageExport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TExportImagesDlg::TExportImagesDlg(QWidget* parent, const QString& folder, int dpi)
    : QDialog(parent)
    , TLocalizerForm(this, QStringLiteral("TExportImagesDlg"))
{
    setWindowTitle(QStringLiteral("Seiten als Bilder exportieren"));
    auto* form = new QFormLayout(this);
    auto* row = new QHBoxLayout;
    edtOrdner = new QLineEdit(QDir::toNativeSeparators(folder), this);
    edtOrdner->setObjectName(QStringLiteral("edtOrdner"));
    edtOrdner->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("Durchsuchen..."), this);
    browse->setObjectName(QStringLiteral("btnDurchsuchen"));
    row->addWidget(edtOrdner, 1);
    row->addWidget(browse);
    auto* lblOrdner = new QLabel(QStringLiteral("&Ordner:"), this);
    lblOrdner->setObjectName(QStringLiteral("lblOrdner"));
    lblOrdner->setBuddy(edtOrdner);
    form->addRow(lblOrdner, row);

    edtAufloesung = new QSpinBox(this);
    edtAufloesung->setObjectName(QStringLiteral("edtAufloesung"));
    // The range is set before the value, so a dpi passed in outside the range is clamped by
    // QSpinBox rather than kept.
    edtAufloesung->setRange(kExportMinDpi, kExportMaxDpi);
    edtAufloesung->setValue(dpi);
    edtAufloesung->setSuffix(QStringLiteral(" dpi"));
    auto* lblAufloesung = new QLabel(QStringLiteral("&Auflösung:"), this);
    lblAufloesung->setObjectName(QStringLiteral("lblAufloesung"));
    lblAufloesung->setBuddy(edtAufloesung);
    form->addRow(lblAufloesung, edtAufloesung);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto okEnabled = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!edtOrdner->text().trimmed().isEmpty());
    };
    connect(edtOrdner, &QLineEdit::textChanged, this, okEnabled);
    // Called once by hand, because the text set in the constructor emits no textChanged. An empty
    // or blank starting folder must disable OK from the start.
    okEnabled();
    connect(browse, &QPushButton::clicked, this, [this] {
        // Opens at the folder currently typed. A cancelled dialog returns an empty string, and the
        // field is then left unchanged.
        const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), Folder());
        if (!chosen.isEmpty())
            edtOrdner->setText(QDir::toNativeSeparators(chosen));
    });
    InitLocalizer();
}

QString TExportImagesDlg::Folder() const
{
    return QDir::fromNativeSeparators(edtOrdner->text().trimmed());
}

int TExportImagesDlg::Dpi() const
{
    return edtAufloesung->value();
}
