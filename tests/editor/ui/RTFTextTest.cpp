// The text panel as the user meets it: typing and formatting go into the
// element with one undo record per editing run, loading writes nothing,
// the toolbar follows the caret, and a freed element is never touched.

#include "editor/ui/SFormDlgRTFText.h"

#include "base/DefaultWerte.h"
#include "controls/ui/ColorButton.h"
#include "controls/ui/FontNameCombo.h"
#include "editor/Multicaster.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "richtext/RTFBridge.h"
#include "support/TestSupport.h"

#include "../../richtext/BridgeInvariant.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QValidator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives a TSFormDlgRTFText panel inside a real document with synchronous key events, toolbar
// clicks and mime-data pastes. It then checks four things: the element's stored RTF, the
// document's Modified flag, the shared undo manager's record count, and the ElementChanged notices
// the fixture records. Each test adds a text element with Text() and hands it to the panel with
// SetElement before editing. Drawn() turns stored RTF into per-run lines, so formatting can be
// compared without matching RTF bytes. kHallo is the baseline: one Arial font at \fs24, which is
// half-points and so shows as size 12.
const QString kHallo = QStringLiteral(R"({\rtf1{\fonttbl{\f0\fcharset0 Arial;}}\f0\fs24 Hallo})");

class RTFTextTest : public testing::Test {
public:
    // Clears the undo manager first because tests assert absolute record counts, which would
    // otherwise include records left by earlier tests. Then it adds the one page that Text() uses
    // and registers a receiver under &Reports, so every ElementChanged broadcast through Caster is
    // recorded with its sender.
    RTFTextTest()
    {
        GetUndoManager().Clear();
        AddPage(Doc);
        TMulticaster::TReceiver r;
        r.ElementChanged = [this](const void* sender, TFBElement* e, TFBPage*) { Reports.push_back({sender, e}); };
        Caster.Connect(&Reports, r);
    }
    // Clears again so records made here never reach the next test.
    ~RTFTextTest() override { GetUndoManager().Clear(); }

    // Builds an 80 by 20 element at (50, 50) on page 0 and gives it RTF before any panel sees it.
    // An empty string gives a textless element, which the defaults and paste tests need.
    TFBTextElement* Text(const QString& rtf = kHallo)
    {
        auto* text = AddElement<TFBTextElement>(Doc.Pages.Items(0), 50, 50, 80, 20);
        text->SetRTF(rtf);
        return text;
    }

    // Press and release go through sendEvent, so the widget has handled both before this returns
    // and no event loop is needed; the text argument carries the typed character.
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }
    // Key code 0 with the character as event text makes the editor insert it as ordinary typing;
    // consecutive calls form one editing run for undo grouping.
    void Type(const QString& text)
    {
        for (const QChar c : text)
            Key(Panel.Editor, 0, Qt::NoModifier, QString(c));
    }
    // Selects through the cursor API so no key event reaches the panel; tests use it to show
    // selection alone writes nothing.
    void SelectAll()
    {
        QTextCursor cursor = Panel.Editor->textCursor();
        cursor.select(QTextCursor::Document);
        Panel.Editor->setTextCursor(cursor);
    }
    QString Shown() const { return Panel.Editor->toPlainText(); }
    // Reads the element's stored RTF, not the editor, so checks see what was saved.
    QStringList Drawn(const TFBTextElement* e) const { return DrawnContent(e->RTF().toLatin1()); }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    struct TReport {
        const void* Sender;
        TFBElement* Element;
    };
    std::vector<TReport> Reports;
    // Parent widget for the panel.
    QWidget Page;
    // Declared last, so it is built after Caster and Page and destroyed before them, while both
    // still exist.
    TSFormDlgRTFText Panel{&Caster, &Page};
};

TEST_F(RTFTextTest, LoadingWritesNothingAndTypingWritesOnce)
{
    TFBTextElement* text = Text();
    // Reset after the element was added, so any later true comes from the panel.
    Doc.Modified = false;
    Panel.SetElement(text);
    EXPECT_EQ(Shown(), QStringLiteral("Hallo"));
    EXPECT_EQ(Panel.cbFontname->FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(Panel.cbFontsize->currentText(), QStringLiteral("12"));

    // Looking and selecting change nothing.
    SelectAll();
    EXPECT_EQ(text->RTF(), kHallo);
    EXPECT_FALSE(Doc.Modified);
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(GetUndoManager().Count(), 0);

    Panel.Editor->moveCursor(QTextCursor::End);
    Type(QStringLiteral(" Welt"));
    // The element holds exactly what the bridge writes from the editor's document, so panel and
    // element agree after each keystroke.
    EXPECT_EQ(text->RTF().toLatin1(), RTFBridge::WriteRTF(*Panel.Editor->document()));
    EXPECT_TRUE(text->RTF().contains(QStringLiteral("Hallo Welt")));
    EXPECT_TRUE(Doc.Modified);
    ASSERT_FALSE(Reports.empty());
    // The panel names itself as sender, which is what lets it tell its own notices from others
    // later.
    EXPECT_EQ(Reports.back().Sender, &Panel);
    EXPECT_EQ(Reports.back().Element, text);
    // One record for the whole run of typing, a new one after the editor
    // got the focus back.
    EXPECT_EQ(GetUndoManager().Count(), 1);
    // Emitting the signal directly signals regained focus without a shown window; the next
    // keystroke must open a second record.
    emit Panel.Editor->focusEntered();
    Type(QStringLiteral("!"));
    EXPECT_EQ(GetUndoManager().Count(), 2);
}

TEST_F(RTFTextTest, EditorUndoReachesTheElementButNotPastTheLoad)
{
    TFBTextElement* text = Text();
    const QStringList before = Drawn(text);
    Panel.SetElement(text);
    // Reset after loading, so the checks below see only what Ctrl+Z does.
    Doc.Modified = false;

    // Ctrl+Z straight after loading has nothing to undo: the load itself is not an undoable step
    // in the editor.
    Key(Panel.Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(), QStringLiteral("Hallo"));
    EXPECT_EQ(text->RTF(), kHallo);
    EXPECT_FALSE(Doc.Modified);

    Panel.Editor->moveCursor(QTextCursor::End);
    Type(QStringLiteral("x"));
    EXPECT_NE(Drawn(text), before);
    // Emptied so the check below sees only the notice caused by the undo.
    Reports.clear();
    Key(Panel.Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(), QStringLiteral("Hallo"));
    // Compared through Drawn, since the undone text is rewritten by the bridge and need not equal
    // kHallo byte for byte, only draw the same.
    EXPECT_EQ(Drawn(text), before);
    EXPECT_FALSE(Reports.empty());
}

TEST_F(RTFTextTest, DocumentUndoAfterTypingRestoresTheEarlierText)
{
    TFBTextElement* text = Text();
    Panel.SetElement(text);
    Panel.Editor->moveCursor(QTextCursor::End);
    Type(QStringLiteral(" und mehr"));
    ASSERT_EQ(GetUndoManager().Count(), 1);

    // Document-level undo, not the editor's; one record covered the whole typing run.
    GetUndoManager().Undo(Doc);
    // The element is fetched again from the page rather than reusing the earlier pointer.
    TFBTextElement* back = static_cast<TFBTextElement*>(Doc.Pages.Items(0)->Elementlist.Items(0));
    EXPECT_EQ(back->RTF(), kHallo);
    // Another sender's notice brings the panel to the restored text.
    Panel.ElementChanged(back->Page, back);
    EXPECT_EQ(Shown(), QStringLiteral("Hallo"));
}

TEST_F(RTFTextTest, AnotherSendersNoticeReloadsOnlyChangedText)
{
    TFBTextElement* text = Text();
    Panel.SetElement(text);
    Panel.Editor->moveCursor(QTextCursor::End);
    Type(QStringLiteral("a"));
    // The caret is moved to 2 so that a reload, which replaces the editor's text, would show up as
    // a changed position.
    QTextCursor caret = Panel.Editor->textCursor();
    caret.setPosition(2);
    Panel.Editor->setTextCursor(caret);

    Panel.ElementChanged(text->Page, text);
    EXPECT_EQ(Panel.Editor->textCursor().position(), 2) << "the panel's own write is not read again";

    // Changed behind the panel's back, as another sender would, so the next notice must reload.
    text->SetRTF(QStringLiteral(R"({\rtf1 Neu})"));
    Panel.ElementChanged(text->Page, text);
    EXPECT_EQ(Shown(), QStringLiteral("Neu"));
}

TEST_F(RTFTextTest, FreedElementIsNeverTouched)
{
    TFBTextElement* text = Text();
    Panel.SetElement(text);
    Panel.Editor->moveCursor(QTextCursor::End);
    Type(QStringLiteral("a"));
    // The panel still points at the element here; the typing and clicks below must not reach it.
    Doc.Pages.Items(0)->Elementlist.Remove(text);
    Type(QStringLiteral("b"));
    Panel.BtnSchatten->click();
    Panel.tbBtnRight->click();
    // The panel has dropped the element by itself.
    EXPECT_EQ(Panel.Element(), nullptr);

    // The main window's way: the panel lets go before the element goes.
    TFBTextElement* other = Text();
    Panel.SetElement(other);
    Panel.SetElement(nullptr);
    Doc.Pages.Items(0)->Elementlist.Remove(other);
    Type(QStringLiteral("c"));
    // With no element the panel is disabled, so the typed key goes nowhere.
    EXPECT_FALSE(Panel.isEnabled());
}

TEST_F(RTFTextTest, FreshTextStartsWithTheDefaults)
{
    // DefaultWerte is global; the values set here are what a fresh text must pick up.
    TDefaultWerte& defaults = DefaultWerte();
    defaults.Font = QFont(QStringLiteral("Liberation Serif"), 20);
    defaults.Font.setBold(true);
    defaults.FontColor = RGBColor(200, 0, 0);
    defaults.Shadow = false;

    TFBTextElement* old = Text(QString());
    old->SetHasShadow(true);
    Panel.SetElement(old);
    EXPECT_TRUE(old->HasShadow()) << "only a fresh text takes the defaults";
    // Size 12 despite the default of 20: without the fresh flag the defaults are not applied.
    EXPECT_EQ(Panel.cbFontsize->currentText(), QStringLiteral("12"));

    TFBTextElement* text = Text(QString());
    text->SetHasShadow(true);
    // The second argument marks the element as fresh, which applies the defaults to the panel and
    // the shadow flag to the element.
    Panel.SetElement(text, true);
    EXPECT_FALSE(text->HasShadow());
    EXPECT_FALSE(Panel.BtnSchatten->isChecked());
    EXPECT_EQ(Panel.cbFontname->FontName(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(Panel.cbFontsize->currentText(), QStringLiteral("20"));
    EXPECT_TRUE(Panel.BtnFett->isChecked());
    EXPECT_EQ(Panel.FontColor->Color(), RGBColor(200, 0, 0));
    EXPECT_EQ(text->RTF(), QString()) << "loading writes nothing";

    Type(QStringLiteral("Neu"));
    const QStringList drawn = Drawn(text);
    ASSERT_FALSE(drawn.isEmpty());
    // The first typed run carries the default family, size 20 and bold flag into the stored RTF.
    EXPECT_EQ(drawn.front(), QStringLiteral("0 [Neu] [] Liberation Serif/20/1/0000c8/0"));
}

TEST_F(RTFTextTest, ToolbarFormatsTheSelectionAndBecomesTheDefault)
{
    TFBTextElement* text = Text();
    Panel.SetElement(text);
    SelectAll();
    Panel.BtnFett->click();
    // Sets white as the button's default and then picks it, applying white to the selection as a
    // user choice would.
    Panel.FontColor->SetDefaultColor(clWhite);
    Panel.FontColor->ChooseDefault();
    // Emitted directly, as the combo does when the user picks a name.
    emit Panel.cbFontname->fontNameChosen(QStringLiteral("Liberation Mono"));
    Panel.cbFontsize->setEditText(QStringLiteral("36"));
    // A typed size takes effect only on Return.
    Key(Panel.cbFontsize, Qt::Key_Return);

    // One run holding all four choices, plus the alignment line.
    EXPECT_EQ(Drawn(text), QStringList({QStringLiteral("0 [Hallo] [] Liberation Mono/36/1/ffffff/0"),
                                        QStringLiteral("align 0")}));
    // White is stored white but shown readable.
    QTextCursor inside(Panel.Editor->document());
    inside.setPosition(2);
    // The editor shows white through EditorDisplayColor while the element keeps clWhite.
    EXPECT_EQ(inside.charFormat().foreground().color(), ToQColor(EditorDisplayColor(clWhite)));
    EXPECT_EQ(DefaultWerte().FontColor, clWhite);
    EXPECT_EQ(DefaultWerte().Font.family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(DefaultWerte().Font.pointSize(), 36);
    // The caret's format is mirrored.
    Panel.Editor->setTextCursor(inside);
    EXPECT_TRUE(Panel.BtnFett->isChecked());
    EXPECT_EQ(Panel.cbFontsize->currentText(), QStringLiteral("36"));
}

TEST_F(RTFTextTest, SizesOutsideTheRangeAreRefused)
{
    TFBTextElement* text = Text();
    Panel.SetElement(text);
    SelectAll();
    QString typed = QStringLiteral("1a");
    int pos = 0;
    // The validator refuses non-digits while typing, before Return is reached.
    EXPECT_EQ(Panel.cbFontsize->validator()->validate(typed, pos), QValidator::Invalid);
    // Digit strings pass the validator, so "0", "99999" and an empty entry are refused only on
    // Return, each with one beep, no write, and the combo back at 12.
    for (const char* size : {"0", "99999", ""}) {
        SCOPED_TRACE(size);
        // Taken each round so exactly one new beep is expected.
        const int beeps = Svc.Prompts().Beeps;
        Panel.cbFontsize->setEditText(QString::fromLatin1(size));
        Key(Panel.cbFontsize, Qt::Key_Return);
        EXPECT_EQ(Svc.Prompts().Beeps, beeps + 1);
        EXPECT_EQ(text->RTF(), kHallo);
        EXPECT_EQ(Panel.cbFontsize->currentText(), QStringLiteral("12"));
    }
}

TEST_F(RTFTextTest, ShadowAndAlignmentGoToTheElementWithARecordEach)
{
    TFBTextElement* text = Text();
    // On at first, so the first shadow click turns it off.
    text->SetHasShadow(true);
    Panel.SetElement(text);
    Doc.Modified = false;
    struct TClick {
        QToolButton* Button;
        int Horz, Vert;
        bool Shadow;
    };
    // Expected state after each click, cumulative: alignment set by earlier buttons stays, and the
    // second shadow click turns it on again.
    const TClick clicks[] = {
        {Panel.BtnSchatten, 0, 0, false},  {Panel.tbBtnCenter, 1, 0, false}, {Panel.tbBtnHFull, 3, 0, false},
        {Panel.tbBtnVBottom, 3, 2, false}, {Panel.BtnSchatten, 3, 2, true},
    };
    int records = 0;
    for (const TClick& c : clicks) {
        SCOPED_TRACE(c.Button->objectName().toStdString());
        // Reset each round, so the check below sees only this click's effect.
        text->ShadowDirty = false;
        Reports.clear();
        c.Button->click();
        EXPECT_EQ(text->HorzAlign(), c.Horz);
        EXPECT_EQ(text->VertAlign(), c.Vert);
        EXPECT_EQ(text->HasShadow(), c.Shadow);
        EXPECT_EQ(GetUndoManager().Count(), ++records);
        EXPECT_TRUE(Doc.Modified);
        ASSERT_EQ(Reports.size(), 1u);
        // Only alignment clicks are checked for marking the shadow dirty.
        if (c.Button != Panel.BtnSchatten) {
            EXPECT_TRUE(text->ShadowDirty);
        }
    }
    // The last shadow click became the default.
    EXPECT_TRUE(DefaultWerte().Shadow);
    // None of these buttons rewrites the text.
    EXPECT_EQ(text->RTF(), kHallo);
}

TEST_F(RTFTextTest, DisplayColourLimitsLightness)
{
    struct TCase {
        TColor Stored, Shown;
    };
    // Lightness (max+min)/2 is capped near 219. White's 255 becomes 219, and (240, 240, 255) at
    // 247.5 becomes (255+184)/2 = 219.5 with blue kept. Yellow's 127.5 and black are already below
    // the cap and stay.
    const TCase cases[] = {
        {clWhite, RGBColor(219, 219, 219)},
        {RGBColor(255, 255, 0), RGBColor(255, 255, 0)},
        {RGBColor(240, 240, 255), RGBColor(184, 184, 255)},
        {clBlack, clBlack},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EditorDisplayColor(c.Stored), c.Shown) << std::hex << c.Stored;
}

TEST_F(RTFTextTest, LineBreaksBecomeParagraphsAndPastesCarryNoPictures)
{
    TFBTextElement* text = Text(QString());
    Panel.SetElement(text);
    Type(QStringLiteral("a"));
    // Shift+Return still yields a second block, so the stored text has paragraphs only.
    Key(Panel.Editor, Qt::Key_Return, Qt::ShiftModifier);
    Type(QStringLiteral("b"));
    EXPECT_EQ(Panel.Editor->document()->blockCount(), 2);

    QMimeData plain;
    // The tab becomes a space and \r\n one paragraph break, appended after "b" as "bx y" then "z".
    plain.setText(QStringLiteral("x\ty\r\nz"));
    Panel.Editor->insertFromMimeData(&plain);
    EXPECT_EQ(Shown(), QStringLiteral("a\nbx y\nz"));

    Panel.Editor->clear();
    QMimeData html;
    html.setHtml(QStringLiteral("<p>vor<img src=\"data:image/png;base64,iVBORw0KGgo=\">"
                                "<span style=\"color:#ff0000; background:#00ff00\">rot</span><br>neu</p>"));
    Panel.Editor->insertFromMimeData(&html);
    // The picture adds no character, and <br> becomes a paragraph break.
    EXPECT_EQ(Shown(), QStringLiteral("vorrot\nneu"));
    const QStringList drawn = Drawn(text);
    // The pasted text colour survives into the stored run, while the background field stays empty.
    EXPECT_TRUE(drawn.join(QLatin1Char('|')).contains(QStringLiteral("[rot] [] Arial/12/0/0000ff/0")))
        << drawn.join(QLatin1Char('|')).toStdString();

    // Copying inside the editor keeps the stored colour, not the shown one.
    Panel.Editor->clear();
    Panel.Editor->insertFromMimeData(&plain);
    SelectAll();
    Panel.FontColor->SetDefaultColor(clWhite);
    Panel.FontColor->ChooseDefault();
    // The caller owns the returned mime data, hence the unique_ptr.
    std::unique_ptr<QMimeData> copy(Panel.Editor->createMimeDataFromSelection());
    Panel.Editor->moveCursor(QTextCursor::End);
    Panel.Editor->insertFromMimeData(copy.get());
    // dbdbdb is 219, 219, 219, white's display colour; a copy must carry clWhite instead.
    EXPECT_FALSE(Drawn(text).join(QLatin1Char('|')).contains(QStringLiteral("dbdbdb")));
}

} // namespace
