/*
 * Builds the about box: the program name in bold, the version text taken from TServices, and an OK
 * button that accepts the dialog. The name's point size is scaled by 1.6, so 9 pt becomes 14.4 pt.
 * The version label is marked as filled by code, and InitLocalizer runs last, once every named
 * widget exists.
 */
#include "app/ui/DlgInfo.h"

#include "app/Services.h"
#include "base/FileInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDlgInfo::TDlgInfo(QWidget* parent)
    : QDialog(parent)
    , TLocalizerForm(this, QStringLiteral("TDlgInfo"))
{
    setWindowTitle(QStringLiteral("Infos"));
    auto* layout = new QVBoxLayout(this);
    auto* lblName = new QLabel(QStringLiteral("Quarn Lumarbo"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f = lblName->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    lblName->setFont(f);
    // Needs a TServices instance at construction time, including when the dialog is opened from
    // the form catalogue.
    auto* lblVersion = new QLabel(TServices::Instance().FileInfo().InfoBoxText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("BtnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(lblName);
    layout->addWidget(lblVersion);
    layout->addSpacing(12);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    MarkFilledByCode(lblVersion);
    InitLocalizer();
}
