#pragma once

#include "base/Colors.h"
#include "editor/ui/SubForm.h"

#include <QByteArray>
#include <QTextEdit>

class QComboBox;
class QToolButton;
class TFBDocument;
class TFBElement;
class TFBPage;
class TFBTextElement;
class TFontNameCombo;
class TMulticaster;
class TVQColorButton;

// Near-white text would vanish on the editor's white page: colours lighter
// than 86 % lightness are shown at 86 %; the text keeps its colour.
TColor EditorDisplayColor(TColor color);

// The editor of the text panel: paragraphs for Shift+Enter and pasted line
// breaks, spaces for tabs, and pasted rich text reduced to the formats a
// text element can hold, without pictures.
class TRTFTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRTFTextEdit(QWidget* parent = nullptr);

    // The clipboard's way in and out, open for the main window's routing.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

signals:
    // The editor got the keyboard focus back.
    void focusEntered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// The text panel: edits the selected text element's rich text, its
// shadow and its alignment in the box. Every change goes straight into
// the element and is reported as sent by the panel.
class TSFormDlgRTFText : public TSubForm {
    Q_OBJECT
public:
    TSFormDlgRTFText(TMulticaster* caster, QWidget* page);

    // Shows the element (none: forgets it) without writing anything back;
    // fresh: the element was just made and starts with the defaults.
    void SetElement(TFBTextElement* element, bool fresh = false);
    TFBTextElement* Element() const { return FElement; }
    // Another sender changed an element: this one is read again only when
    // its text is no longer what the panel wrote.
    void ElementChanged(TFBPage* page, TFBElement* element);
    // The editor's own undo when it has the focus; false when the document
    // undo should run instead.
    bool UndoInEditor();

    TRTFTextEdit* Editor = nullptr;
    TFontNameCombo* cbFontname = nullptr;
    QComboBox* cbFontsize = nullptr;
    TVQColorButton* FontColor = nullptr;
    QToolButton* BtnFett = nullptr;
    QToolButton* BtnKursiv = nullptr;
    QToolButton* BtnUnderline = nullptr;
    QToolButton* BtnSchatten = nullptr;
    QToolButton* tbBtnLeft = nullptr;
    QToolButton* tbBtnCenter = nullptr;
    QToolButton* tbBtnRight = nullptr;
    QToolButton* tbBtnHFull = nullptr;
    QToolButton* tbBtnVTop = nullptr;
    QToolButton* tbBtnVCenter = nullptr;
    QToolButton* tbBtnVBottom = nullptr;
    QToolButton* BtnTextLoeschen = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void ShowElementButtons();
    void MirrorCaretFormat();
    void ContentsChanged();
    // The element, when it still belongs to the document it came from.
    TFBTextElement* LiveElement();
    // Pushes the record of the element as it is now, once per editing run.
    void RecordBeforeChange();
    void Report();

    void ChooseFontName(const QString& name);
    void ChooseFontSize();
    void ChooseColor(TColor color);
    void ToggleStyle(QToolButton* button);
    void SetShadow(bool on);
    // "HorzAlign" 0..3 or "VertAlign" 0..2 of the text in its box.
    void SetBoxAlign(bool horizontal, int value);
    void MergeFormat(const QTextCharFormat& format);

    TMulticaster* FCaster;
    TFBTextElement* FElement = nullptr;
    TFBDocument* FDocument = nullptr;
    // The RTF last loaded or written; a notice that finds the element
    // still holding it does not reload (the caret stays where it is).
    QByteArray FShown;
    bool FBusy = false;
    bool FLoading = false;
    bool FRecordPending = true;
};
