// The six interface languages over the real tables and every window: what
// the collection finds is in the master, no lookup misses, access keys do
// not clash, and Qt's own texts follow the language.
#include "app/ui/Application.h"
#include "app/ui/FormCatalog.h"
#include "app/ui/Mainform.h"
#include "base/Errors.h"
#include "base/VQRegistry.h"
#include "i18n/LanguageCheck.h"
#include "i18n/Localizer.h"
#include "storage/DataFile.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

const QString kMaster = QStringLiteral(LUMARBO_TESTS_DIR "/../resources/lang/100.ini");
constexpr int kShipped[] = {0, 1, 2, 3, 4, 9};

// What a button, label, group box or tab widget shows.
QStringList OwnTexts(QWidget* w)
{
    QStringList texts;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        texts << b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        texts << l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        texts << g->title();
    else if (auto* t = qobject_cast<QTabWidget*>(w))
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    return texts;
}

// Every text a window shows.
QStringList ShownTexts(QWidget* form)
{
    QStringList texts;
    texts << form->windowTitle();
    for (QAction* a : form->findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        texts << w->toolTip() << OwnTexts(w);
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    }
    return texts;
}

// The groups of texts among which an access key must be unique: the menu
// bar, each menu, and each dialog's buttons, tabs, group boxes and labels
// that lead to a field. The main window's panels are forms of their own.
std::vector<std::pair<QString, QStringList>> AccessKeyGroups(QWidget* form, const QString& formClass)
{
    std::vector<std::pair<QString, QStringList>> groups;
    if (auto* master = qobject_cast<TMaster*>(form)) {
        QStringList bar;
        for (QAction* a : master->menuBar()->actions())
            bar << a->text();
        groups.push_back({QStringLiteral("menu bar"), bar});
        for (QMenu* m : master->findChildren<QMenu*>()) {
            QStringList items;
            for (QAction* a : m->actions())
                if (!a->isSeparator())
                    items << a->text();
            groups.push_back({QStringLiteral("menu ") + m->title(), items});
        }
        return groups;
    }
    QStringList texts;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // A label's access key is pressed only when it leads to a field.
        if (auto* l = qobject_cast<QLabel*>(w); w->window() != form || (l && !l->buddy()))
            continue;
        texts << OwnTexts(w);
    }
    groups.push_back({formClass, texts});
    return groups;
}

} // namespace

// Run the program's "/RESWRITE" collection over every window and the
// start-up registrations: every text it finds must be in the master, or no
// translator would ever see it.
TEST(Languages, CollectionOfEveryWindowIsInTheMaster)
{
    TTestServices env;
    TLocalizer& loc = env.Services().Localizer();
    loc.ResWriteMode = true;
    RegisterProgramTexts(loc);
    {
        TFormStandIns standIns;
        for (const TFormEntry& f : FormCatalog())
            f.Create(standIns);
    }
    const QString file = env.TempPath(QStringLiteral("collection.txt"));
    loc.WriteCollection(file);
    loc.ResWriteMode = false;

    const TRawTable collected = ReadTableFile(file);
    const TRawTable master = ReadTableFile(kMaster);
    QStringList lacking;
    for (const TTableSection& s : collected.Sections)
        for (const TTableEntry& e : s.Entries)
            if (!master.Find(s.Name, e.Key))
                lacking << QStringLiteral("[%1] %2=%3").arg(s.Name, e.Key, e.Value);
    EXPECT_TRUE(lacking.isEmpty()) << "not in 100.ini:\n" << qPrintable(lacking.join(QLatin1Char('\n')));

    // Keys only code reaches at run time (messages of rare failures) are
    // not collected; they are named for whoever tidies the master.
    QStringList uncollected;
    for (const TTableSection& s : master.Sections)
        for (const TTableEntry& e : s.Entries)
            if (!collected.Find(s.Name, e.Key))
                uncollected << QStringLiteral("[%1] %2").arg(s.Name, e.Key);
    if (!uncollected.isEmpty())
        std::printf("Master keys no window or start-up registration collects:\n%s\n",
                    qPrintable(uncollected.join(QLatin1Char('\n'))));
}

TEST(Languages, CollectionIsUtf8AndAnUnwritableOneIsAnError)
{
    TTestServices env;
    TLocalizer& loc = env.Services().Localizer();
    loc.RegisterFormText(QStringLiteral("TDlg"), QStringLiteral("Wert"), QString::fromUtf8("10\u202f% — ok"));
    const QString file = env.TempPath(QStringLiteral("collection.txt"));
    loc.WriteCollection(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("Wert=10\u202f% — ok").toUtf8()));
    // A second run merges into what the first wrote without losing it.
    loc.RegisterFormText(QStringLiteral("TDlg"), QStringLiteral("Neu"), QStringLiteral("Neu"));
    loc.WriteCollection(file);
    const TRawTable again = ReadTableFile(file);
    ASSERT_NE(again.Find(QStringLiteral("TDlg"), QStringLiteral("Wert")), nullptr);
    EXPECT_EQ(again.Find(QStringLiteral("TDlg"), QStringLiteral("Wert"))->Value, QString::fromUtf8("10\u202f% — ok"));
    EXPECT_NE(again.Find(QStringLiteral("TDlg"), QStringLiteral("Neu")), nullptr);

    EXPECT_THROW(loc.WriteCollection(env.TempPath(QStringLiteral("no/such/folder/collection.txt"))), Exception);
}

// Every window in every language: no lookup misses the table, no widget
// shows the missing-text marker, and access keys are unique where the user
// presses them.
TEST(Languages, EveryWindowInEveryLanguage)
{
    TTestServices env;
    TLocalizer& loc = env.Services().Localizer();
    QStringList missed;
    loc.OnMissedLookup = [&](const QString& section, const QString& key) {
        missed << QStringLiteral("%1 [%2] %3").arg(TLocalizer::LanguageCode(loc.CurrentLanguage), section, key);
    };
    RegisterProgramTexts(loc);
    loc.SetEnabledLanguages(0x21F);
    TFormStandIns standIns;
    for (int id : kShipped) {
        SCOPED_TRACE(TLocalizer::LanguageCode(id).toStdString());
        loc.SwitchLanguage(id);
        ASSERT_EQ(loc.CurrentLanguage, id);
        for (const TFormEntry& f : FormCatalog()) {
            SCOPED_TRACE(f.FormClass.toStdString());
            const std::unique_ptr<QWidget> form = f.Create(standIns);
            for (const QString& t : ShownTexts(form.get()))
                EXPECT_FALSE(t.contains(QLatin1String(TLocalizer::NoDefault))) << qPrintable(t);
            for (const auto& [where, texts] : AccessKeyGroups(form.get(), f.FormClass)) {
                const QStringList clashes = AcceleratorClashes(texts);
                EXPECT_TRUE(clashes.isEmpty()) << qPrintable(where) << ": " << qPrintable(clashes.join(QStringLiteral(", ")));
            }
        }
        // The message boxes the program shows, as their button sets.
        const QStringList sets[] = {
            {QStringLiteral("IDS_mbYes"), QStringLiteral("IDS_mbNo"), QStringLiteral("IDS_mbCancel"),
             QStringLiteral("IDS_mbHelp")},
            {QStringLiteral("IDS_mbOK"), QStringLiteral("IDS_mbCancel"), QStringLiteral("IDS_mbHelp")},
            {QStringLiteral("IDS_mbAbort"), QStringLiteral("IDS_mbRetry"), QStringLiteral("IDS_mbIgnore")},
            {QStringLiteral("IDS_mbYes"), QStringLiteral("IDS_mbYesToAll"), QStringLiteral("IDS_mbNo"),
             QStringLiteral("IDS_mbNoToAll"), QStringLiteral("IDS_mbAll"), QStringLiteral("IDS_mbCancel")},
        };
        for (const QStringList& keys : sets) {
            QStringList buttons;
            for (const QString& k : keys)
                buttons << loc.RuntimeText(k);
            EXPECT_EQ(AcceleratorClashes(buttons), QStringList()) << qPrintable(buttons.join(QLatin1Char(',')));
        }
    }
    EXPECT_TRUE(missed.isEmpty()) << "lookups that missed:\n" << qPrintable(missed.join(QLatin1Char('\n')));
}

TEST(Languages, EachLanguageSpeaksThroughout)
{
    struct Case {
        int Id;
        const char* File;
        const char* Pages;
        const char* Shortcut;
        const char* Yes;
        const char* LookIn;
    };
    const Case cases[] = {
        {0, "&Datei", "Drucke Seite 3 von 12", "Strg+Umsch+S", "&Ja", "Suchen in:"},
        {1, "&File", "Printing page 3 of 12", "Ctrl+Shift+S", "&Yes", "Look in:"},
        {2, "&Fichier", "Impression de la page 3 sur 12", "Ctrl+Maj+S", "&Oui", "Voir dans :"},
        {3, "&File", "Stampa della pagina 3 di 12", "Ctrl+Maiusc+S", "&Sì", "Cerca in:"},
        {4, "&Archivo", "Imprimiendo página 3 de 12", "Ctrl+Mayús+S", "&Sí", "Ver en:"},
        {9, "&Bestand", "Pagina 3 van 12 wordt afgedrukt", "Ctrl+Shift+S", "&Ja", "Zoeken in:"},
    };
    TTestServices env;
    TMaster master;
    TLocalizer& loc = env.Services().Localizer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        master.ChooseLanguage(c.Id);
        EXPECT_EQ(master.mnuDatei->title(), QString::fromUtf8(c.File));
        EXPECT_EQ(loc.TranslateFmt(QStringLiteral("Default"), QStringLiteral("Drucke Seite %d von %d"), {3, 12}),
                  QString::fromUtf8(c.Pages));
        EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText),
                  QString::fromUtf8(c.Shortcut));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.Yes));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8(c.LookIn));
        EXPECT_EQ(env.Services().Registry().ReadInteger(QString(), QStringLiteral("Sprache"), -99), c.Id);
    }
    // The language menu offers exactly the six languages that have tables.
    master.UpdateLanguageMenu();
    QStringList visible;
    for (QAction* a : master.LanguageItems)
        if (a->isVisible())
            visible << a->text();
    EXPECT_EQ(visible, QStringList({QStringLiteral("Deutsch"), QStringLiteral("English"), QString::fromUtf8("Français"),
                                    QString::fromUtf8("Español"), QStringLiteral("Nederlands"),
                                    QStringLiteral("Italiano")}));
}

TEST(Languages, FirstStartFollowsTheLocale)
{
    const std::pair<const char*, int> cases[] = {
        {"fr_FR.UTF-8", 2}, {"it_IT.UTF-8", 3}, {"es_ES.UTF-8", 4}, {"nl_NL.UTF-8", 9},
        {"nl_BE.UTF-8", 9}, {"en_GB.UTF-8", 1}, {"de_AT.UTF-8", 0}, {"pt_PT.UTF-8", 0},
    };
    for (const auto& [locale, id] : cases) {
        SCOPED_TRACE(locale);
        TTestServices env;
        TLocalizer& loc = env.Services().Localizer();
        const QString name = QString::fromLatin1(locale);
        loc.SystemLanguage = [name] { return PrimaryLanguageFromLocaleName(name); };
        loc.SetEnabledLanguages(0x21F);
        loc.SelectInitialLanguage();
        EXPECT_EQ(loc.CurrentLanguage, id);
    }
}

TEST(Languages, ReadOnlyFileMessageIsShownTranslated)
{
    TTestServices env;
    TLocalizer& loc = env.Services().Localizer();
    RegisterProgramTexts(loc);
    loc.SetEnabledLanguages(0x21F);
    const QString name = env.TempPath(QStringLiteral("ro.tpb"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only the permission bits say so: the tests may run as root.
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner));
    const std::pair<int, const char*> cases[] = {
        {0, "Die Datei ist schreibgeschützt"}, {1, "The file is read-only"},
        {2, "Le fichier est en lecture seule"}, {3, "Il file è di sola lettura"},
        {4, "El archivo es de solo lectura"}, {9, "Het bestand is alleen-lezen"},
    };
    for (const auto& [id, text] : cases) {
        loc.SwitchLanguage(id);
        try {
            TDataFile f(name, TDataFile::Create);
            ADD_FAILURE() << "a read-only file was opened for writing";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(text));
        }
    }
}
