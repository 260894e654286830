/*
 * Shows print progress in a small window with a cancel button and connects the print engine's
 * dialog, progress and message calls to Qt windows. The first ShowPrintProgress call builds the
 * window, disables the owner and blocks closing it; later calls only change the text.
 * PrintCancelled pumps pending events so a click on the button is seen while the job runs.
 * ClosePrintProgress undoes all of this and also runs from the destructor.
 */
#include "printing/ui/DlgDruckAbbrechen.h"

#include "base/Prompts.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TDlgDruckAbbrechen::TDlgDruckAbbrechen(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint),
      TLocalizerForm(this, QStringLiteral("TDlgDruckAbbrechen"))
{
    setObjectName(QStringLiteral("DlgDruckAbbrechen"));
    setWindowTitle(QStringLiteral("Drucken"));
    setModal(false);
    lText = new QLabel(this);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setAlignment(Qt::AlignCenter);
    cmdAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    // The button only sets the flag; the window stays open until ClosePrintProgress removes it.
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] { Cancelled = true; });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lText, 1);
    layout->addWidget(cmdAbbrechen, 0, Qt::AlignHCenter);
    resize(273, 110);
    InitLocalizer();
}

void TDlgDruckAbbrechen::reject()
{
    // Escape and the window's close button stop the job like the button;
    // the window stays until the job has ended.
    Cancelled = true;
}

namespace {

// The window a job draws from must outlive the job: closing it is refused
// until the progress window has gone.
class TCloseGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            // The close event is swallowed, so the owner stays open; other events go on to the
            // base class.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void CentreOnScreen(QWidget& window, QWidget* owner)
{
    if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

TPrintUi::TPrintUi(QWidget* owner) : Owner(owner) {}

TPrintUi::~TPrintUi()
{
    // Keeps the owner from being left disabled if the object goes while a job still shows
    // progress.
    ClosePrintProgress();
}

bool TPrintUi::ShowPrintDialog(TPrintDialogRequest& request)
{
    if (PrintDialog)
        return PrintDialog(request);
    request.RangeMode = 0;
    request.Copies = 1;
    return true;
}

void TPrintUi::ShowPrintProgress(const QString& text)
{
    if (!Progress) {
        Progress = new TDlgDruckAbbrechen(Owner);
        if (Owner) {
            // The guard is parented to the owner, so it dies with it and the QPointer then reads
            // null.
            Owner->setEnabled(false);
            CloseGuard = new TCloseGuard(Owner);
            Owner->installEventFilter(CloseGuard);
        }
        // Centred on the screen, above everything else.
        CentreOnScreen(*Progress, Owner);
        // Enabled explicitly so the cancel button stays usable while its owner is disabled.
        Progress->setEnabled(true);
        Progress->show();
    }
    Progress->lText->setText(text);
    Progress->repaint();
    // Lets the window and its new text appear before the caller returns to its long work.
    QApplication::processEvents();
}

bool TPrintUi::PrintCancelled()
{
    if (!Progress)
        return false;
    QApplication::processEvents();
    // Checked again because the events just processed may have deleted the window; QPointer then
    // reads null.
    return Progress && Progress->Cancelled;
}

void TPrintUi::ClosePrintProgress()
{
    delete CloseGuard.data();
    if (Owner) {
        Owner->setEnabled(true);
        // The keyboard goes back to the window the job came from.
        if (Progress && Progress->isVisible())
            Owner->activateWindow();
    }
    if (Progress) {
        Progress->hide();
        // Progress becomes null, so a later ShowPrintProgress builds a fresh window and a second
        // close does nothing.
        delete Progress.data();
    }
}

void TPrintUi::ShowInformation(const QString& text)
{
    Prompter().MessageDlg(text, TMsgDlgType::Information, mbOK);
}

void TPrintUi::ShowError(const QString& text)
{
    Prompter().ShowError(text);
}
