/*
 * Runs a PNG export from the user interface. It first asks before replacing files the export would
 * overwrite. It then calls ExportSpreadsAsPng with either the caller's progress callback or a
 * modal progress dialog, and its return value tells whether the user declined or cancelled. The
 * other functions keep the chosen folder and resolution in the settings and read them back with
 * fallbacks.
 */
#include "render/ui/PngExportRunner.h"

#include "base/Prompts.h"
#include "base/VQRegistry.h"
#include "i18n/Localizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("TPngExport");
const QString kSettings = QStringLiteral("Export");

constexpr const char* kTexts[] = {
    "Seite %d von %d wird exportiert",
    "Abbrechen",
    "Im Ordner \"%s\" gibt es schon %d Datei(en) mit den Namen der Seiten. Sollen sie ersetzt werden?",
};

// Looks the German text up in this section. When the key is not yet among the default texts, all
// three kTexts are registered at once, so the first use of any one registers the rest. With
// arguments, the text is formatted through TranslateFmt.
QString Text(const char* german, const QVariantList& args = {})
{
    const QString key = QString::fromUtf8(german);
    TLocalizer& loc = Localizer();
    QString known;
    if (!loc.DefaultTexts.FindString(kSection, key, known))
        for (const char* t : kTexts)
            loc.RegisterSectionText(kSection, QString::fromUtf8(t));
    return args.isEmpty() ? loc.Lookup(kSection, key, key) : loc.TranslateFmt(kSection, key, args);
}

} // namespace

bool RunPngExport(QWidget* owner, TFBDocument& document, const QString& folder, int dpi,
                  const TExportProgress& progress)
{
    const QStringList paths = ExportFilePaths(document, folder);
    // Uses the names the export will write, so only files it would replace are counted.
    const auto existing = std::count_if(paths.begin(), paths.end(), [](const QString& p) { return QFileInfo::exists(p); });
    if (existing > 0) {
        const QString question = Text(
            "Im Ordner \"%s\" gibt es schon %d Datei(en) mit den Namen der Seiten. Sollen sie ersetzt werden?",
            {QDir::toNativeSeparators(folder), int(existing)});
        if (Prompter().MessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
            return false;
    }
    bool cancelled = false;
    if (progress) {
        // The caller's callback is wrapped only to remember whether it asked to stop.
        ExportSpreadsAsPng(document, folder, dpi, [&](int spread, int count) {
            cancelled = !progress(spread, count);
            return !cancelled;
        });
        return !cancelled;
    }
    QProgressDialog window(owner);
    window.setWindowModality(Qt::WindowModal);
    window.setMinimumDuration(0);
    // With auto close and auto reset off, reaching the maximum neither resets nor hides the
    // window.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setCancelButtonText(Text("Abbrechen"));
    window.setWindowTitle(ProgramTitle());
    window.setMinimumWidth(320);
    ExportSpreadsAsPng(document, folder, dpi, [&](int spread, int count) {
        // The count is known only once the export calls back, so the range is set on every call.
        window.setMaximum(count);
        window.setLabelText(Text("Seite %d von %d wird exportiert", {spread + 1, count}));
        window.setValue(spread);
        // The window repaints and its Cancel is heard between spreads.
        QCoreApplication::processEvents();
        cancelled = window.wasCanceled();
        return !cancelled;
    });
    return !cancelled;
}

int StoredExportDpi()
{
    const int dpi = VQRegistry().ReadInteger(kSettings, QStringLiteral("Aufloesung"), kExportDefaultDpi);
    // A stored value outside the allowed range, such as 5, falls back to the default.
    return dpi >= kExportMinDpi && dpi <= kExportMaxDpi ? dpi : kExportDefaultDpi;
}

QString StoredExportFolder()
{
    const QString folder = VQRegistry().ReadString(kSettings, QStringLiteral("Ordner"), QString());
    // An empty stored folder gives the user's pictures folder.
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : folder;
}

void StoreExportChoice(const QString& folder, int dpi)
{
    VQRegistry().WriteString(kSettings, QStringLiteral("Ordner"), folder);
    VQRegistry().WriteInteger(kSettings, QStringLiteral("Aufloesung"), dpi);
}
