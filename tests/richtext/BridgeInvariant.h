#pragma once

// What the text drawer sees of an RTF text, in a form two texts can be
// compared by: the tokens other than alignments (kind, text, field
// instruction, every font field) and, for each paragraph that has content,
// the alignment in effect at its end. Alignment changes inside a paragraph
// are not kept by the editor, so two words of one format that only an
// alignment separates count as the one word they are drawn as. Shared by the bridge tests and the
// bridge fuzz target.

#include "richtext/RTFParser.h"

#include <QString>
#include <QStringList>

inline QString DescribeFont(const TRTFFont& f)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(f.Name)
        .arg(f.Size)
        .arg(int(f.Style.toInt()))
        .arg(f.Color, 6, 16, QLatin1Char('0'))
        .arg(f.Charset);
}

// Throws RTFParseException when the text does not parse.
inline QStringList DrawnContent(const QByteArray& rtf)
{
    TRTFTokenReader reader;
    reader.SetFontInstalled([](const QString&) { return true; });
    reader.SetText(rtf);
    QStringList out;
    TRTFAlignment alignment = TRTFAlignment::Left;
    bool content = false;
    const TRTFToken* lastWord = nullptr;
    const auto endParagraph = [&] {
        if (content)
            out << QStringLiteral("align %1").arg(int(alignment));
        content = false;
    };
    for (const TRTFToken& t : reader.Tokens()) {
        switch (t.Kind) {
        case TRTFTokenKind::Alignment:
            alignment = t.Alignment;
            continue;
        case TRTFTokenKind::ParagraphEnd:
            lastWord = nullptr;
            endParagraph();
            out << QStringLiteral("par ") + DescribeFont(t.Font);
            continue;
        default:
            content = true;
            if (t.Kind == TRTFTokenKind::Word && lastWord && lastWord->Font == t.Font) {
                QString& joined = out.last();
                joined.insert(joined.indexOf(QLatin1String("] [")), t.Text);
                continue;
            }
            lastWord = t.Kind == TRTFTokenKind::Word ? &t : nullptr;
            out << QStringLiteral("%1 [%2] [%3] %4")
                       .arg(int(t.Kind))
                       .arg(t.Text, t.FieldInstruction, DescribeFont(t.Font));
        }
    }
    endParagraph();
    return out;
}
