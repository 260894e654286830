/*
 * Holds the program-wide service objects and creates each one on its first use. Each TServices
 * that is constructed becomes the current one reached through Instance, and it remembers the one
 * before it, so nested objects act like a stack. The destructor frees the objects in a fixed order
 * because some of them still use others while they are freed.
 */
#include "app/Services.h"

#include "base/DefaultWerte.h"
#include "base/FileInfo.h"
#include "base/InfoAusgabe.h"
#include "base/Prompts.h"
#include "base/VQRegistry.h"
#include "i18n/Localizer.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "printing/CupsBackend.h"
#include "printing/PrintTargets.h"
#include "printing/PrinterSupport.h"

#include <cstdio>
#include <cstdlib>

namespace {
TServices* gCurrent = nullptr;
}

TServices::TServices()
    : TServices(TOptions{})
{
}

TServices::TServices(const TOptions& options)
    : Options(options)
    , PrompterObj(std::make_unique<TConsolePrompter>())
{
    // The outer object is remembered so that destroying this one makes it current again.
    Previous = gCurrent;
    gCurrent = this;
}

TServices::~TServices()
{
    // Undo records hold picture records; they go before the store.
    UndoManagerObj.reset();
    // Pictures may report progress and look up texts while they are freed.
    BildManagerObj.reset();
    // The localizer goes next: it may still write the collection file and
    // look at the registry while it does.
    LocalizerObj.reset();
    // This restores the outer object when objects are destroyed in the reverse order of their
    // creation.
    gCurrent = Previous;
}

TServices& TServices::Instance()
{
    // Aborts instead of returning, so callers never receive a null reference.
    if (!gCurrent) {
        std::fprintf(stderr, "internal error: no services object\n");
        std::abort();
    }
    return *gCurrent;
}

bool TServices::Exists()
{
    return gCurrent != nullptr;
}

TVQRegIniFile& TServices::Registry()
{
    // Reads the settings file named in the options given at construction.
    if (!RegistryObj)
        RegistryObj = std::make_unique<TVQRegIniFile>(Options.SettingsFile);
    return *RegistryObj;
}

TLocalizer& TServices::Localizer()
{
    if (!LocalizerObj)
        LocalizerObj = std::make_unique<TLocalizer>();
    return *LocalizerObj;
}

TInfoAusgabe& TServices::Info()
{
    if (!InfoObj)
        InfoObj = std::make_unique<TInfoAusgabe>();
    return *InfoObj;
}

TDefaultWerte& TServices::DefaultWerte()
{
    if (!DefaultWerteObj)
        DefaultWerteObj = std::make_unique<TDefaultWerte>();
    return *DefaultWerteObj;
}

const TFileInfo& TServices::FileInfo()
{
    if (!FileInfoObj)
        FileInfoObj = std::make_unique<TFileInfo>();
    return *FileInfoObj;
}

TBildmanager& TServices::BildManager()
{
    if (!BildManagerObj)
        BildManagerObj = std::make_unique<TBildmanager>();
    return *BildManagerObj;
}

TUndoManager& TServices::UndoManager()
{
    if (!UndoManagerObj)
        UndoManagerObj = std::make_unique<TUndoManager>();
    return *UndoManagerObj;
}

TPrinterSupport& TServices::PrinterSupport()
{
    // The whole printing chain (support, targets and backend) is built together on first use.
    if (!PrinterSupportObj)
        PrinterSupportObj = std::make_unique<TPrinterSupport>(
            std::make_unique<TPrintTargets>(std::make_unique<TCupsBackend>()));
    return *PrinterSupportObj;
}

IPrompter& TServices::Prompter()
{
    return *PrompterObj;
}

void TServices::SetPrompter(std::unique_ptr<IPrompter> prompter)
{
    // Null puts back the console prompter, so Prompter always has an object.
    PrompterObj = prompter ? std::move(prompter) : std::make_unique<TConsolePrompter>();
}
