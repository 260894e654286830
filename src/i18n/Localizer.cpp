/*
 * Holds the interface texts of the current language and answers lookups, falling back from the
 * loaded table to texts registered in code, then to the German table, then to a given default.
 * SwitchLanguage loads a table beside the current one and commits it only once it reads. It then
 * reloads Qt's own translations, refills the runtime translator that answers Qt's key and button
 * names, and asks each registered form to retranslate. In resource-write mode, switching is
 * refused and the destructor merges the table and all registered texts into a UTF-8 collection
 * file beside the executable.
 */
#include "i18n/Localizer.h"

#include "base/Codec1252.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Prompts.h"
#include "base/ServiceSlot.h"
#include "base/VQRegistry.h"
#include "base/WaitCursor.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTranslator>

#include <cstdio>

#include <algorithm>

// Order gives the table ids: index 0 is German and the master, index n is resource table 100+n.
// The numbers are matched against PrimaryLanguageFromLocaleName; "cro" and "ser" share one, so a
// search finds "cro" first.
const std::array<TLanguageInfo, LanguageCount> Languages = {{
    {"deu", 0x07}, {"eng", 0x09}, {"fra", 0x0C}, {"ita", 0x10}, {"spa", 0x0A}, {"por", 0x16},
    {"pol", 0x15}, {"ung", 0x0E}, {"cze", 0x05}, {"ned", 0x13}, {"fin", 0x0B}, {"cro", 0x1A},
    {"ser", 0x1A}, {"rum", 0x18}, {"gre", 0x08}, {"rus", 0x19}, {"swe", 0x1D}, {"nor", 0x14},
    {"dan", 0x06}, {"slo", 0x24}, {"slk", 0x1B}, {"trk", 0x1F},
}};

// Returns the number of Languages' PrimaryLanguage field for a locale name, or -1 when the
// language is not one of the tables'.
int PrimaryLanguageFromLocaleName(const QString& name)
{
    // Drops the codeset and modifier: "sr_RS.UTF-8@latin" becomes "sr_RS".
    QString lang = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // Drops the territory under either separator and lower-cases, so "pt-BR" and "PT_br" both give
    // "pt"; "C" and "POSIX" give names the hash lacks.
    lang = lang.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    // Several codes share one number: hr, sr and bs map to 0x1A, and nb, nn and no to 0x14.
    static const QHash<QString, int> primary = {
        {QStringLiteral("de"), 0x07}, {QStringLiteral("en"), 0x09}, {QStringLiteral("fr"), 0x0C},
        {QStringLiteral("it"), 0x10}, {QStringLiteral("es"), 0x0A}, {QStringLiteral("pt"), 0x16},
        {QStringLiteral("pl"), 0x15}, {QStringLiteral("hu"), 0x0E}, {QStringLiteral("cs"), 0x05},
        {QStringLiteral("nl"), 0x13}, {QStringLiteral("fi"), 0x0B}, {QStringLiteral("hr"), 0x1A},
        {QStringLiteral("sr"), 0x1A}, {QStringLiteral("bs"), 0x1A}, {QStringLiteral("ro"), 0x18},
        {QStringLiteral("el"), 0x08}, {QStringLiteral("ru"), 0x19}, {QStringLiteral("sv"), 0x1D},
        {QStringLiteral("nb"), 0x14}, {QStringLiteral("nn"), 0x14}, {QStringLiteral("no"), 0x14},
        {QStringLiteral("da"), 0x06}, {QStringLiteral("sl"), 0x24}, {QStringLiteral("sk"), 0x1B},
        {QStringLiteral("tr"), 0x1F},
    };
    return primary.value(lang, -1);
}

int SystemPrimaryLanguage()
{
    // The first of these that is set decides, as for the C library.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // qEnvironmentVariable gives an empty string for an unset variable, so unset and empty are
        // treated alike.
        const QString v = qEnvironmentVariable(var);
        // Only the first non-empty variable is read: an unknown LC_ALL returns -1 even if LANG
        // names a known language.
        if (!v.isEmpty())
            return PrimaryLanguageFromLocaleName(v);
    }
    return -1;
}

// Answers Qt's own texts (key names in shortcuts, standard buttons) with the
// runtime texts of the current language.
class TRuntimeTranslator : public QTranslator {
public:
    // Filled from kQtTexts, once with German in the constructor and again on each switch by
    // TranslateRuntimeTexts.
    QHash<QString, QString> Texts; // "context\x1fsource" -> text

    // Reporting non-empty keeps Qt asking this translator although no .qm file is loaded into it.
    bool isEmpty() const override { return false; }
    // Disambiguation and plural count are ignored; one text serves every form.
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override
    {
        // A missing context or source yields a null string, which Qt treats as untranslated.
        if (!context || !sourceText)
            return {};
        // Unknown pairs also give a null string, leaving them to the translators installed
        // earlier, such as qtbase.
        return Texts.value(QString::fromLatin1(context) + QChar(0x1F) + QString::fromLatin1(sourceText));
    }
};

namespace {

struct RuntimeKey {
    const char* Key;
    const char* German;
};

// Registered at creation, so Translate finds them in any language.
constexpr RuntimeKey kRegisteredRuntimeKeys[] = {
    {"XSmkcBkSp", "Rück"},      {"XSmkcTab", "Tab"},        {"XSmkcEsc", "Esc"},
    {"XSmkcEnter", "Enter"},    {"XSmkcSpace", "Leertaste"}, {"XSmkcPgUp", "BildAuf"},
    {"XSmkcPgDn", "BildAb"},    {"XSmkcEnd", "Ende"},       {"XSmkcHome", "Pos1"},
    {"XSmkcLeft", "Links"},     {"XSmkcUp", "Nach oben"},   {"XSmkcRight", "Rechts"},
    {"XSmkcDown", "Nach unten"}, {"XSmkcIns", "Einfg"},     {"XSmkcDel", "Entf"},
    {"XSmkcShift", "Umsch+"},   {"XSmkcCtrl", "Strg+"},     {"XSmkcAlt", "Alt+"},
    {"XSModuleAccessViolation", "Zugriffsverletzung bei Adresse %p in Modul '%s'. %s von Adresse %p"},
};

// The runtime library's own German texts until the first switch; the
// language tables carry these keys.
constexpr RuntimeKey kTableRuntimeKeys[] = {
    {"IDS_mtWarning", "Warnung"},      {"IDS_mtError", "Fehler"},
    {"IDS_mtInformation", "Information"}, {"IDS_mtConfimation", "Bestätigung"},
    {"IDS_mbYes", "&Ja"},              {"IDS_mbNo", "&Nein"},
    {"IDS_mbOK", "OK"},                {"IDS_mbCancel", "Abbrechen"},
    {"IDS_mbHelp", "&Hilfe"},          {"IDS_mbAbort", "&Abbrechen"},
    {"IDS_mbRetry", "&Wiederholen"},   {"IDS_mbIgnore", "&Ignorieren"},
    {"IDS_mbAll", "&Alle"},            {"IDS_mbNoToAll", "Alle N&ein"},
    {"IDS_mbYesToAll", "A&lle Ja"},
};

// Which of Qt's texts each runtime key stands for.
struct QtText {
    // Runtime key whose translation supplies the text.
    const char* Key;
    const char* Context;
    const char* Source;
    // For modifier names: the tables write "Strg+" but Qt asks for "Ctrl" alone, so the trailing
    // "+" is removed.
    bool StripPlus;
};
// One key may stand for several Qt texts, as XSmkcEnter does for both Return and Enter. Keys with
// no entry here, such as IDS_mbAll, reach Qt in no form.
constexpr QtText kQtTexts[] = {
    {"XSmkcBkSp", "QShortcut", "Backspace", false}, {"XSmkcTab", "QShortcut", "Tab", false},
    {"XSmkcEsc", "QShortcut", "Esc", false},        {"XSmkcEnter", "QShortcut", "Return", false},
    {"XSmkcEnter", "QShortcut", "Enter", false},    {"XSmkcSpace", "QShortcut", "Space", false},
    {"XSmkcPgUp", "QShortcut", "PgUp", false},      {"XSmkcPgDn", "QShortcut", "PgDown", false},
    {"XSmkcEnd", "QShortcut", "End", false},        {"XSmkcHome", "QShortcut", "Home", false},
    {"XSmkcLeft", "QShortcut", "Left", false},      {"XSmkcUp", "QShortcut", "Up", false},
    {"XSmkcRight", "QShortcut", "Right", false},    {"XSmkcDown", "QShortcut", "Down", false},
    {"XSmkcIns", "QShortcut", "Ins", false},        {"XSmkcDel", "QShortcut", "Del", false},
    {"XSmkcShift", "QShortcut", "Shift", true},     {"XSmkcCtrl", "QShortcut", "Ctrl", true},
    {"XSmkcAlt", "QShortcut", "Alt", true},
    {"IDS_mbYes", "QPlatformTheme", "&Yes", false}, {"IDS_mbNo", "QPlatformTheme", "&No", false},
    {"IDS_mbOK", "QPlatformTheme", "OK", false},    {"IDS_mbCancel", "QPlatformTheme", "Cancel", false},
    {"IDS_mbHelp", "QPlatformTheme", "Help", false}, {"IDS_mbAbort", "QPlatformTheme", "Abort", false},
    {"IDS_mbRetry", "QPlatformTheme", "Retry", false}, {"IDS_mbIgnore", "QPlatformTheme", "Ignore", false},
    {"IDS_mbNoToAll", "QPlatformTheme", "N&o to All", false},
    {"IDS_mbYesToAll", "QPlatformTheme", "Yes to &All", false},
};

// Section of texts that belong to no form; Translate and the runtime keys use it.
const QString kDefault = QStringLiteral("Default");

// Lookups that miss the table of the current language; translators and
// tests switch it on with QT_LOGGING_RULES="lumarbo.i18n.info=true".
Q_LOGGING_CATEGORY(lcI18n, "lumarbo.i18n", QtWarningMsg)

// Qt's language of each table id. The three-letter codes of the table
// list are not all ISO 639 codes ("ned", "cro", "ung" ...), so they cannot
// be looked up by code.
QLocale::Language QtLanguage(int id)
{
    // Must stay in the order of Languages.
    static constexpr QLocale::Language languages[LanguageCount] = {
        QLocale::German,    QLocale::English,   QLocale::French,     QLocale::Italian,   QLocale::Spanish,
        QLocale::Portuguese, QLocale::Polish,   QLocale::Hungarian,  QLocale::Czech,     QLocale::Dutch,
        QLocale::Finnish,   QLocale::Croatian,  QLocale::Serbian,    QLocale::Romanian,  QLocale::Greek,
        QLocale::Russian,   QLocale::Swedish,   QLocale::NorwegianBokmal, QLocale::Danish, QLocale::Slovenian,
        QLocale::Slovak,    QLocale::Turkish,
    };
    // AnyLanguage makes LoadQtTexts load no Qt translation.
    return id >= 0 && id < LanguageCount ? languages[id] : QLocale::AnyLanguage;
}

} // namespace

// The table source reads resource ":/lang/<100+id>", so id 2 reads ":/lang/102". Called with a
// null buffer it only tells whether the table exists, which is how LanguageAvailable and
// SelectInitialLanguage probe cheaply.
TLocalizer::TLocalizer()
    : TableSource([](int id, QByteArray* bytes) {
        QFile f(QStringLiteral(":/lang/%1").arg(100 + id));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        if (bytes)
            *bytes = f.readAll();
        return true;
    })
    , SystemLanguage(&SystemPrimaryLanguage)
    , Runtime(std::make_unique<TRuntimeTranslator>())
{
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    // Only the first argument counts, in any letter case, e.g. "lumarbo /reswrite".
    ResWriteMode = args.size() > 1 && args.at(1).compare(QLatin1String("/RESWRITE"), Qt::CaseInsensitive) == 0;

    // Registered first so SwitchLanguage can word its failure even before any table has loaded.
    RegisterFormText(QStringLiteral("Localizer"), QStringLiteral("NoLanguageFile"),
                     QStringLiteral("Die Sprache wird nicht unterstützt"));
    for (const RuntimeKey& k : kRegisteredRuntimeKeys)
        RegisterFormText(kDefault, QString::fromUtf8(k.Key), QString::fromUtf8(k.German));

    // Until the first switch the runtime texts are the built-in German ones.
    for (const QtText& q : kQtTexts) {
        QString text;
        // Registered keys are searched first and table keys second, so a key in both lists takes
        // the table key's German.
        for (const RuntimeKey& k : kRegisteredRuntimeKeys)
            if (qstrcmp(k.Key, q.Key) == 0)
                text = QString::fromUtf8(k.German);
        for (const RuntimeKey& k : kTableRuntimeKeys)
            if (qstrcmp(k.Key, q.Key) == 0)
                text = QString::fromUtf8(k.German);
        // "Strg+" becomes "Strg"; a text without the plus is kept as it is.
        if (q.StripPlus && text.endsWith(QLatin1Char('+')))
            text.chop(1);
        Runtime->Texts.insert(QString::fromLatin1(q.Context) + QChar(0x1F) + QString::fromLatin1(q.Source), text);
    }
    // German Qt translations are installed before Runtime, so Runtime, installed last, is asked
    // first.
    LoadQtTexts(0);
    // Without an application object nothing is installed; lookups through Translate still work.
    if (QCoreApplication::instance())
        QCoreApplication::installTranslator(Runtime.get());
}

void TLocalizer::LoadQtTexts(int id)
{
    // Qt's own dialogs (file dialogs, colour dialog) speak the interface
    // language through Qt's translations where the system has them; our
    // runtime texts, installed later, are asked first.
    if (!QCoreApplication::instance())
        return;
    // The old translator is removed before its object is replaced, so Qt never holds a pointer to
    // a destroyed translator.
    if (QtBase)
        QCoreApplication::removeTranslator(QtBase.get());
    QtBase = std::make_unique<QTranslator>();
    const QLocale::Language language = QtLanguage(id);
    // Loads the file "qtbase_<locale name>" from Qt's translation folder, trying less specific
    // locale names as QTranslator::load does.
    if (language == QLocale::AnyLanguage ||
        !QtBase->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // With no file for the language, Qt's dialogs keep their English source texts.
        QtBase.reset();
        return;
    }
    // Installing this after Runtime places qtbase in front of it, so SwitchLanguage must reinstall
    // Runtime afterwards, as TranslateRuntimeTexts does.
    QCoreApplication::installTranslator(QtBase.get());
}

TLocalizer::~TLocalizer()
{
    if (ResWriteMode) {
        try {
            // The collection includes the table of the language current at exit.
            WriteCollection();
        } catch (const Exception& e) {
            // The program is ending; stderr is where the translator who
            // asked for the collection still looks.
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    // Removing both translators before the members are destroyed keeps Qt from holding dangling
    // pointers.
    if (QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(Runtime.get());
        if (QtBase)
            QCoreApplication::removeTranslator(QtBase.get());
    }
}

// Keeps line breaks out of single ini lines: "a\r\nb" becomes "a#13##10#b".
QString TLocalizer::EncodeEscapes(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\r'), QStringLiteral("#13#"));
    r.replace(QLatin1Char('\n'), QStringLiteral("#10#"));
    return r;
}

// Reverses EncodeEscapes; any literal "#13#" or "#10#" in a table value also turns into a line
// break.
QString TLocalizer::DecodeEscapes(const QString& s)
{
    QString r = s;
    r.replace(QStringLiteral("#13#"), QStringLiteral("\r"));
    r.replace(QStringLiteral("#10#"), QStringLiteral("\n"));
    return r;
}

bool TLocalizer::LoadTable(int id, TMyMemIniFile& into) const
{
    // An empty TableSource fails here as well as a bad id.
    if (id < 0 || id >= LanguageCount || !TableSource)
        return false;
    QByteArray bytes;
    // Fewer than two bytes cannot hold a byte-order mark or a single wide character, so they count
    // as no table.
    if (!TableSource(id, &bytes) || bytes.size() < 2)
        return false;
    into.LoadFromWideBytes(bytes);
    // A table that parsed into no section is rejected, so SwitchLanguage keeps the current
    // language.
    return !into.ReadSections().isEmpty();
}

const TMyMemIniFile& TLocalizer::GermanTable() const
{
    // Loaded on first use and cached; if loading fails, the empty table stays cached and is not
    // loaded again.
    if (!German) {
        German = std::make_unique<TMyMemIniFile>();
        LoadTable(0, *German);
    }
    return *German;
}

void TLocalizer::ReportMiss(const QString& section, const QString& key) const
{
    // Before the first switch there is no table to miss.
    if (LanguageTable.ReadSections().isEmpty())
        return;
    // Logged only when the lcI18n info level is enabled, as "fra lacks [Default] XSmkcTab".
    qCInfo(lcI18n).noquote() << LanguageCode(CurrentLanguage) << "lacks" << QStringLiteral("[%1] %2").arg(section, key);
    // Called for each miss, before any fallback is tried.
    if (OnMissedLookup)
        OnMissedLookup(section, key);
}

bool TLocalizer::FindInTable(const QString& section, const QString& key, QString& value) const
{
    // An entry holding MissingMarker counts as absent, so it falls through to the registered and
    // German texts.
    return LanguageTable.FindString(section, key, value) && value != QLatin1String(MissingMarker);
}

QString TLocalizer::Lookup(const QString& section, const QString& key, const QString& def) const
{
    QString v;
    // A hit is decoded and returned without reporting.
    if (FindInTable(section, key, v))
        return DecodeEscapes(v);
    // Reported even when a later fallback supplies the text, since the miss is about the current
    // table.
    ReportMiss(section, key);
    if (DefaultTexts.FindString(section, key, v) && v != QLatin1String(MissingMarker))
        return DecodeEscapes(v);
    if (GermanTable().FindString(section, key, v) && v != QLatin1String(MissingMarker))
        return DecodeEscapes(v);
    // The default is decoded too, so it may be written with "#13#" and "#10#".
    return DecodeEscapes(def);
}

QString TLocalizer::Translate(const QString& key) const
{
    return Lookup(kDefault, key, QString::fromLatin1(NoDefault));
}

QString TLocalizer::TranslateFormText(const QString& formClass, const QString& key) const
{
    return Lookup(formClass, key, QString::fromLatin1(NoDefault));
}

// Formats the translated text with args; the key doubles as default text, so an unknown key is
// formatted itself.
QString TLocalizer::TranslateFmt(const QString& section, const QString& key, const QVariantList& args) const
{
    QString out;
    // TryFormat rejects a translation whose placeholders do not fit args; then the German text is
    // tried.
    if (TryFormat(Lookup(section, key, key), args, out))
        return out;
    QString german;
    // Registered texts come before the German table here, the same order Lookup uses.
    if (!DefaultTexts.FindString(section, key, german) && !GermanTable().FindString(section, key, german))
        german = key;
    // Format is applied to the German text without a check, since the German text is taken as the
    // reference for args.
    return Format(DecodeEscapes(german), args);
}

// The text is its own key, so Translate(text) returns it until a table supplies another.
void TLocalizer::RegisterText(const QString& text)
{
    RegisterFormText(kDefault, text, text);
}

void TLocalizer::RegisterSectionText(const QString& section, const QString& text)
{
    RegisterFormText(section, text, text);
}

void TLocalizer::RegisterFormText(const QString& formClass, const QString& key, const QString& text)
{
    // Both key and text are escaped, so a registered key with a line break matches the escaped key
    // of a table.
    DefaultTexts.WriteString(formClass, EncodeEscapes(key), EncodeEscapes(text));
}

// Same as RegisterText but in the section of formClass.
void TLocalizer::RegisterFormText(const QString& formClass, const QString& text)
{
    RegisterFormText(formClass, text, text);
}

bool TLocalizer::LanguageAvailable(int id) const
{
    // Ids above 31 have no bit in the 32-bit enable mask.
    if (id < 0 || id > 31 || id >= LanguageCount)
        return false;
    // A table that exists is still unavailable while its bit is clear.
    if (!(EnabledLanguages & (std::uint32_t(1) << id)))
        return false;
    // Probes existence only; the table is read later by LoadTable.
    return TableSource && TableSource(id, nullptr);
}

// Empty for ids outside the table list.
QString TLocalizer::LanguageCode(int id)
{
    if (id < 0 || id >= LanguageCount)
        return QString();
    return QString::fromLatin1(Languages[std::size_t(id)].Code);
}

QString TLocalizer::ManualFileName(int id) const
{
    const QFileInfo exe(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QStringLiteral("lumarbo"));
    // Cuts at the first dot: "/opt/x/lumarbo.bin" with id 1 gives "/opt/x/lumarbo_eng.pdf".
    const QString base = exe.fileName().section(QLatin1Char('.'), 0, 0);
    return exe.absolutePath() + QLatin1Char('/') + base + QLatin1Char('_') + LanguageCode(id)
           + QStringLiteral(".pdf");
}

// May throw Exception when the table exists but cannot be read; refused and unavailable switches
// only show a message.
void TLocalizer::SwitchLanguage(int id)
{
    TWaitCursor wait;
    // Checked first: in resource-write mode the collection must hold the starting table, so
    // switching is refused.
    if (ResWriteMode) {
        ::Prompter().ShowMessage(
            QStringLiteral("Sprachumschaltung nicht möglich, da Resourcenschreibmodus aktiviert ist"));
        return;
    }
    if (!LanguageAvailable(id)) {
        ::Prompter().ShowMessage(QStringLiteral("Ausgewählte Sprache steht nicht zur Verfügung"));
        return;
    }
    // Load beside the current table: a table that cannot be read leaves the
    // current language intact.
    TMyMemIniFile table;
    // Lookup runs against the old table here, so the message comes in the current language.
    if (!LoadTable(id, table))
        throw Exception(Lookup(QStringLiteral("Localizer"), QStringLiteral("NoLanguageFile"),
                               QString::fromLatin1(NoDefault))
                        + QStringLiteral(": ") + LanguageCode(id));
    // The language and table change together only after a successful load.
    CurrentLanguage = id;
    LanguageTable = std::move(table);

    // Cleared so StyleGlyph redraws its letters for the new language.
    for (QImage& g : Glyphs)
        g = QImage();
    // Must run before TranslateRuntimeTexts, whose reinstall moves Runtime back in front of the
    // new qtbase translator.
    LoadQtTexts(id);
    TranslateRuntimeTexts();
    // A form may close itself while being translated; work on a copy.
    const std::vector<ITranslatableForm*> forms = Forms;
    // The membership check skips forms that an earlier Retranslate removed, so none is called
    // after removal.
    for (ITranslatableForm* f : forms)
        if (std::find(Forms.begin(), Forms.end(), f) != Forms.end())
            f->Retranslate();
}

void TLocalizer::TranslateRuntimeTexts()
{
    for (const QtText& q : kQtTexts) {
        // A key the new table lacks falls back through Lookup to the registered German text.
        QString text = Translate(QString::fromLatin1(q.Key));
        // Same stripping as in the constructor, so "Strg+" reaches Qt as "Strg".
        if (q.StripPlus && text.endsWith(QLatin1Char('+')))
            text.chop(1);
        Runtime->Texts.insert(QString::fromLatin1(q.Context) + QChar(0x1F) + QString::fromLatin1(q.Source), text);
    }
    // Re-installing makes Qt send LanguageChange, so open widgets re-read
    // key names and button texts.
    if (QCoreApplication::instance()) {
        // A translator already installed is not added twice, so it is removed before being
        // installed again.
        QCoreApplication::removeTranslator(Runtime.get());
        QCoreApplication::installTranslator(Runtime.get());
    }
}

QString TLocalizer::RuntimeText(const QString& key) const
{
    // An empty table means no switch has happened yet; the built-in German is used, because the
    // German table may word these keys differently.
    if (LanguageTable.ReadSections().isEmpty()) {
        for (const RuntimeKey& k : kTableRuntimeKeys)
            if (key == QLatin1String(k.Key))
                return QString::fromUtf8(k.German);
    }
    return Translate(key);
}

void TLocalizer::SelectInitialLanguage()
{
    // -99 marks an absent value.
    int id = VQRegistry().ReadInteger(QString(), QStringLiteral("Sprache"), -99);
    // A stored id out of range is treated as absent, leaving the choice to the system language.
    if (id < 0 || id >= LanguageCount)
        id = -99;
    if (id == -99) {
        // SystemLanguage may be replaced, e.g. by tests, or emptied, which counts as no system
        // language.
        const int primary = SystemLanguage ? SystemLanguage() : -1;
        int found = -1;
        // First match wins: a Serbian system ("sr", 0x1A) selects "cro" at index 11, not "ser" at
        // index 12.
        for (int i = 0; i < LanguageCount; ++i)
            if (Languages[std::size_t(i)].PrimaryLanguage == primary) {
                found = i;
                break;
            }
        // With no usable system language the function returns without switching, keeping the
        // current language or the built-in German.
        if (found < 0 || !(EnabledLanguages & (std::uint32_t(1) << found)) || !TableSource
            || !TableSource(found, nullptr))
            return;
        id = found;
    }
    try {
        // A stored id whose bit is clear falls back to German, index 0.
        SwitchLanguage((EnabledLanguages & (std::uint32_t(1) << id)) ? id : 0);
    } catch (const Exception&) {
        // At start-up the program goes on in the built-in German.
    }
}

void TLocalizer::SetEnabledLanguages(std::uint32_t set)
{
    EnabledLanguages = set;
    // A current language outside the mask or disabled by the new set triggers a fresh selection;
    // otherwise the language stays.
    if (CurrentLanguage < 0 || CurrentLanguage > 31 || !(EnabledLanguages & (std::uint32_t(1) << CurrentLanguage)))
        SelectInitialLanguage();
}

QImage TLocalizer::StyleGlyph(int index) const
{
    // Index 0 is bold, 1 italic and 2 underline; other indexes give a null image.
    if (index < 0 || index > 2)
        return QImage();
    if (Glyphs[std::size_t(index)].isNull()) {
        // Letters for bold, italic, underline as the language names them.
        static const QHash<QString, QString> letters = {
            {QStringLiteral("deu"), QStringLiteral("FKU")}, {QStringLiteral("eng"), QStringLiteral("BIU")},
            {QStringLiteral("fra"), QStringLiteral("GIS")}, {QStringLiteral("ita"), QStringLiteral("GCS")},
            {QStringLiteral("spa"), QStringLiteral("NCS")}, {QStringLiteral("por"), QStringLiteral("NIS")},
            {QStringLiteral("ned"), QStringLiteral("VCO")}, {QStringLiteral("dan"), QStringLiteral("FKU")},
        };
        // Languages without an entry use "BIU": Polish italic draws "I", German italic "K".
        const QString set = letters.value(LanguageCode(CurrentLanguage), QStringLiteral("BIU"));
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // QPainter needs a GUI application to draw text; otherwise a transparent image is cached
        // until the next switch clears it.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QPainter p(&img);
            QFont f(QStringLiteral("Arial"));
            f.setPixelSize(13);
            f.setBold(index == 0);
            f.setItalic(index == 1);
            f.setUnderline(index == 2);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, set.mid(index, 1));
        }
        // Cached until SwitchLanguage clears Glyphs.
        Glyphs[std::size_t(index)] = img;
    }
    return Glyphs[std::size_t(index)];
}

// Adding a form already present has no effect, so each form is retranslated once per switch.
void TLocalizer::AddForm(ITranslatableForm* form)
{
    if (std::find(Forms.begin(), Forms.end(), form) == Forms.end())
        Forms.push_back(form);
}

// Removes every entry equal to form; an absent form leaves the list unchanged.
void TLocalizer::RemoveForm(ITranslatableForm* form)
{
    Forms.erase(std::remove(Forms.begin(), Forms.end(), form), Forms.end());
}

QString TLocalizer::CollectionFileName() const
{
    const QFileInfo exe(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QStringLiteral("lumarbo"));
    // Cuts at the last dot: "lumarbo.exe" gives "lumarbo.txt" beside it, unlike ManualFileName.
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".txt");
}

void TLocalizer::WriteCollection() const
{
    // Throws Exception when the file cannot be written.
    WriteCollection(CollectionFileName());
}

void TLocalizer::WriteCollection(const QString& fileName) const
{
    // Starts from the current table, then appends every registered text by section.
    TMyMemIniFile collected = LanguageTable;
    for (const QString& section : DefaultTexts.ReadSections())
        collected.AppendLines(section, DefaultTexts.ReadSectionValues(section));

    // An existing collection is read first, so entries from earlier runs are kept and new ones
    // merged in.
    TMyMemIniFile file;
    QFile in(fileName);
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.readAll();
        // A UTF-16LE byte-order mark selects the wide form; any other content, including the UTF-8
        // form this function writes, goes through the stream loader.
        if (bytes.startsWith("\xFF\xFE")) {
            file.LoadFromWideBytes(bytes);
        } else {
            QBuffer buf;
            buf.setData(bytes);
            buf.open(QIODevice::ReadOnly);
            file.LoadFromStream(buf);
        }
    }
    for (const QString& section : collected.ReadSections())
        for (const QString& line : collected.ReadSectionValues(section)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Lines without "=" carry no entry and are dropped.
            if (eq < 0)
                continue;
            // Only the first "=" splits, so values may contain "=".
            file.WriteString(section, line.left(eq), line.mid(eq + 1));
        }
    // UTF-8 keeps what no 8-bit code page holds (the narrow no-break space
    // of French typography); the byte-order mark tells the reader.
    QString text;
    // Each section is written with CRLF line ends and a blank line after it.
    for (const QString& section : file.ReadSections()) {
        text += QLatin1Char('[') + section + QStringLiteral("]\r\n");
        for (const QString& line : file.ReadSectionValues(section))
            text += line + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps the old collection.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") != 3 || out.write(text.toUtf8()) < 0
        || !out.commit())
        throw Exception(QStringLiteral("Die Sammlung \"%1\" kann nicht geschrieben werden: %2")
                            .arg(fileName, out.errorString()));
}

// Whether a TLocalizer is installed; InterfaceLocale checks this before calling Localizer.
bool HasLocalizer()
{
    return TServiceSlot<TLocalizer>::Installed();
}

// Returns the installed instance; callers that may run without it check HasLocalizer first.
TLocalizer& Localizer()
{
    return TServiceSlot<TLocalizer>::Get();
}
