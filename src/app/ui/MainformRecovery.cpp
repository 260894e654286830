// The main window's part in keeping work: the recovery copies written while
// the project has unsaved changes, the offer of a crashed run's copies at
// start, and the list of recent projects in the file menu.

#include "app/ui/Mainform.h"

#include "app/Autosave.h"
#include "app/RecentProjects.h"
#include "app/ui/RecentProjectsMenu.h"
#include "app/ui/RecoveryDlg.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Prompts.h"
#include "base/VQRegistry.h"
#include "base/ui/Command.h"
#include "model/ZadoveroDocument.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {

// Often enough that a copy follows soon after its interval or after a
// dialog closed, rarely enough to cost nothing.
constexpr int kAutosaveTickMs = 5000;

const char* const kRecoveryTexts[] = {
    "Der ungesicherte Stand konnte nicht geöffnet werden:",
    "Er bleibt erhalten in %s.",
    "Die Datei \"%s\" gibt es nicht mehr. Sie wurde aus der Liste entfernt.",
};

} // namespace

void TMaster::SetupRecovery()
{
    for (const char* t : kRecoveryTexts)
        Localizer().RegisterFormText(FormClass(), QString::fromUtf8(t));

    FAutosaver = std::make_unique<TAutosaver>(*FDocument, TRecoveryFolder(), AutosaveMinutesSetting());
    RecoveryDialogs = std::make_unique<TQtRecoveryDialogs>();
    AutosaveTimer = new QTimer(this);
    AutosaveTimer->setObjectName(QStringLiteral("AutosaveTimer"));
    AutosaveTimer->setInterval(kAutosaveTickMs);
    connect(AutosaveTimer, &QTimer::timeout, this, [this] { FAutosaver->Tick(AutosaveBusy()); });
    AutosaveTimer->start();

    mnuZuletzt = new QMenu(QStringLiteral("&Zuletzt geöffnete Projekte"), this);
    mnuZuletzt->setObjectName(QStringLiteral("mnuZuletzt"));
    mnuDatei->insertMenu(mnuDateiSpeichern, mnuZuletzt);
    RecentMenu = new TRecentProjectsMenu(
        mnuZuletzt, [this](const QString& file) { RunCommand([this, file] { OpenRecentProject(file); }); });
}

void TMaster::SetRecoveryDialogs(std::unique_ptr<IRecoveryDialogs> dialogs)
{
    RecoveryDialogs = std::move(dialogs);
}

bool TMaster::AutosaveBusy() const
{
    return FFileCommandRunning || !isEnabled() || QApplication::activeModalWidget()
           || QApplication::activePopupWidget() || QGuiApplication::mouseButtons() != Qt::NoButton;
}

void TMaster::ProjectSettled(const QString& fileName)
{
    FAutosaver->Discard();
    if (fileName.isEmpty())
        return;
    TRecentProjects(VQRegistry()).Add(fileName);
    RecentMenu->Rebuild();
}

bool TMaster::OfferRecovery()
{
    std::vector<TRecoveryCandidate> copies = TRecoveryFolder().TakeOrphans();
    while (!copies.empty()) {
        int chosen = 0;
        const TRecoveryAnswer answer = RecoveryDialogs->AskRecovery(this, copies, chosen);
        if (answer == TRecoveryAnswer::Later || chosen < 0 || chosen >= int(copies.size()))
            return false;
        TRecoveryCandidate copy = std::move(copies[std::size_t(chosen)]);
        copies.erase(copies.begin() + chosen);
        if (answer == TRecoveryAnswer::Discard) {
            TRecoveryFolder::Discard(copy);
            continue;
        }
        bool asked = true;
        RunCommand([&] { asked = !FDocument->Modified || AskSaveChanges(); });
        if (!asked)
            return false;
        bool opened = false;
        RunCommand([&] {
            OpenRecovered(std::move(copy));
            opened = true;
        });
        // A copy that does not load has been reported and stays where it
        // is; the others are still on offer.
        if (opened)
            return true;
    }
    return false;
}

void TMaster::OpenRecovered(TRecoveryCandidate&& copy)
{
    try {
        LoadProjectFile(copy.File);
    } catch (const std::exception& e) {
        throw Exception(Tr(QString::fromUtf8(kRecoveryTexts[0])) + QStringLiteral("\n") + QString::fromUtf8(e.what())
                        + QStringLiteral("\n\n")
                        + Format(Tr(QString::fromUtf8(kRecoveryTexts[1])), {QDir::toNativeSeparators(copy.File)}));
    }
    // The project's own name, so saving puts it back where it belongs;
    // unsaved until then.
    FDocument->FileName = copy.Info.ProjectFile;
    FDocument->Modified = true;
    UpdateTitle();
    FAutosaver->Adopt(std::move(copy));
}

void TMaster::OpenRecentProject(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        TRecentProjects(VQRegistry()).Remove(fileName);
        RecentMenu->Rebuild();
        Prompter().ShowMessage(Format(Tr(QString::fromUtf8(kRecoveryTexts[2])), {QDir::toNativeSeparators(fileName)}));
        return;
    }
    if (FDocument->Modified && !AskSaveChanges())
        return;
    OpenFile(fileName);
}
