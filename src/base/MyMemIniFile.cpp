/*
 * Holds an INI file in memory as a list of sections, each a name with its raw lines; section and
 * key names match case-insensitively. Files and wide input are decoded as UTF-16 little-endian.
 * Plain streams are decoded as UTF-8 after the mark, or else as Windows-1252. Decoded text is
 * split into lines and grouped by SetLines, and reads and writes then work on those lines in
 * place. Saving writes all sections as Windows-1252 with CRLF line ends.
 */
#include "base/MyMemIniFile.h"

#include "base/Codec1252.h"
#include "base/Errors.h"

#include <QFile>
#include <QSaveFile>

namespace {

// CR, LF and CRLF each end one line. A last line without a break is kept, and a trailing break
// adds no empty line: "a\r\nb\n" gives ["a", "b"] and "a\n\nb" gives ["a", "", "b"].
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString DecodeWide(const QByteArray& bytes)
{
    qsizetype off = 0;
    // An FF FE mark is skipped when present; each pair is read low byte first, and an odd last
    // byte is ignored.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        off = 2;
    const qsizetype units = (bytes.size() - off) / 2;
    QString s(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const uchar lo = uchar(bytes[off + 2 * i]);
        const uchar hi = uchar(bytes[off + 2 * i + 1]);
        s[i] = QChar(char16_t(lo | (hi << 8)));
    }
    return s;
}

} // namespace

void TMyMemIniFile::LoadFromWideBytes(const QByteArray& bytes)
{
    SetLines(SplitLines(DecodeWide(bytes)));
}

void TMyMemIniFile::LoadFromWideStream(QIODevice& stream)
{
    LoadFromWideBytes(stream.readAll());
}

void TMyMemIniFile::LoadFromStream(QIODevice& stream)
{
    const QByteArray bytes = stream.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        SetLines(SplitLines(QString::fromUtf8(bytes.mid(3))));
    else
        SetLines(SplitLines(FromCp1252(bytes)));
}

void TMyMemIniFile::LoadFromFile(const QString& name)
{
    QFile f(name);
    // An unreadable file leaves the object empty instead of throwing.
    if (!f.open(QIODevice::ReadOnly)) {
        Clear();
        return;
    }
    LoadFromWideStream(f);
}

void TMyMemIniFile::SetLines(const QStringList& lines)
{
    Clear();
    qsizetype current = -1; // an index: appending sections moves them
    for (const QString& line : lines) {
        // Empty lines and ';' lines are dropped, so they are not written back on save. Lines
        // before the first header are dropped as well, since current is still -1.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A header needs both brackets at the very ends, with no trimming, and "[]" names an empty
        // section. A repeated header reopens the earlier section, so its lines are merged there.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            const QString name = line.mid(1, line.size() - 2);
            current = -1;
            for (qsizetype i = 0; i < Sections.size(); ++i)
                if (Sections[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                    current = i;
            if (current < 0) {
                Sections.append(Section{name, {}});
                current = Sections.size() - 1;
            }
            continue;
        }
        if (current >= 0)
            Sections[current].Lines.append(line);
    }
}

const TMyMemIniFile::Section* TMyMemIniFile::FindSection(const QString& name) const
{
    for (const Section& s : Sections)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

TMyMemIniFile::Section* TMyMemIniFile::FindSection(const QString& name)
{
    // The non-const overload reuses the const search.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

qsizetype TMyMemIniFile::IndexOfName(const QStringList& lines, const QString& key)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // The key is everything before the first '=', untrimmed, so "a =1" has the key "a ". Lines
        // without '=' are skipped but kept, and the first match wins.
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(l).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TMyMemIniFile::FindString(const QString& section, const QString& key, QString& value) const
{
    const Section* s = FindSection(section);
    if (!s)
        return false;
    const qsizetype i = IndexOfName(s->Lines, key);
    if (i < 0)
        return false;
    const QString& l = s->Lines[i];
    // The value is everything after the first '=', so it may itself contain '='.
    value = l.mid(l.indexOf(QLatin1Char('=')) + 1);
    return true;
}

QString TMyMemIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    QString v;
    // def is returned only when the key is missing; a present empty value gives an empty string.
    return FindString(section, key, v) ? v : def;
}

void TMyMemIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = FindSection(section);
    if (!s) {
        // A missing section is appended at the end; section names stay unique because every method
        // that adds a section searches first.
        Sections.append(Section{section, {}});
        s = &Sections.last();
    }
    const QString line = key + QLatin1Char('=') + value;
    const qsizetype i = IndexOfName(s->Lines, key);
    // Replacing keeps the line's position but rebuilds it with the caller's spelling of the key.
    if (i >= 0)
        s->Lines[i] = line;
    else
        s->Lines.append(line);
}

QStringList TMyMemIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section))
        for (const QString& l : s->Lines) {
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            if (eq >= 0)
                keys.append(l.left(eq));
        }
    return keys;
}

QStringList TMyMemIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : Sections)
        names.append(s.Name);
    return names;
}

QStringList TMyMemIniFile::ReadSectionValues(const QString& section) const
{
    const Section* s = FindSection(section);
    // The raw lines, including those without '='.
    return s ? s->Lines : QStringList();
}

bool TMyMemIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

void TMyMemIniFile::DeleteKey(const QString& section, const QString& key)
{
    if (Section* s = FindSection(section)) {
        const qsizetype i = IndexOfName(s->Lines, key);
        // Only the first line with that key is removed.
        if (i >= 0)
            s->Lines.removeAt(i);
    }
}

void TMyMemIniFile::EraseSection(const QString& section)
{
    for (qsizetype i = 0; i < Sections.size(); ++i)
        if (Sections[i].Name.compare(section, Qt::CaseInsensitive) == 0) {
            Sections.removeAt(i);
            return;
        }
}

void TMyMemIniFile::Clear()
{
    Sections.clear();
}

void TMyMemIniFile::AppendLines(const QString& section, const QStringList& lines)
{
    Section* s = FindSection(section);
    if (!s) {
        Sections.append(Section{section, {}});
        s = &Sections.last();
    }
    // Lines are added unchecked, so a key can occur twice; reads then see the first occurrence.
    s->Lines.append(lines);
}

void TMyMemIniFile::SaveToStream(QIODevice& stream) const
{
    QString text;
    for (const Section& s : Sections) {
        // Each section ends with a blank line: "[A]\r\nk=v\r\n\r\n".
        text += QLatin1Char('[') + s.Name + QStringLiteral("]\r\n");
        for (const QString& l : s.Lines)
            text += l + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // Characters outside Windows-1252 become '?'; a short write throws.
    const QByteArray bytes = ToCp1252(text);
    if (stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Schreibfehler"));
}

void TMyMemIniFile::SaveToFile(const QString& name) const
{
    // QSaveFile replaces the target only on commit. When SaveToStream throws, commit is skipped
    // and the existing file stays as it was.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden").arg(name));
    SaveToStream(f);
    if (!f.commit())
        throw Exception(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden").arg(name));
}
