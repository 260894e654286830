/*
 * Edits the rich text of one text element. A QTextEdit subclass holds the text, and a toolbar
 * above it has controls for font, size, colour, style, shadow and box alignment. Load reads the
 * element's RTF into the editor while FLoading is set. After that, each document change goes
 * through ContentsChanged, which writes RTF back only when the bytes differ from FShown. It takes
 * one undo record per pending flag and reports the change through the multicaster. Toolbar choices
 * merge into the caret or the selection format. MirrorCaretFormat shows the caret format in the
 * toolbar with FBusy set, so these updates are not taken as new choices. LiveElement confirms the
 * element still belongs to a page before any write.
 */
#include "editor/ui/SFormDlgRTFText.h"

#include "base/DefaultWerte.h"
#include "base/Prompts.h"
#include "base/ui/Command.h"
#include "controls/ui/ColorButton.h"
#include "controls/ui/FontNameCombo.h"
#include "editor/Multicaster.h"
#include "imaging/HSLUtil.h"
#include "base/Codec1252.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "richtext/RTFBridge.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Colours lighter than this HSL lightness are shown in the editor darkened to it; the true colour
// is kept in a format property.
constexpr double kMaxShownLightness = 0.86;
const char* const kRTFMime = "text/rtf";

// These sizes fill the list; free entry is allowed too, and ChooseFontSize checks its range.
const char* const kSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18", "20",
                              "22", "24", "26", "28", "36", "48", "72", "96"};

// Sets a flag for a scope and clears it however the scope ends.
class TFlagScope {
public:
    // The previous value is restored, not false, so nested scopes leave an outer scope's flag set;
    // inner true over outer true exits to true.
    explicit TFlagScope(bool& flag) : Flag(flag), Before(std::exchange(flag, true)) {}
    ~TFlagScope() { Flag = Before; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& Flag;
    bool Before;
};

// Alignment pictures: four lines of the given lengths and offsets, drawn
// at twice the size so they stay sharp on high-density screens.
QIcon LinesIcon(int horz, int vert)
{
    // 32×32 pixels at ratio 2 give a 16×16 logical icon; all coordinates below are logical.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    // horz 0 to 3 means left, centre, right and justified; a negative horz draws the vertical
    // picture chosen by vert instead.
    if (horz >= 0) {
        const int widths[] = {12, 8, 12, 6};
        for (int i = 0; i < 4; ++i) {
            const int w = horz == 3 ? 12 : widths[i];
            // Centre example: for the second line, w = 8 and x = 2 + (12 − 8)/2 = 4, so it runs 4
            // to 12. For right alignment it starts at 14 − w, so a line with w = 6 runs 8 to 14.
            const int x = horz == 0 || horz == 3 ? 2 : horz == 1 ? 2 + (12 - w) / 2 : 14 - w;
            p.drawLine(QPointF(x, 3.5 + 3 * i), QPointF(x + w, 3.5 + 3 * i));
        }
    } else {
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // vert 0, 1 and 2 put the two short lines near the top, middle or bottom of the box.
        const double y = vert == 0 ? 4.5 : vert == 1 ? 7.5 : 10.5;
        p.drawLine(QPointF(4, y), QPointF(12, y));
        p.drawLine(QPointF(4, y + 2), QPointF(10, y + 2));
    }
    return QIcon(pixmap);
}

QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    // Every button starts checkable; a caller sets this off where a button only acts once.
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setMinimumSize(26, 26);
    return button;
}

QTextCharFormat TypingFormat(const QTextEdit& editor)
{
    QTextCharFormat format = editor.currentCharFormat();
    // The caret format minus the properties RTFBridge ties to a single field or raw character, so
    // pasted text doesn't inherit them.
    RTFBridge::StripUnitProperties(format);
    return format;
}

// Text as the page draws it: tabs as spaces, line breaks as paragraphs.
void InsertDrawnText(QTextCursor& cursor, QString text, const QTextCharFormat& format)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.remove(QChar::ObjectReplacementCharacter);
    // CRLF is turned into LF before lone CRs are, so "a\r\nb" gives two lines, not three.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(cursor.blockFormat(), format);
        if (!lines[i].isEmpty())
            cursor.insertText(lines[i], format);
    }
}

} // namespace

TColor EditorDisplayColor(TColor color)
{
    // Only the low 24 bits are tested; a colour dark enough is returned unchanged. For example,
    // white, with lightness 1.0, comes back as a grey of lightness 0.86.
    TRGBHSL hsl(color & 0xFFFFFF);
    if (hsl.L() <= kMaxShownLightness)
        return color;
    hsl.SetL(kMaxShownLightness);
    return hsl.GetRGB();
}

// ---------------------------------------------------------------------------
// TRTFTextEdit

TRTFTextEdit::TRTFTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptRichText(true);
    // Tab moves on to the next control; a tab would be drawn as a space.
    setTabChangesFocus(true);
    // Text with no font of its own is shown in Arial 12.
    document()->setDefaultFont(QFont(QStringLiteral("Arial"), 12));
}

void TRTFTextEdit::keyPressEvent(QKeyEvent* event)
{
    // The page knows paragraphs only; a line break inside one would be
    // drawn as nothing.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ShiftModifier)) {
        // QTextEdit would insert a line separator for Shift+Enter; a new block keeps the text to
        // paragraphs.
        textCursor().insertBlock();
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TRTFTextEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // The form uses this signal to open a new undo record for the next edit after each focus
    // entry.
    emit focusEntered();
}

bool TRTFTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // RTF, HTML and plain text are accepted; each is read in insertFromMimeData.
    return source->hasFormat(QString::fromLatin1(kRTFMime)) || source->hasHtml() || source->hasText();
}

void TRTFTextEdit::insertFromMimeData(const QMimeData* source)
{
    const QTextCharFormat typing = TypingFormat(*this);
    QTextDocument incoming;
    incoming.setDefaultFont(document()->defaultFont());
    // Own RTF keeps every fragment's format as written. HTML keeps only font, size, style and
    // colour, laid over the typing format. Plain text takes the typing format alone.
    enum { kPlain, kOwn, kForeign } kind = kPlain;
    if (source->hasFormat(QString::fromLatin1(kRTFMime))) {
        RTFBridge::ReadRTF(source->data(QString::fromLatin1(kRTFMime)), incoming, EditorDisplayColor);
        kind = kOwn;
    } else if (source->hasHtml()) {
        incoming.setHtml(source->html());
        kind = kForeign;
    } else {
        incoming.setPlainText(source->text());
    }
    // An HTML fragment's font falls back to the typing font for whatever the fragment doesn't set.
    const TRTFFont typingFont = RTFBridge::StoredFont(typing, document()->defaultFont());
    QTextCursor cursor = textCursor();
    // The whole paste is one edit block, so one undo in the editor removes it.
    cursor.beginEditBlock();
    for (QTextBlock block = incoming.begin(); block.isValid(); block = block.next()) {
        if (block != incoming.begin())
            cursor.insertBlock(cursor.blockFormat(), typing);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Images are dropped; a text element holds text only.
            if (format.isImageFormat())
                continue;
            if (kind == kOwn) {
                // Own RTF goes in as is, without the tab and line-break rewriting that
                // InsertDrawnText does for other text.
                cursor.insertText(fragment.text(), format);
                continue;
            }
            QTextCharFormat use = typing;
            if (kind == kForeign) {
                // Only what a text element can hold: font, size, style and
                // colour, over the format typed text would get.
                RTFBridge::ApplyFont(use, RTFBridge::StoredFont(format, typingFont), EditorDisplayColor);
            }
            InsertDrawnText(cursor, fragment.text(), use);
        }
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData* TRTFTextEdit::createMimeDataFromSelection() const
{
    // Qt's own clipboard object lists only the formats it makes itself.
    const QTextDocumentFragment selection = textCursor().selection();
    auto* data = new QMimeData;
    data->setText(selection.toPlainText());
    data->setHtml(selection.toHtml());
    // The RTF is written from a separate document holding only the selection, with the editor's
    // default font, so unformatted text comes out in the same font.
    QTextDocument part;
    part.setDefaultFont(document()->defaultFont());
    QTextCursor(&part).insertFragment(selection);
    data->setData(QString::fromLatin1(kRTFMime), RTFBridge::WriteRTF(part));
    return data;
}

// ---------------------------------------------------------------------------
// TSFormDlgRTFText

TSFormDlgRTFText::TSFormDlgRTFText(TMulticaster* caster, QWidget* page)
    : TSubForm(page, QStringLiteral("TSFormDlgRTFText"))
    , FCaster(caster)
{
    setWindowTitle(QStringLiteral("Text bearbeiten"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    column->addLayout(bar);

    cbFontname = new TFontNameCombo(this);
    cbFontname->setObjectName(QStringLiteral("cbFontname"));
    cbFontname->setMinimumWidth(160);
    bar->addWidget(cbFontname);

    cbFontsize = new QComboBox(this);
    cbFontsize->setObjectName(QStringLiteral("cbFontsize"));
    MarkItemsFilledByCode(cbFontsize); // sizes read the same in every language
    cbFontsize->setEditable(true);
    cbFontsize->setInsertPolicy(QComboBox::NoInsert);
    for (const char* size : kSizes)
        cbFontsize->addItem(QString::fromLatin1(size));
    // At most five digits, or nothing at all; ChooseFontSize rejects what is out of range.
    cbFontsize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), cbFontsize));
    cbFontsize->setMinimumWidth(56);
    bar->addWidget(cbFontsize);

    FontColor = new TVQColorButton(this);
    FontColor->setObjectName(QStringLiteral("FontColor"));
    FontColor->setMinimumSize(36, 26);
    bar->addWidget(FontColor);

    BtnFett = Button(this, "BtnFett", QStringLiteral("F"), QStringLiteral("Fett"));
    BtnKursiv = Button(this, "BtnKursiv", QStringLiteral("K"), QStringLiteral("Kursiv"));
    BtnUnderline = Button(this, "BtnUnderline", QStringLiteral("U"), QStringLiteral("Unterstrichen"));
    BtnSchatten = Button(this, "BtnSchatten", QStringLiteral("S"), QStringLiteral("Schatten"));
    QFont face = BtnFett->font();
    face.setBold(true);
    BtnFett->setFont(face);
    face.setBold(false);
    face.setItalic(true);
    BtnKursiv->setFont(face);
    face.setItalic(false);
    face.setUnderline(true);
    BtnUnderline->setFont(face);
    for (QToolButton* b : {BtnFett, BtnKursiv, BtnUnderline})
        bar->addWidget(b);
    bar->addSpacing(8);
    bar->addWidget(BtnSchatten);
    bar->addSpacing(8);

    tbBtnLeft = Button(this, "tbBtnLeft", QString(), QStringLiteral("linksbündig"));
    tbBtnCenter = Button(this, "tbBtnCenter", QString(), QStringLiteral("zentriert"));
    tbBtnRight = Button(this, "tbBtnRight", QString(), QStringLiteral("rechtsbündig"));
    tbBtnHFull = Button(this, "tbBtnHFull", QString(), QStringLiteral("Blocksatz"));
    tbBtnVTop = Button(this, "tbBtnVTop", QString(), QStringLiteral("vertikal oben"));
    tbBtnVCenter = Button(this, "tbBtnVCenter", QString(), QStringLiteral("vertikal zentriert"));
    tbBtnVBottom = Button(this, "tbBtnVBottom", QString(), QStringLiteral("vertikal unten"));
    // Button groups are exclusive by default. The ids 0–3 and 0–2 are the alignment values that
    // SetBoxAlign stores and ShowElementButtons uses as indexes.
    auto* horz = new QButtonGroup(this);
    auto* vert = new QButtonGroup(this);
    int i = 0;
    for (QToolButton* b : {tbBtnLeft, tbBtnCenter, tbBtnRight, tbBtnHFull}) {
        b->setIcon(LinesIcon(i, -1));
        horz->addButton(b, i++);
        bar->addWidget(b);
    }
    bar->addSpacing(8);
    i = 0;
    for (QToolButton* b : {tbBtnVTop, tbBtnVCenter, tbBtnVBottom}) {
        b->setIcon(LinesIcon(-1, i));
        vert->addButton(b, i++);
        bar->addWidget(b);
    }
    // Made like the others, but it only acts once rather than toggling, and it stays hidden.
    BtnTextLoeschen = Button(this, "BtnTextLoeschen", QString(), QStringLiteral("Text löschen"));
    BtnTextLoeschen->setCheckable(false);
    BtnTextLoeschen->hide();
    bar->addStretch(1);

    Editor = new TRTFTextEdit(this);
    Editor->setObjectName(QStringLiteral("WPRichText1"));
    column->addWidget(Editor, 1);

    // This also fires while Load replaces the text; ContentsChanged returns early while FLoading
    // is set.
    connect(Editor->document(), &QTextDocument::contentsChanged, this,
            [this] { RunCommand([this] { ContentsChanged(); }); });
    // Moving the caret or changing the selection shows the format there in the toolbar.
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, [this] { MirrorCaretFormat(); });
    connect(Editor, &TRTFTextEdit::focusEntered, this, [this] { FRecordPending = true; });

    connect(cbFontname, &TFontNameCombo::fontNameChosen, this,
            [this](const QString& name) { RunCommand([this, name] { ChooseFontName(name); }); });
    // A choice from the list arrives as an activation, Enter in the field
    // through the filter, which keeps the combo box from reading it again.
    connect(cbFontsize, &QComboBox::activated, this, [this] { RunCommand([this] { ChooseFontSize(); }); });
    cbFontsize->installEventFilter(this);
    cbFontsize->lineEdit()->installEventFilter(this);
    // Hiding the list view is caught in eventFilter to give focus back to the text.
    cbFontsize->view()->installEventFilter(this);
    connect(FontColor, &TVQColorButton::ColorChanged, this,
            [this](TColor color) { RunCommand([this, color] { ChooseColor(color); }); });
    for (QToolButton* b : {BtnFett, BtnKursiv, BtnUnderline})
        connect(b, &QToolButton::clicked, this, [this, b] { RunCommand([this, b] { ToggleStyle(b); }); });
    connect(BtnSchatten, &QToolButton::clicked, this,
            [this](bool on) { RunCommand([this, on] { SetShadow(on); }); });
    connect(horz, &QButtonGroup::idClicked, this, [this](int id) { RunCommand([this, id] { SetBoxAlign(true, id); }); });
    connect(vert, &QButtonGroup::idClicked, this, [this](int id) { RunCommand([this, id] { SetBoxAlign(false, id); }); });

    // With no element, the form starts empty and disabled.
    SetElement(nullptr);
    FinishCreation();
}

bool TSFormDlgRTFText::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the size list, chosen or not, goes back to the text.
    if (watched == cbFontsize->view() && event->type() == QEvent::Hide)
        Editor->setFocus();
    if ((watched == cbFontsize || watched == cbFontsize->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand([this] { ChooseFontSize(); });
            // Enter is consumed here, so the combo box does not also read the text again.
            return true;
        }
    }
    return TSubForm::eventFilter(watched, event);
}

TFBTextElement* TSFormDlgRTFText::LiveElement()
{
    if (!FElement || !FDocument)
        return nullptr;
    // A linear search over the element lists of every page of the document; the element counts as
    // live only while some page holds it.
    for (int i = 0; i < FDocument->Pages.Count(); ++i)
        if (FDocument->Pages.Items(i)->Elementlist.IndexOf(FElement) >= 0)
            return FElement;
    // Gone without notice: never touch it again.
    FElement = nullptr;
    FDocument = nullptr;
    return nullptr;
}

void TSFormDlgRTFText::SetElement(TFBTextElement* element, bool fresh)
{
    FElement = element;
    // The document is taken now, so LiveElement can still search it after the element is removed.
    FDocument = element ? element->Document() : nullptr;
    FRecordPending = true;
    Load();
    setEnabled(element != nullptr);
    if (!element)
        return;
    // Only a new, empty element gets the stored defaults; an element that already has text keeps
    // its own formats.
    if (fresh && Editor->document()->isEmpty()) {
        const TDefaultWerte& defaults = DefaultWerte();
        TRTFFont font;
        font.Name = defaults.Font.family();
        font.Size = defaults.Font.pointSize();
        font.Style.setFlag(TRTFFontStyle::Bold, defaults.Font.bold());
        font.Style.setFlag(TRTFFontStyle::Italic, defaults.Font.italic());
        font.Style.setFlag(TRTFFontStyle::Underline, defaults.Font.underline());
        font.Color = defaults.FontColor;
        QTextCharFormat format;
        RTFBridge::ApplyFont(format, font, EditorDisplayColor);
        {
            // The default format is set with undo off, so an undo in the editor cannot strip it.
            // FLoading keeps the change from being written back as an edit.
            const TFlagScope loading(FLoading);
            Editor->document()->setUndoRedoEnabled(false);
            QTextCursor(Editor->document()).setBlockCharFormat(format);
            Editor->document()->setUndoRedoEnabled(true);
            Editor->setCurrentCharFormat(format);
        }
        // The shadow default is applied straight to the element and announced to other panels,
        // without an undo record.
        element->SetHasShadow(defaults.Shadow);
        if (FCaster)
            FCaster->ElementChanged(this, element, element->Page);
        ShowElementButtons();
        MirrorCaretFormat();
    }
}

void TSFormDlgRTFText::Load()
{
    {
        const TFlagScope loading(FLoading);
        // FShown holds the cp1252 bytes last read or written. ContentsChanged and ElementChanged
        // compare against it to tell real changes from echoes.
        FShown = FElement ? ToCp1252(FElement->RTF()) : QByteArray();
        RTFBridge::ReadRTF(FShown, *Editor->document(), EditorDisplayColor);
        // The caret goes to the end while FLoading is still set, so any change this causes is not
        // written back.
        Editor->moveCursor(QTextCursor::End);
    }
    ShowElementButtons();
    MirrorCaretFormat();
}

void TSFormDlgRTFText::ElementChanged(TFBPage*, TFBElement* element)
{
    if (!element || element != FElement || !LiveElement())
        return;
    // Only text that differs from FShown is reloaded, and a reload opens a new undo record for the
    // next edit. An echo of this form's own write matches FShown, so only the shadow and alignment
    // buttons are updated.
    if (ToCp1252(FElement->RTF()) != FShown) {
        Load();
        FRecordPending = true;
    } else {
        ShowElementButtons();
    }
}

bool TSFormDlgRTFText::UndoInEditor()
{
    // false leaves the undo to the caller; it happens only when the editor lacks focus.
    if (!Editor->hasFocus())
        return false;
    Editor->undo();
    return true;
}

void TSFormDlgRTFText::ShowElementButtons()
{
    // FBusy makes the handlers ignore anything these setChecked calls set off.
    const TFlagScope busy(FBusy);
    TFBTextElement* e = FElement;
    BtnSchatten->setChecked(e && e->HasShadow());
    QToolButton* horz[] = {tbBtnLeft, tbBtnCenter, tbBtnRight, tbBtnHFull};
    QToolButton* vert[] = {tbBtnVTop, tbBtnVCenter, tbBtnVBottom};
    // An alignment out of range, or no element, checks the first button; a HorzAlign of 5 shows
    // tbBtnLeft.
    horz[e && e->HorzAlign() < 4 ? e->HorzAlign() : 0]->setChecked(true);
    vert[e && e->VertAlign() < 3 ? e->VertAlign() : 0]->setChecked(true);
}

void TSFormDlgRTFText::MirrorCaretFormat()
{
    const TFlagScope busy(FBusy);
    QTextCharFormat format = Editor->currentCharFormat();
    // Text typed right after a field or a stand-in must be plain text.
    if (!Editor->textCursor().hasSelection() &&
        (format.hasProperty(RTFBridge::kFieldInstruction) || format.hasProperty(RTFBridge::kRawChar))) {
        RTFBridge::StripUnitProperties(format);
        Editor->setCurrentCharFormat(format);
    }
    const TRTFFont font = RTFBridge::StoredFont(format, Editor->document()->defaultFont());
    // FBusy is set because filling the name, size and colour controls can emit their change
    // signals.
    cbFontname->SetFontName(font.Name);
    cbFontsize->setEditText(QString::number(font.Size));
    FontColor->SetColor(font.Color);
    BtnFett->setChecked(font.Style.testFlag(TRTFFontStyle::Bold));
    BtnKursiv->setChecked(font.Style.testFlag(TRTFFontStyle::Italic));
    BtnUnderline->setChecked(font.Style.testFlag(TRTFFontStyle::Underline));
}

void TSFormDlgRTFText::ContentsChanged()
{
    if (FLoading)
        return;
    TFBTextElement* element = LiveElement();
    if (!element)
        return;
    // Changes that the RTF doesn't store, such as a caret move that alters only the typing format,
    // produce the same bytes and are dropped here.
    const QByteArray rtf = RTFBridge::WriteRTF(*Editor->document());
    if (rtf == FShown)
        return;
    // The record is taken before SetRTF, so the undo holds the text as it was before the edit.
    RecordBeforeChange();
    // The RTF is cp1252 bytes, carried one byte to one character by fromLatin1.
    element->SetRTF(QString::fromLatin1(rtf));
    // FShown is updated before Report, so the echo that Report's broadcast may cause is not
    // mistaken for an outside change.
    FShown = rtf;
    Report();
}

void TSFormDlgRTFText::RecordBeforeChange()
{
    // One record covers every edit until the flag is set again by a focus entry, a new element or
    // an outside reload.
    if (!FRecordPending || !FElement)
        return;
    GetUndoManager().AddElementSizePos(*FElement);
    FRecordPending = false;
}

void TSFormDlgRTFText::Report()
{
    // FElement must be set; every caller has just checked it through LiveElement.
    if (TFBDocument* doc = FElement->Document())
        doc->Modified = true;
    if (FCaster)
        FCaster->ElementChanged(this, FElement, FElement->Page);
}

void TSFormDlgRTFText::MergeFormat(const QTextCharFormat& format)
{
    // This applies to the selection if there is one, otherwise to the format used for the next
    // typed text.
    Editor->mergeCurrentCharFormat(format);
    // Focus returns to the text, so typing can go on straight after a toolbar choice.
    Editor->setFocus();
}

void TSFormDlgRTFText::ChooseFontName(const QString& name)
{
    if (FBusy || name.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{name});
    MergeFormat(format);
    // The choice also becomes the default for elements created later, as size, colour and shadow
    // do; bold, italic and underline do not.
    DefaultWerte().Font.setFamily(name);
}

void TSFormDlgRTFText::ChooseFontSize()
{
    if (FBusy)
        return;
    bool ok = false;
    const int size = cbFontsize->currentText().trimmed().toInt(&ok);
    // An empty or non-numeric field, 0, or anything above kMaxDrawingFontSize beeps and shows the
    // caret's real size again.
    if (!ok || size < 1 || size > kMaxDrawingFontSize) {
        Prompter().Beep();
        MirrorCaretFormat();
        return;
    }
    QTextCharFormat format;
    format.setFontPointSize(size);
    // The size goes both to Qt's point size, for display, and to RTFBridge's size property.
    format.setProperty(RTFBridge::kSize, size);
    MergeFormat(format);
    DefaultWerte().Font.setPointSize(size);
}

void TSFormDlgRTFText::ChooseColor(TColor color)
{
    if (FBusy || color == clNoColor)
        return;
    color &= 0xFFFFFF;
    QTextCharFormat format;
    // White, for example, is shown as a light grey, while kColor keeps 0xFFFFFF for the RTF.
    format.setForeground(ToQColor(EditorDisplayColor(color)));
    format.setProperty(RTFBridge::kColor, qulonglong(color));
    MergeFormat(format);
    DefaultWerte().FontColor = color;
}

void TSFormDlgRTFText::ToggleStyle(QToolButton* button)
{
    if (FBusy)
        return;
    // The button has already toggled when clicked fires, so its checked state is the wanted one.
    const bool on = button->isChecked();
    QTextCharFormat format;
    if (button == BtnFett)
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (button == BtnKursiv)
        format.setFontItalic(on);
    else
        format.setFontUnderline(on);
    MergeFormat(format);
}

void TSFormDlgRTFText::SetShadow(bool on)
{
    if (FBusy)
        return;
    // The default changes even with no live element, so the next new element uses it.
    DefaultWerte().Shadow = on;
    TFBTextElement* element = LiveElement();
    if (!element)
        return;
    // Each click takes its own undo record, apart from the text's pending one.
    GetUndoManager().AddElementSizePos(*element);
    element->SetHasShadow(on);
    Report();
}

void TSFormDlgRTFText::SetBoxAlign(bool horizontal, int value)
{
    TFBTextElement* element = LiveElement();
    // Choosing the alignment already set does nothing, so no undo record is taken for it.
    if (FBusy || !element || (horizontal ? element->HorzAlign() : element->VertAlign()) == value)
        return;
    GetUndoManager().AddElementSizePos(*element);
    if (horizontal)
        element->SetHorzAlign(std::uint8_t(value));
    else
        element->SetVertAlign(std::uint8_t(value));
    Report();
}
