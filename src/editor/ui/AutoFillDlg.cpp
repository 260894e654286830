/*
 * Lets the user choose pictures for automatic filling and then runs the fill. TAutoFillDlg
 * collects the source (the passed selection or a folder's readable pictures), the order, the page
 * range, whether pages may be added and a per-page maximum. Most control changes rerun
 * ForecastAutoFill and show how many pictures land on how many pages. RunAutoFill finds the page
 * the view shows, runs the dialog modally, then passes Files() and Options() to AutoFillDocument
 * with a TProgressHost that reports progress in a cancellable window. After a change or a cancel
 * it refreshes the view, notifies the multicaster and lists the files that failed.
 */
#include "editor/ui/AutoFillDlg.h"

#include "base/Prompts.h"
#include "editor/Multicaster.h"
#include "editor/ui/ZadoveroMainview.h"
#include "imaging/PictureCodec.h"
#include "model/ZadoveroDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns full paths of the readable files in the folder that match PictureNameFilters, sorted by
// name. An empty folder text returns nothing, because QDir with an empty path would list the
// current directory.
QStringList PicturesIn(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList(PictureNameFilters(), QDir::Files | QDir::Readable, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// Progress in the program's wording, cancellable.
class TProgressHost : public IAutoFillHost {
public:
    TProgressHost(QWidget* parent, TFBMainView& view)
        : FView(view)
        , FDialog(QString(), AutoFillText("Abbrechen"), 0, 1, parent)
    {
        FDialog.setWindowTitle(AutoFillText("Automatisch füllen"));
        // With auto close and auto reset off, reaching the maximum neither hides nor resets the
        // window between pictures. It appears only after 300 ms, so short fills do not flash it.
        FDialog.setWindowModality(Qt::WindowModal);
        FDialog.setMinimumDuration(300);
        FDialog.setAutoClose(false);
        FDialog.setAutoReset(false);
    }

    // Runs before the fill changes the page structure. Any drag in progress is ended first, and
    // then the view is told.
    void BeforeStructureChange() override
    {
        FView.Controller().EndDrag();
        FView.BeforeStructureChange();
    }

    // The maximum is set on every call because the count is only known here. index is zero-based,
    // so for index 0 of 12 the label reads picture 1 of 12. Returns false once the user has
    // pressed cancel, which reports the cancel back to the fill.
    bool Progress(int index, int count) override
    {
        FDialog.setMaximum(count);
        FDialog.setValue(index);
        FDialog.setLabelText(AutoFillText("Bild %d von %d wird geladen", {index + 1, count}));
        return !FDialog.wasCanceled();
    }

private:
    TFBMainView& FView;
    QProgressDialog FDialog;
};

} // namespace

// Builds the form top to bottom, then picks the source and wires the forecast. The forecast
// refreshes on changes of source, folder text, range, page adding and per-page maximum. Changing
// the order does not refresh it.
TAutoFillDlg::TAutoFillDlg(QWidget* parent, const TFBDocument& document, const QStringList& selection,
                           int currentPage, const QString& folder)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , TLocalizerForm(this, QStringLiteral("TAutoFillDlg"))
    , FDocument(document)
    , FSelection(selection)
    , FCurrentPage(currentPage)
{
    setObjectName(QStringLiteral("AutoFillDlg"));
    setWindowTitle(QStringLiteral("Automatisch füllen"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    rbSelection = new QRadioButton(QStringLiteral("Ausgewählte Bilder"), this);
    rbSelection->setObjectName(QStringLiteral("rbSelection"));
    rbFolder = new QRadioButton(QStringLiteral("Ordner:"), this);
    rbFolder->setObjectName(QStringLiteral("rbFolder"));
    edFolder = new QLineEdit(folder, this);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    edFolder->setMinimumWidth(260);
    btnFolder = new QPushButton(QStringLiteral("..."), this);
    btnFolder->setObjectName(QStringLiteral("btnFolder"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(rbFolder);
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(btnFolder);
    auto* lblPictures = new QLabel(QStringLiteral("Bilder:"), this);
    lblPictures->setObjectName(QStringLiteral("lblPictures"));
    form->addRow(lblPictures, rbSelection);
    form->addRow(QString(), folderRow);

    cbOrder = new QComboBox(this);
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("Aufnahmedatum"), QStringLiteral("Dateiname")});
    auto* lblOrder = new QLabel(QStringLiteral("Reihenfolge:"), this);
    lblOrder->setObjectName(QStringLiteral("lblOrder"));
    lblOrder->setBuddy(cbOrder);
    form->addRow(lblOrder, cbOrder);

    cbRange = new QComboBox(this);
    cbRange->setObjectName(QStringLiteral("cbRange"));
    cbRange->addItems({QStringLiteral("Von der aktuellen Seite bis zum Ende"), QStringLiteral("Das ganze Produkt")});
    auto* lblRange = new QLabel(QStringLiteral("Seiten:"), this);
    lblRange->setObjectName(QStringLiteral("lblRange"));
    lblRange->setBuddy(cbRange);
    form->addRow(lblRange, cbRange);

    chkAddPages = new QCheckBox(QStringLiteral("Seiten hinzufügen, wenn nötig"), this);
    chkAddPages->setObjectName(QStringLiteral("chkAddPages"));
    chkAddPages->setChecked(true);
    // Only where the product takes more pages.
    bool canAdd = false;
    // Stops at the first spread that accepts an insertion. If none does, the box is disabled and
    // unchecked even though it was checked just above.
    for (int s = 0; s < document.SpreadCount() && !canAdd; ++s)
        canAdd = document.CanInsertSpread(s);
    chkAddPages->setEnabled(canAdd);
    chkAddPages->setChecked(canAdd);
    form->addRow(QString(), chkAddPages);

    sePerPage = new QSpinBox(this);
    sePerPage->setObjectName(QStringLiteral("sePerPage"));
    sePerPage->setRange(1, 6);
    // The spin box clamps the value that DefaultAutoFillMaxPerPage returns into 1..6.
    sePerPage->setValue(DefaultAutoFillMaxPerPage(document));
    auto* lblPerPage = new QLabel(QStringLiteral("Höchstens Bilder je Seite:"), this);
    lblPerPage->setObjectName(QStringLiteral("lblPerPage"));
    lblPerPage->setBuddy(sePerPage);
    form->addRow(lblPerPage, sePerPage);

    lblForecast = new QLabel(this);
    lblForecast->setObjectName(QStringLiteral("lblForecast"));
    lblForecast->setWordWrap(true);
    layout->addWidget(lblForecast);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("Füllen"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("BtnOK"));
    btnOK->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnAbbrechen"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    rbSelection->setEnabled(!selection.isEmpty());
    (selection.isEmpty() ? rbFolder : rbSelection)->setChecked(true);
    connect(btnFolder, &QPushButton::clicked, this, [this] { ChooseFolder(); });
    const auto update = [this] { UpdateForecast(); };
    connect(rbSelection, &QRadioButton::toggled, this, update);
    connect(edFolder, &QLineEdit::textChanged, this, update);
    connect(cbRange, &QComboBox::currentIndexChanged, this, update);
    connect(chkAddPages, &QCheckBox::toggled, this, update);
    connect(sePerPage, &QSpinBox::valueChanged, this, update);
    // The first forecast is computed after InitLocalizer, so it appears in the active language and
    // the folder controls get their enabled state.
    InitLocalizer();
    UpdateForecast();
}

void TAutoFillDlg::AfterTranslate()
{
    // Skips the refresh while lblForecast does not exist yet. Otherwise the forecast text is
    // rebuilt in the new language.
    if (lblForecast)
        UpdateForecast();
}

TAutoFillOptions TAutoFillDlg::Options() const
{
    TAutoFillOptions o;
    // Index 1 is the second entry added in the constructor, "Dateiname" and "Das ganze Produkt"
    // respectively. Any other index means capture time, or starting from the current page.
    o.Order = cbOrder->currentIndex() == 1 ? TAutoFillOrder::FileName : TAutoFillOrder::CaptureTime;
    o.WholeProduct = cbRange->currentIndex() == 1;
    o.FromPage = FCurrentPage;
    // A checked but disabled box never adds pages.
    o.AddPages = chkAddPages->isEnabled() && chkAddPages->isChecked();
    o.MaxPerPage = sePerPage->value();
    return o;
}

QStringList TAutoFillDlg::Files() const
{
    // The folder is read again on every call, so the list follows the disk. Spaces around the
    // typed path are ignored.
    return rbSelection->isChecked() ? FSelection : PicturesIn(edFolder->text().trimmed());
}

QString TAutoFillDlg::Forecast() const
{
    // Example: 40 pictures, of which the forecast leaves out 4, on 10 pages plus 2 added, read "36
    // pictures on 12 pages", followed by the 2 added pages and the 4 left out. With zero files no
    // forecast is computed at all.
    const int count = int(Files().size());
    if (count == 0)
        return AutoFillText("Keine Bilder gewählt.");
    const TAutoFillForecast f = ForecastAutoFill(FDocument, count, Options());
    QString text = AutoFillText("%d Bilder auf %d Seiten.", {count - f.LeftOut, f.Pages + f.PagesAdded});
    if (f.PagesAdded > 0)
        text += QLatin1Char(' ') + AutoFillText("%d Seiten werden hinzugefügt.", {f.PagesAdded});
    if (f.LeftOut > 0)
        text += QLatin1Char(' ') + AutoFillText("%d Bilder werden ausgelassen.", {f.LeftOut});
    return text;
}

void TAutoFillDlg::UpdateForecast()
{
    edFolder->setEnabled(rbFolder->isChecked());
    btnFolder->setEnabled(rbFolder->isChecked());
    lblForecast->setText(Forecast());
    // The fill button stays disabled while no file is chosen.
    btnOK->setEnabled(!Files().isEmpty());
}

void TAutoFillDlg::ChooseFolder()
{
    // A cancelled folder dialog returns an empty path and leaves everything as it was. Setting the
    // text refreshes the forecast through textChanged, and checking rbFolder switches away from
    // the selection if it was active.
    const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), edFolder->text());
    if (folder.isEmpty())
        return;
    edFolder->setText(QDir::toNativeSeparators(folder));
    rbFolder->setChecked(true);
}

bool RunAutoFill(QWidget* parent, TFBDocument& document, TFBMainView& view, TMulticaster* caster,
                 const QStringList& selection, const QString& folder)
{
    // The current page is the shown spread's left page, or its right page when there is no left
    // one.
    const TFBPage* shown = document.LeftPage(view.ViewIndex());
    if (!shown)
        shown = document.RightPage(view.ViewIndex());
    // A negative index is raised to 0, so filling then starts at the first page.
    const int currentPage = std::max(0, document.IndexOfPage(shown));
    // The dialog and the progress window are parented to parent's top-level window rather than to
    // parent itself.
    TAutoFillDlg dialog(parent ? parent->window() : nullptr, document, selection, currentPage, folder);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.Files();
    // The dialog's OK is disabled without files, but the folder may have emptied between the last
    // forecast and now.
    if (files.isEmpty())
        return false;
    TAutoFillResult result;
    {
        // The host lives in its own block, so the progress window is destroyed as soon as the fill
        // returns, before the view is refreshed and any failure message appears.
        TProgressHost host(parent ? parent->window() : nullptr, view);
        result = AutoFillDocument(document, files, dialog.Options(), host);
    }
    // The view rebuilds after the structure change, and listeners hear of the pages. The view
    // moves to the spread of the first filled page when the result names one. Listeners then hear
    // the new view index before everything is repainted.
    if (result.Changed || result.Cancelled) {
        // Cancelled, the pages are back as they were, but the view let go
        // of its selection and has to look again.
        view.AfterStructureChange();
        if (caster)
            caster->PagesChanged(&view);
        if (result.FirstPage >= 0)
            view.ShowView(document.SpreadOfPage(result.FirstPage));
        if (caster)
            caster->ViewChanged(&view, view.ViewIndex());
        view.InvalidateAll();
    }
    // Failures are reported even after a cancel, one file per line.
    if (!result.Failures.isEmpty())
        Prompter().MessageDlg(AutoFillText("Diese Dateien wurden nicht geladen:") + QLatin1Char('\n')
                                  + result.Failures.join(QLatin1Char('\n')),
                              TMsgDlgType::Warning, mbOK);
    // A cancelled fill returns false even though the view was refreshed.
    return result.Changed && !result.Cancelled;
}
