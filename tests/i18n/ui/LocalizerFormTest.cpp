/*
 * Checks how a dialog deriving from TLocalizerForm is translated from a language table held in
 * memory. Each test installs a table source through UseEnglish and builds a dialog whose
 * constructor names every widget and then calls InitLocalizer. The test then either calls
 * SwitchLanguage(1) to apply the table's lines, or turns on ResWriteMode so the designed texts are
 * collected into LanguageTable and written to a file. Table lines sit in a section named after the
 * form and are keyed by object name plus property, such as Caption, Hint, Text or ItemsN.
 */
#include "i18n/ui/LocalizerForm.h"
#include "support/TestSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Encodes text as UTF-16 little-endian behind the FF FE byte-order mark, writing the low byte of
// each QChar first, because that is the byte form the table source must hand to the localizer.
QByteArray Wide(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// A small dialog with the kinds of properties a table translates.
class TTestDlg : public QDialog, public TLocalizerForm {
public:
    // Counts AfterTranslate calls, so the tests can see each translation pass, including the one
    // made during construction.
    int AfterTranslateRuns = 0;
    QLabel* lblInfo;
    QPushButton* BtnOK;
    QComboBox* cbFormat;
    QLineEdit* edName;
    QButtonGroup* rgAusrichtung;
    QTabWidget* pcTabs;

    // The form name given here must match the table section, and each widget gets its object name
    // before InitLocalizer, because table keys address widgets only by object name.
    TTestDlg()
        : TLocalizerForm(this, QStringLiteral("TTestDlg"))
    {
        setWindowTitle(QStringLiteral("Testdialog"));
        auto* l = new QVBoxLayout(this);
        lblInfo = new QLabel(QStringLiteral("Hinweis"), this);
        lblInfo->setObjectName(QStringLiteral("lblInfo"));
        BtnOK = new QPushButton(QStringLiteral("OK"), this);
        BtnOK->setObjectName(QStringLiteral("BtnOK"));
        BtnOK->setToolTip(QStringLiteral("Übernehmen"));
        cbFormat = new QComboBox(this);
        cbFormat->setObjectName(QStringLiteral("cbFormat"));
        cbFormat->addItems({QStringLiteral("Hoch"), QStringLiteral("Quer"), QStringLiteral("Quadrat")});
        edName = new QLineEdit(QStringLiteral("Eingabe des Nutzers"), this);
        edName->setObjectName(QStringLiteral("edName"));
        rgAusrichtung = new QButtonGroup(this);
        rgAusrichtung->setObjectName(QStringLiteral("rgAusrichtung"));
        auto* links = new QRadioButton(QStringLiteral("Links"), this);
        auto* rechts = new QRadioButton(QStringLiteral("Rechts"), this);
        // The buttons are added in reverse order with explicit ids, so the first test can show
        // that ItemsN lines follow the button id and not the order of adding.
        rgAusrichtung->addButton(rechts, 1);
        rgAusrichtung->addButton(links, 0);
        pcTabs = new QTabWidget(this);
        auto* page = new QWidget(pcTabs);
        page->setObjectName(QStringLiteral("tsSeite"));
        pcTabs->addTab(page, QStringLiteral("Seite"));
        for (QWidget* w : std::initializer_list<QWidget*>{lblInfo, BtnOK, cbFormat, edName, links, rechts, pcTabs})
            l->addWidget(w);
        // Called last: the widgets, their object names and their designed texts must all exist
        // when the localizer first sees the dialog.
        InitLocalizer();
    }

protected:
    void AfterTranslate() override { ++AfterTranslateRuns; }
};

class LocalizerFormTest : public ::testing::Test {
protected:
    TTestServices Env;
    // Refers into the services object owned by this fixture; gtest builds a new fixture for each
    // test, so each test starts with its own localizer.
    TLocalizer& Loc = Env.Services().Localizer();

    void UseEnglish(const QString& table)
    {
        // Answers only language ids 0 and 1: id 1 yields the given table and id 0 a minimal table
        // with only a Default section. When bytes is null, the call only asks whether the language
        // exists, so true is returned without filling anything.
        Loc.TableSource = [table](int id, QByteArray* bytes) {
            if (id != 0 && id != 1)
                return false;
            if (bytes)
                *bytes = Wide(id == 1 ? table : QStringLiteral("[Default]\r\nx=x\r\n"));
            return true;
        };
        Loc.EnabledLanguages = 0x3;
    }
};

} // namespace

TEST_F(LocalizerFormTest, TranslatesByObjectNameAndProperty)
{
    // The key TestDlg.Caption addresses the window title, Hint addresses tool tips, ItemsN
    // addresses combo entries and group buttons, and #13##10# inside a value is turned into CR LF.
    UseEnglish(QStringLiteral("[TTestDlg]\r\n"
                              "TestDlg.Caption=Test dialog\r\n"
                              "lblInfo.Caption=Note#13##10#second line\r\n"
                              "BtnOK.Hint=Apply\r\n"
                              "cbFormat.Items0=Portrait\r\n"
                              "cbFormat.Items2=Square\r\n"     // gap at 1: stops after 0
                              "rgAusrichtung.Items0=Left\r\n"
                              "rgAusrichtung.Items1=Right\r\n"
                              "edName.Text=overwritten\r\n"
                              "tsSeite.Caption=Page\r\n"));
    TTestDlg dlg;
    // The pass made by InitLocalizer in the starting language finds no section for this form, so
    // the designed title stays.
    EXPECT_EQ(dlg.AfterTranslateRuns, 1);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Testdialog"));

    Loc.SwitchLanguage(1);
    // Switching runs a second pass, which calls AfterTranslate again.
    EXPECT_EQ(dlg.AfterTranslateRuns, 2);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Test dialog"));
    EXPECT_EQ(dlg.lblInfo->text(), QStringLiteral("Note\r\nsecond line"));
    EXPECT_EQ(dlg.BtnOK->toolTip(), QStringLiteral("Apply"));
    EXPECT_EQ(dlg.BtnOK->text(), QStringLiteral("OK")); // no entry: the designed text stays
    // Items0 is applied, but Items1 is missing, so reading stops there and the Items2 line is
    // never used even though the table has it.
    EXPECT_EQ(dlg.cbFormat->itemText(0), QStringLiteral("Portrait"));
    EXPECT_EQ(dlg.cbFormat->itemText(1), QStringLiteral("Quer"));
    EXPECT_EQ(dlg.cbFormat->itemText(2), QStringLiteral("Quadrat"));
    // Items0 went to the button with id 0 (links), although rechts was added to the group first.
    EXPECT_EQ(dlg.rgAusrichtung->button(0)->text(), QStringLiteral("Left"));
    EXPECT_EQ(dlg.rgAusrichtung->button(1)->text(), QStringLiteral("Right"));
    EXPECT_EQ(dlg.edName->text(), QStringLiteral("Eingabe des Nutzers")); // user input is never replaced
    EXPECT_EQ(dlg.pcTabs->tabText(0), QStringLiteral("Page"));
}

TEST_F(LocalizerFormTest, StringListsGrowWhenTheTableHasMoreLines)
{
    // Four lines for a combo with three designed entries: the fourth line is appended as a new
    // entry.
    UseEnglish(QStringLiteral("[TTestDlg]\r\ncbFormat.Items0=a\r\ncbFormat.Items1=b\r\ncbFormat.Items2=c\r\n"
                              "cbFormat.Items3=d\r\n"));
    TTestDlg dlg;
    Loc.SwitchLanguage(1);
    ASSERT_EQ(dlg.cbFormat->count(), 4);
    EXPECT_EQ(dlg.cbFormat->itemText(3), QStringLiteral("d"));
}

TEST_F(LocalizerFormTest, CollectionModeWritesTheDesignTexts)
{
    UseEnglish(QStringLiteral("[TTestDlg]\r\nTestDlg.Caption=Test dialog\r\n"));
    // In collection mode the table's line for the title is not applied; instead the dialog's
    // designed texts are gathered into LanguageTable.
    Loc.ResWriteMode = true;
    // Registers a text that no widget holds; its CR LF is later written escaped as #13##10#.
    Loc.RegisterFormText(QStringLiteral("TTestDlg"), QStringLiteral("Zeile#1"), QStringLiteral("a\r\nb"));
    TTestDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Testdialog"));
    const TMyMemIniFile& t = Loc.LanguageTable;
    const QString s = QStringLiteral("TTestDlg");
    EXPECT_EQ(t.ReadString(s, QStringLiteral("TestDlg.Caption"), QString()), QStringLiteral("Testdialog"));
    EXPECT_EQ(t.ReadString(s, QStringLiteral("BtnOK.Hint"), QString()), QStringLiteral("Übernehmen"));
    EXPECT_EQ(t.ReadString(s, QStringLiteral("cbFormat.Items2"), QString()), QStringLiteral("Quadrat"));
    // Line edits hold user input and are not collected, so the default "-" comes back.
    EXPECT_EQ(t.ReadString(s, QStringLiteral("edName.Text"), QStringLiteral("-")), QStringLiteral("-"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lumarbo.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes a collection file that already exists: its hint line is stale, and Kept has no
        // counterpart in the dialog.
        f.write("[TTestDlg]\r\nBtnOK.Hint=old\r\nKept=yes\r\n");
    }
    // Merges into the existing file: keys present in the collection replace the old values, and
    // other keys stay.
    Loc.WriteCollection(file);
    TMyMemIniFile written;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    written.LoadFromStream(f);
    EXPECT_EQ(written.ReadString(s, QStringLiteral("BtnOK.Hint"), QString()), QStringLiteral("Übernehmen"));
    EXPECT_EQ(written.ReadString(s, QStringLiteral("Kept"), QString()), QStringLiteral("yes"));
    EXPECT_EQ(written.ReadString(s, QStringLiteral("Zeile#1"), QString()), QStringLiteral("a#13##10#b"));
    Loc.ResWriteMode = false;
}

// Lines the code fills (month names, installed fonts) are neither collected
// nor overwritten by table lines; the hint of the same list is translated.
TEST_F(LocalizerFormTest, ListsWhoseLinesTheCodeFillsKeepThemButTranslateTheirHint)
{
    class TMonthDlg : public QDialog, public TLocalizerForm {
    public:
        QComboBox* cbMonat;
        TMonthDlg()
            : TLocalizerForm(this, QStringLiteral("TMonthDlg"))
        {
            cbMonat = new QComboBox(this);
            cbMonat->setObjectName(QStringLiteral("cbMonat"));
            cbMonat->addItems({QStringLiteral("Januar"), QStringLiteral("Februar")});
            cbMonat->setToolTip(QStringLiteral("Erster Monat"));
            // Marked before InitLocalizer, which is where the dialog reaches the localizer; from
            // then on the two month entries count as filled by code.
            MarkItemsFilledByCode(cbMonat);
            InitLocalizer();
        }
    };
    // The table holds both a stale Items0 line and a hint for the same combo, to show that the two
    // are handled apart.
    UseEnglish(QStringLiteral("[TMonthDlg]\r\ncbMonat.Items0=stale\r\ncbMonat.Hint=First month\r\n"));
    const QString s = QStringLiteral("TMonthDlg");
    Loc.ResWriteMode = true;
    {
        // Built only for its constructor, which collects while ResWriteMode is on; the block
        // destroys the dialog before the mode is turned off.
        TMonthDlg collected;
    }
    Loc.ResWriteMode = false;
    // The code-filled entries were not collected, while the designed hint of the same combo was.
    EXPECT_EQ(Loc.LanguageTable.ReadString(s, QStringLiteral("cbMonat.Items0"), QStringLiteral("-")),
              QStringLiteral("-"));
    EXPECT_EQ(Loc.LanguageTable.ReadString(s, QStringLiteral("cbMonat.Hint"), QString()),
              QStringLiteral("Erster Monat"));

    TMonthDlg dlg;
    Loc.SwitchLanguage(1);
    // The table's Items0 does not overwrite a code-filled entry, yet its Hint line is applied to
    // the tool tip.
    EXPECT_EQ(dlg.cbMonat->itemText(0), QStringLiteral("Januar"));
    EXPECT_EQ(dlg.cbMonat->toolTip(), QStringLiteral("First month"));
}
