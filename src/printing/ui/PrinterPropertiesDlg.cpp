/*
 * Edits a copy of the printer support's device settings. The constructor fills each combo box from
 * the printer's capabilities and selects the entries that match the current settings. Paper items
 * store their index into Media, or -1 for the added entry of an unlisted size. The listed papers
 * and the "Standard" entries get their texts only in AfterTranslate. BtnOKClick builds the new
 * settings from the choices and hands them to SetDeviceSettings in a single call; Cancel changes
 * nothing.
 */
#include "printing/ui/PrinterPropertiesDlg.h"

#include "printing/PrinterSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kClass = QStringLiteral("TPrinterPropertiesDlg");

// Borderless papers are listed beside the same size with margins.
QString MediumText(const TPrinterMedium& m, const QString& borderless)
{
    const QLocale locale;
    // Sizes are in hundredths of a millimetre, so a width of 21000 and a length of 29700 read as
    // "(210 x 297 mm)".
    QString text = QStringLiteral("%1 (%2 x %3 mm)")
                       .arg(m.Name, locale.toString(m.Width / 100.0, 'g', 5),
                            locale.toString(m.Length / 100.0, 'g', 5));
    if (m.Borderless())
        text += QStringLiteral(", ") + borderless;
    return text;
}

} // namespace

TPrinterPropertiesDlg::TPrinterPropertiesDlg(QWidget* parent, TPrinterSupport& support)
    : QDialog(parent), TLocalizerForm(this, kClass), Support(support)
{
    setObjectName(QStringLiteral("PrinterPropertiesDlg"));
    setWindowTitle(QStringLiteral("Druckereigenschaften"));
    const TPrinterCapabilities& caps = Support.Capabilities();
    const TDeviceSettings& s = Support.DeviceSettings();

    lblDrucker = new QLabel(Support.PrinterName(), this);
    lblDrucker->setObjectName(QStringLiteral("lblDruckerName"));
    cbPapier = new QComboBox(this);
    cbPapier->setObjectName(QStringLiteral("cbPapier"));
    for (const TPrinterMedium& m : caps.Media) {
        // The item's data is its index into Media, because count() before the add equals the loop
        // position.
        cbPapier->addItem(QString(), QVariant::fromValue(int(cbPapier->count())));
        // Both name and borderless must match, since one paper can appear twice, once with margins
        // and once borderless.
        if (m.Name == s.Media && m.Borderless() == s.Borderless)
            cbPapier->setCurrentIndex(cbPapier->count() - 1);
    }
    // A size the printer takes without listing it stays choosable.
    if (cbPapier->currentIndex() < 0 || caps.Media.empty()) {
        // The data -1 makes AfterTranslate and BtnOKClick leave this entry alone, so it keeps the
        // printer's name for the paper.
        cbPapier->addItem(s.PaperName.isEmpty() ? s.Media : s.PaperName, QVariant(-1));
        cbPapier->setCurrentIndex(cbPapier->count() - 1);
    }
    cbPapierart = new QComboBox(this);
    cbPapierart->setObjectName(QStringLiteral("cbPapierart"));
    cbPapierzufuhr = new QComboBox(this);
    cbPapierzufuhr->setObjectName(QStringLiteral("cbPapierzufuhr"));
    cbQualitaet = new QComboBox(this);
    cbQualitaet->setObjectName(QStringLiteral("cbQualitaet"));
    FillOption(cbPapierart, QStringLiteral("media-type"));
    FillOption(cbPapierzufuhr, QStringLiteral("media-source"));
    FillOption(cbQualitaet, QStringLiteral("print-quality"));
    cbBeidseitig = new QComboBox(this);
    cbBeidseitig->setObjectName(QStringLiteral("cbBeidseitig"));
    cbBeidseitig->addItems({QStringLiteral("Einseitig"), QStringLiteral("Lange Kante"),
                            QStringLiteral("Kurze Kante")});
    // Duplex is used directly as the index into the three sides entries, in the order they are
    // added.
    cbBeidseitig->setCurrentIndex(s.Duplex);
    // Enabled only when the printer lists more than one value for sides.
    cbBeidseitig->setEnabled(caps.Options.value(QStringLiteral("sides")).size() > 1);
    cbAufloesung = new QComboBox(this);
    cbAufloesung->setObjectName(QStringLiteral("cbAufloesung"));
    for (int dpi : caps.Resolutions) {
        cbAufloesung->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
        if (dpi == s.Dpi)
            cbAufloesung->setCurrentIndex(cbAufloesung->count() - 1);
    }
    cbAufloesung->setEnabled(cbAufloesung->count() > 1);
    chkFarbe = new QCheckBox(QStringLiteral("&Farbe"), this);
    chkFarbe->setObjectName(QStringLiteral("chkFarbe"));
    // Colour is ticked only when the setting asks for it and the printer has it.
    chkFarbe->setChecked(s.Color && caps.Color);
    chkFarbe->setEnabled(caps.Color);

    auto* form = new QFormLayout;
    const auto row = [&](const char* name, const char* text, QWidget* field) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QString::fromLatin1(name));
        // The buddy lets the label's mnemonic move the focus to the field.
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row("lblDrucker", "Drucker:", lblDrucker);
    row("lblPapier", "&Papierformat:", cbPapier);
    row("lblPapierart", "Papier&art:", cbPapierart);
    row("lblPapierzufuhr", "Papier&zufuhr:", cbPapierzufuhr);
    row("lblQualitaet", "&Qualit\u00e4t:", cbQualitaet);
    row("lblBeidseitig", "&Beidseitig:", cbBeidseitig);
    row("lblAufloesung", "A&ufl\u00f6sung:", cbAufloesung);
    form->addRow(QString(), chkFarbe);

    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnAbbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The choices are the printer's own.
    for (QComboBox* c : {cbPapier, cbPapierart, cbPapierzufuhr, cbQualitaet, cbBeidseitig, cbAufloesung})
        MarkFilledByCode(c);
    InitLocalizer();
}

void TPrinterPropertiesDlg::FillOption(QComboBox* box, const QString& option)
{
    const QStringList values = Support.Capabilities().Options.value(option);
    const QString current = Support.DeviceSettings().Option(option);
    // The first entry leaves the choice to the printer.
    box->addItem(QStringLiteral("Standard"), QString());
    for (const QString& v : values) {
        box->addItem(v, v);
        if (v == current)
            box->setCurrentIndex(box->count() - 1);
    }
    // The box is disabled when the printer lists no values for the option.
    box->setEnabled(!values.isEmpty());
}

void TPrinterPropertiesDlg::RegisterTexts()
{
    // "randlos" is the suffix MediumText adds to borderless papers.
    for (const char* t : {"Standard", "Einseitig", "Lange Kante", "Kurze Kante", "randlos"})
        Localizer().RegisterFormText(FormClass(), QString::fromUtf8(t));
}

void TPrinterPropertiesDlg::AfterTranslate()
{
    cbBeidseitig->setItemText(0, Tr(QStringLiteral("Einseitig")));
    cbBeidseitig->setItemText(1, Tr(QStringLiteral("Lange Kante")));
    cbBeidseitig->setItemText(2, Tr(QStringLiteral("Kurze Kante")));
    for (QComboBox* box : {cbPapierart, cbPapierzufuhr, cbQualitaet})
        box->setItemText(0, Tr(QStringLiteral("Standard")));
    const std::vector<TPrinterMedium>& media = Support.Capabilities().Media;
    // Only items whose data is a valid index into Media are renamed.
    for (int i = 0; i < cbPapier->count(); ++i) {
        const int medium = cbPapier->itemData(i).toInt();
        if (medium >= 0 && medium < int(media.size()))
            cbPapier->setItemText(i, MediumText(media[std::size_t(medium)], Tr(QStringLiteral("randlos"))));
    }
}

void TPrinterPropertiesDlg::BtnOKClick()
{
    // Works on a copy; nothing changes until SetDeviceSettings.
    TDeviceSettings s = Support.DeviceSettings();
    const TPrinterCapabilities& caps = Support.Capabilities();
    const int medium = cbPapier->currentData().toInt();
    if (medium >= 0 && medium < int(caps.Media.size())) {
        const TPrinterMedium& m = caps.Media[std::size_t(medium)];
        // The paper fields are replaced only when the choice differs from the current paper, so an
        // unchanged choice keeps the existing PaperCode. A new choice resets PaperCode to 0.
        if (m.Name != s.Media || m.Borderless() != s.Borderless) {
            s.Media = m.Name;
            s.PaperName = m.Name;
            s.PaperCode = 0;
            s.PaperWidth = m.Width;
            s.PaperLength = m.Length;
            s.Borderless = m.Borderless();
        }
    }
    s.SetOption(QStringLiteral("media-type"), cbPapierart->currentData().toString());
    s.SetOption(QStringLiteral("media-source"), cbPapierzufuhr->currentData().toString());
    s.SetOption(QStringLiteral("print-quality"), cbQualitaet->currentData().toString());
    // A disabled two-sided box always stores 0, the first entry.
    s.Duplex = cbBeidseitig->isEnabled() ? cbBeidseitig->currentIndex() : 0;
    // Without a selected resolution the previous Dpi is kept.
    if (cbAufloesung->currentIndex() >= 0)
        s.Dpi = cbAufloesung->currentData().toInt();
    s.Color = chkFarbe->isChecked();
    Support.SetDeviceSettings(s);
    accept();
}

bool ShowPrinterPropertiesDlg(TPrinterSupport& support, QWidget* owner)
{
    TPrinterPropertiesDlg dlg(owner, support);
    // True only when the dialog ended through OK.
    return dlg.exec() == QDialog::Accepted;
}
