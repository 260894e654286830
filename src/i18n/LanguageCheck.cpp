/*
 * Checks translation tables against a master table. Each file is parsed into sections of key/value
 * entries that remember their line numbers. CheckLanguageFolder reads 100.ini as the master and
 * 101.ini, when present, as an English reference. It then runs CheckTable on every other numbered
 * table, and CheckTable in turn runs CheckDuplicates and CheckValue. Section and key lookups are
 * case-folded and return the first match, which is why later duplicates count as dead. Problems
 * collect as TTableFinding records, printed with ToString. The accelerator and placeholder parsers
 * are also usable on their own, for example in AcceleratorClashes.
 */
#include "i18n/LanguageCheck.h"

#include "base/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace {

QString Fold(const QString& s)
{
    // Case folding is the only normalisation used for section and key comparisons; spaces count as
    // they are.
    return s.toCaseFolded();
}

// Values that stand the same in several of the languages: names of the
// program's products and styles, the language names of the language menu,
// and words that the languages really spell alike.
const QSet<QString>& SharedWords()
{
    // Built once, on first use, as a function-local static. Entries are matched against the whole
    // value with single '&' removed, case-sensitively.
    static const QSet<QString> words = {
        // Names.
        QStringLiteral("Ruzezavid Adevo-Ruzi"), QStringLiteral("Quarn Lumarbo"), QStringLiteral("Ornata"), QStringLiteral("Lateo"),
        QStringLiteral("Altivo"), QStringLiteral("US Legal"), QStringLiteral("Deutsch"),
        QStringLiteral("English"), QStringLiteral("Français"), QStringLiteral("Español"),
        QStringLiteral("Nederlands"), QStringLiteral("Italiano"), QStringLiteral("Português"),
        QStringLiteral("Dansk"),
        // Words several languages share.
        QStringLiteral("OK"), QStringLiteral("Cover"), QStringLiteral("Layout"), QStringLiteral("Layouts"),
        QStringLiteral("Clipart"), QStringLiteral("Zoom"), QStringLiteral("Gamma"), QStringLiteral("Filter"),
        QStringLiteral("Filters"), QStringLiteral("Information"), QStringLiteral("Info"),
        QStringLiteral("Newsletter"), QStringLiteral("Region:"), QStringLiteral("Printer:"),
        QStringLiteral("Help"), QStringLiteral("Manual"), QStringLiteral("Error"), QStringLiteral("Texture"),
        QStringLiteral("Confirmation"), QStringLiteral("Orientation"), QStringLiteral("Contrast"),
        QStringLiteral("Pages"), QStringLiteral("Page"), QStringLiteral("Date"), QStringLiteral("Datum"),
        QStringLiteral("Kalender"), QStringLiteral("Later"), QStringLiteral("Standard"),
        QStringLiteral("rosa"), QStringLiteral("lila"), QStringLiteral("orange"), QStringLiteral("Saturation"),
        QStringLiteral("Intensität"),
        // Month names.
        QStringLiteral("April"), QStringLiteral("August"), QStringLiteral("September"),
        QStringLiteral("November"), QStringLiteral("December"), QStringLiteral("Juni"), QStringLiteral("Juli"),
        QStringLiteral("Oktober"),
        // The master's own English words; menu words of other languages.
        QStringLiteral("Text"), QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("File"),
        QStringLiteral("Alle"),
    };
    return words;
}

// Letters in a row, placeholders left out: "%d dpi" has "dpi".
int LongestWord(const QString& value)
{
    int longest = 0;
    int run = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A '%' in the last position is not treated as a placeholder; it is simply not a letter.
        if (c == QLatin1Char('%') && i + 1 < value.size()) {
            // Skip to the type letter.
            qsizetype j = i + 1;
            while (j < value.size() && !value.at(j).isLetter() && value.at(j) != QLatin1Char('%'))
                ++j;
            // The type letter at j is skipped by the loop's own increment. For "%d dpi" the run
            // restarts at "dpi", giving 3. For "%%" the second '%' is skipped the same way.
            i = j;
            run = 0;
            continue;
        }
        run = c.isLetter() ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

struct TEntryRef {
    const TTableEntry* Entry;
    QString Section;
};

void AddFinding(std::vector<TTableFinding>& out, const QString& table, const QString& section,
                const QString& key, const QString& problem)
{
    out.push_back({table, section, key, problem});
}

QString Describe(const std::vector<TPlaceholder>& ps)
{
    // Gives "arg:kind" pairs, for example "0:i 1:s", for the finding text.
    QStringList parts;
    for (const TPlaceholder& p : ps)
        parts << QStringLiteral("%1:%2").arg(p.Arg).arg(p.Kind);
    return parts.join(QLatin1Char(' '));
}

// Argument index -> kind; false when one argument is read as two kinds.
bool ArgumentKinds(const std::vector<TPlaceholder>& ps, std::map<int, QChar>& out)
{
    for (const TPlaceholder& p : ps) {
        const auto it = out.find(p.Arg);
        // Stops at the first conflict, leaving the map partly filled.
        if (it != out.end() && it->second != p.Kind)
            return false;
        out[p.Arg] = p.Kind;
    }
    return true;
}

void CheckValue(std::vector<TTableFinding>& out, const QString& table, const QString& section,
                const TTableEntry& entry, const QString& german, const QString* english)
{
    const QString& value = entry.Value;
    const QString& key = entry.Key;
    // Returns early, so an empty value gets this one finding and no others.
    if (!german.trimmed().isEmpty() && value.trimmed().isEmpty()) {
        AddFinding(out, table, section, key, QStringLiteral("empty, the master has \"%1\"").arg(german));
        return;
    }
    if (german.contains(QLatin1Char('%'))) {
        std::vector<TPlaceholder> want;
        std::vector<TPlaceholder> have;
        if (ParsePlaceholders(german, want)) {
            std::map<int, QChar> wantKinds;
            std::map<int, QChar> haveKinds;
            // Only the argument-to-kind maps are compared, so order and repeats do not matter.
            // Master "%d of %s" gives {0:i, 1:s} and a value "%s von %d" gives {0:s, 1:i}, which
            // is reported. If the master's own kinds conflict, only the value's parse and
            // consistency are checked.
            if (!ParsePlaceholders(value, have) || !ArgumentKinds(have, haveKinds)
                || (ArgumentKinds(want, wantKinds) && wantKinds != haveKinds))
                AddFinding(out, table, section, key,
                           QStringLiteral("placeholders \"%1\" do not fit the master's \"%2\"")
                               .arg(Describe(have), Describe(want)));
        }
    }
    // The line-break escapes must appear exactly as often as in the master.
    for (const char* esc : {"#13#", "#10#"}) {
        const QString e = QString::fromLatin1(esc);
        if (german.count(e) != value.count(e))
            AddFinding(out, table, section, key,
                       QStringLiteral("%1 appears %2 times, in the master %3 times")
                           .arg(e)
                           .arg(value.count(e))
                           .arg(german.count(e)));
    }
    // Any number of access keys in the master requires exactly one in the value. With "&&Save" as
    // master the count is 0, so a value "&Save" is reported.
    const int wantAcc = AcceleratorCount(german) > 0 ? 1 : 0;
    const int haveAcc = AcceleratorCount(value);
    if (haveAcc != wantAcc)
        AddFinding(out, table, section, key,
                   wantAcc ? QStringLiteral("needs one access key (&), has %1").arg(haveAcc)
                           : QStringLiteral("has an access key (&) where the master has none"));
    if (!MayEqualSource(section, key, value)) {
        // The master comparison comes first, so a value that equals both the master and the
        // English text is reported only as German.
        if (value == german && !german.isEmpty())
            AddFinding(out, table, section, key, QStringLiteral("left in German: \"%1\"").arg(value));
        else if (english && value == *english && !english->isEmpty())
            AddFinding(out, table, section, key, QStringLiteral("left in English: \"%1\"").arg(value));
    }
}

void CheckDuplicates(std::vector<TTableFinding>& out, const TRawTable& table)
{
    QSet<QString> sections;
    for (const TTableSection& s : table.Sections) {
        if (sections.contains(Fold(s.Name)))
            AddFinding(out, table.Name, s.Name, QString(),
                       QStringLiteral("section appears again; the program reads only the first"));
        // Inserted even when already present. Every copy of a section is still scanned on its own,
        // so a key repeated across two copies is not reported.
        sections.insert(Fold(s.Name));
        // Maps each folded key to the line of its first occurrence, for the message.
        QHash<QString, int> seen;
        for (const TTableEntry& e : s.Entries) {
            const QString k = Fold(e.Key);
            if (seen.contains(k))
                AddFinding(out, table.Name, s.Name, e.Key,
                           QStringLiteral("duplicate on line %1; the first, on line %2, wins")
                               .arg(e.Line)
                               .arg(seen.value(k)));
            else
                seen.insert(k, e.Line);
        }
    }
}

} // namespace

const TTableSection* TRawTable::Section(const QString& name) const
{
    const QString f = Fold(name);
    // A linear scan, so the first section with a matching name wins.
    for (const TTableSection& s : Sections)
        if (Fold(s.Name) == f)
            return &s;
    return nullptr;
}

const TTableEntry* TRawTable::Find(const QString& section, const QString& key) const
{
    const TTableSection* s = Section(section);
    if (!s)
        return nullptr;
    const QString f = Fold(key);
    for (const TTableEntry& e : s->Entries)
        if (Fold(e.Key) == f)
            return &e;
    return nullptr;
}

TRawTable ParseTable(const QString& text, const QString& name)
{
    TRawTable table;
    table.Name = name;
    const QStringList lines = text.split(QLatin1Char('\n'));
    TTableSection* current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Both LF and CRLF line ends are accepted.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A byte-order mark is removed only at the start of the text, where a UTF-8 mark decodes
        // to U+FEFF.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // There is no trimming, so " ;x" is read as an entry, not a comment.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The line needs both brackets; the name between them is kept untrimmed.
            table.Sections.push_back({line.mid(1, line.size() - 2), {}});
            // Taken after the push_back, and entries are only added to it before the next section
            // is pushed, so the pointer never outlives a reallocation.
            current = &table.Sections.back();
            continue;
        }
        // Lines before the first section header are dropped.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        TTableEntry e;
        e.Key = eq < 0 ? line : line.left(eq);
        // A line without '=' becomes a key with an empty value.
        e.Value = eq < 0 ? QString() : line.mid(eq + 1);
        // Lines are numbered from 1, counting blank and comment lines.
        e.Line = int(i + 1);
        current->Entries.push_back(e);
    }
    return table;
}

TRawTable ReadTableFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString text;
    // A UTF-16LE byte-order mark selects UTF-16; the two mark bytes are cut off before decoding.
    if (bytes.startsWith("\xFF\xFE")) {
        auto decode = QStringDecoder(QStringDecoder::Utf16LE);
        text = decode(bytes.mid(2));
    } else {
        auto decode = QStringDecoder(QStringDecoder::Utf8);
        text = decode(bytes);
        // Strict UTF-8: any invalid byte rejects the whole file with an Exception.
        if (decode.hasError())
            throw Exception(QStringLiteral("%1: not UTF-8 text").arg(path));
    }
    return ParseTable(text, QFileInfo(path).fileName());
}

QString TTableFinding::ToString() const
{
    QString s = Table + QStringLiteral(" [") + Section + QLatin1Char(']');
    // Section-level findings carry no key, so the result is "table [section]: problem".
    if (!Key.isEmpty())
        s += QLatin1Char(' ') + Key;
    return s + QStringLiteral(": ") + Problem;
}

bool ParsePlaceholders(const QString& format, std::vector<TPlaceholder>& out)
{
    // Follows TryFormat: "%%" is a literal, "%N:" sets the argument the
    // next placeholders start from.
    out.clear();
    int next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        // A trailing '%' makes the whole format invalid.
        if (++i >= n)
            return false;
        if (format.at(i) == QLatin1Char('%'))
            continue;
        qsizetype j = i;
        int number = -1;
        // number stays -1 when no digit follows, so a ':' right after '%' is not an index.
        while (j < n && format.at(j).isDigit()) {
            number = (number < 0 ? 0 : number) * 10 + format.at(j).digitValue();
            ++j;
        }
        // Digits only count as an index when a ':' follows; otherwise the loop below reads them
        // again as a width. For example, "%1:s %d" gives {1:s} and {2:i}.
        if (j < n && format.at(j) == QLatin1Char(':') && number >= 0) {
            next = number;
            i = j + 1;
        }
        if (i < n && format.at(i) == QLatin1Char('-'))
            ++i;
        while (i < n && format.at(i).isDigit())
            ++i;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            while (i < n && format.at(i).isDigit())
                ++i;
        }
        if (i >= n)
            return false;
        // Type letters are matched case-insensitively.
        const char type = format.at(i).toLower().toLatin1();
        QChar kind;
        switch (type) {
        case 'd': case 'u': case 'x': kind = QLatin1Char('i'); break;
        case 'e': case 'f': case 'g': case 'n': case 'm': kind = QLatin1Char('f'); break;
        case 's': kind = QLatin1Char('s'); break;
        case 'p': kind = QLatin1Char('p'); break;
        // Any other type, including '*', makes the format invalid.
        default: return false;
        }
        // Each placeholder takes the current index and advances it.
        out.push_back({next++, kind});
    }
    return true;
}

QChar AcceleratorOf(const QString& text)
{
    // Stops one short of the end, so a trailing '&' has no letter and is ignored.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Lower-cased, so "&File" and "&fold" share 'f'.
        return text.at(i + 1).toLower();
    }
    return QChar();
}

int AcceleratorCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            ++count;
        // The character after '&' is always skipped, so "A&&B &C" counts 1.
        ++i;
    }
    return count;
}

bool MayEqualSource(const QString& section, const QString& key, const QString& value)
{
    // Keyboard legends are printed on the keys; many layouts share them.
    if (Fold(section) == QLatin1String("default") && key.startsWith(QLatin1String("XSmkc")))
        return true;
    QString plain = value;
    // Only a '&' not followed by another '&' is removed: "&Undo" becomes "Undo", and "&&" becomes
    // "&".
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // LongestWord sees the raw value, where '&' breaks a run: "Fi&le" has runs of 2 and is
    // allowed, while "&Undo" has 4 and must be in the list.
    return LongestWord(value) <= 3 || SharedWords().contains(plain);
}

std::vector<TTableFinding> CheckTable(const TRawTable& master, const TRawTable* english,
                                      const TRawTable& table)
{
    std::vector<TTableFinding> out;
    CheckDuplicates(out, table);
    for (const TTableSection& ms : master.Sections) {
        // Null when the section is missing, which turns each master key below into a "missing"
        // finding.
        const TTableSection* ts = table.Section(ms.Name);
        for (const TTableEntry& me : ms.Entries) {
            // Find returns the first copy, so later copies of a key, and every entry of a repeated
            // master section, are skipped.
            if (master.Find(ms.Name, me.Key) != &me)
                continue; // a dead duplicate of the master
            const TTableEntry* te = ts ? table.Find(ms.Name, me.Key) : nullptr;
            if (!te) {
                AddFinding(out, table.Name, ms.Name, me.Key, QStringLiteral("missing"));
                continue;
            }
            // The English table is not used to judge itself.
            const TTableEntry* ee = english && english != &table ? english->Find(ms.Name, me.Key) : nullptr;
            const QString englishValue = ee ? ee->Value : QString();
            CheckValue(out, table.Name, ms.Name, *te, me.Value, ee ? &englishValue : nullptr);
        }
    }
    for (const TTableSection& ts : table.Sections) {
        // An unknown section gets one finding, not one per key.
        if (!master.Section(ts.Name)) {
            AddFinding(out, table.Name, ts.Name, QString(), QStringLiteral("section not in the master"));
            continue;
        }
        for (const TTableEntry& te : ts.Entries)
            if (!master.Find(ts.Name, te.Key))
                AddFinding(out, table.Name, ts.Name, te.Key, QStringLiteral("key not in the master"));
    }
    return out;
}

std::vector<TTableFinding> CheckLanguageFolder(const QString& folder, QStringList* checked)
{
    const QDir dir(folder);
    // The master must exist and read; otherwise the Exception ends the whole check.
    const TRawTable master = ReadTableFile(dir.filePath(QStringLiteral("100.ini")));
    std::vector<TTableFinding> out;
    CheckDuplicates(out, master);
    if (checked)
        checked->append(master.Name);
    TRawTable english;
    const bool haveEnglish = dir.exists(QStringLiteral("101.ini"));
    if (haveEnglish)
        english = ReadTableFile(dir.filePath(QStringLiteral("101.ini")));
    // Only three-digit names from 100 to 199 are taken, sorted by name.
    const QStringList files = dir.entryList({QStringLiteral("1[0-9][0-9].ini")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (file == master.Name)
            continue;
        // 101.ini is not read twice, and it is checked without the English reference.
        const TRawTable table = file == QLatin1String("101.ini") ? english : ReadTableFile(dir.filePath(file));
        const std::vector<TTableFinding> found =
            CheckTable(master, haveEnglish && file != QLatin1String("101.ini") ? &english : nullptr, table);
        out.insert(out.end(), found.begin(), found.end());
        if (checked)
            checked->append(file);
    }
    return out;
}

QStringList AcceleratorClashes(const QStringList& texts)
{
    QStringList clashes;
    QHash<QChar, QString> first;
    for (const QString& t : texts) {
        const QChar c = AcceleratorOf(t);
        if (c.isNull())
            continue;
        // Each later text is paired with the first one that used the letter. For "&File",
        // "&Format", "Fi&nd" the result is "&File / &Format".
        if (first.contains(c))
            clashes << first.value(c) + QStringLiteral(" / ") + t;
        else
            first.insert(c, t);
    }
    return clashes;
}
