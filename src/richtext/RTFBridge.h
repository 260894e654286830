#pragma once

#include "richtext/RTFParser.h"

#include <QByteArray>
#include <QTextCharFormat>

#include <functional>

class QFont;
class QTextDocument;

// Rich text of text elements <-> the document of the text panel's editor.
// Reading fills a QTextDocument with the runs, paragraphs, alignments and
// fields the drawer would see; writing produces the same RTF subset in one
// canonical form, so that what the editor shows is what the page draws.
//
// A run's stored size, colour and character set sit in char-format
// properties next to what the editor displays: the editor cannot show a
// size of 0 or white on white, but the element keeps what was chosen.
namespace RTFBridge {

enum TProperty : int {
    kSize = QTextFormat::UserProperty + 0x4C00, // int, points
    kColor,                                     // TColor
    kCharset,                                   // int
    // Fields and characters the editor would treat as structure (line
    // feeds, separators) are kept as a unit that shows a stand-in.
    kFieldInstruction, // QString
    kFieldSerial,      // int, keeps adjacent fields apart
    kRawChar,          // int, the character the stand-in is for
    // Block format of an empty paragraph that an alignment was set in; the
    // paragraph end before it then does not count as a trailing one.
    kTrailingAlignment, // bool
};

// How a stored colour is shown in the editor.
using TDisplayColor = std::function<TColor(TColor)>;

// The displayed size of a stored one.
int DisplaySize(int size);

// Puts the run format into a char format, stored values and their display.
void ApplyFont(QTextCharFormat& format, const TRTFFont& font, const TDisplayColor& display = {});
// The run format a char format stands for; what the format does not set
// comes from fallback.
TRTFFont StoredFont(const QTextCharFormat& format, const TRTFFont& fallback);
// With a QFont (a document's default font) as the fallback, black and in
// character set 0.
TRTFFont StoredFont(const QTextCharFormat& format, const QFont& fallback);
TRTFFont FontOf(const QFont& font);

// Removes the properties that tie a format to a field or a stand-in, so
// that text typed after them is plain text.
void StripUnitProperties(QTextCharFormat& format);

// Empties the document and reads the RTF into it. Font names are taken as
// they stand, installed or not. Returns false when the RTF does not parse;
// the document then holds what was read before the error.
bool ReadRTF(const QByteArray& rtf, QTextDocument& document, const TDisplayColor& display = {});

// The document as RTF: 7-bit ASCII, one font-table entry per family and
// character set, a colour table that starts with the black entry, each
// paragraph with its alignment, each run with its whole format.
QByteArray WriteRTF(const QTextDocument& document);

} // namespace RTFBridge
