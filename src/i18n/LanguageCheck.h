#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

// Checks of the language tables against the German master, for the tests
// and for translators (tools/langcheck). The tables are read as written:
// duplicate keys and their order are kept, which the program's own loader
// hides (the first entry of a key wins there).

struct TTableEntry {
    QString Key;
    QString Value;
    int Line = 0;
};

struct TTableSection {
    QString Name;
    std::vector<TTableEntry> Entries;
};

struct TRawTable {
    QString Name; // how findings name the table, e.g. "102.ini"
    std::vector<TTableSection> Sections;

    const TTableSection* Section(const QString& name) const;
    // The first entry of key in section (letter case ignored, as the
    // program matches).
    const TTableEntry* Find(const QString& section, const QString& key) const;
};

// Same line rules as the program's loader: ";" comments and blank lines
// skipped, nothing trimmed, entries before the first section dropped.
TRawTable ParseTable(const QString& text, const QString& name);
// A UTF-8 source table, or the UTF-16LE form with byte-order mark the
// program carries. Throws when the file cannot be read.
TRawTable ReadTableFile(const QString& path);

struct TTableFinding {
    QString Table;
    QString Section;
    QString Key;
    QString Problem;

    QString ToString() const; // "102.ini [TMaster] mnuDatei.Caption: ..."
};

// A placeholder of a format text as TryFormat reads it: the argument it
// takes and the kind of value that argument must be ('i' integer, 'f'
// floating point, 's' string, 'p' pointer).
struct TPlaceholder {
    int Arg = 0;
    QChar Kind;
    bool operator==(const TPlaceholder&) const = default;
};
// False when the text is no valid format ("%" at the end, unknown type).
bool ParsePlaceholders(const QString& format, std::vector<TPlaceholder>& out);

// The letter a "&" marks (lower case), or a null QChar; "&&" is a literal
// ampersand.
QChar AcceleratorOf(const QString& text);
int AcceleratorCount(const QString& text);
// The pairs of texts whose access keys are the same letter (case ignored),
// each as "first / second"; texts without one take part in no clash.
QStringList AcceleratorClashes(const QStringList& texts);

// Whether a translation may stand as the German or English text does:
// names, keyboard legends, numbers and units, and words that several
// languages spell alike.
bool MayEqualSource(const QString& section, const QString& key, const QString& value);

// One table against the master (German); english, when given, is the table
// whose copies count as untranslated too.
std::vector<TTableFinding> CheckTable(const TRawTable& master, const TRawTable* english,
                                      const TRawTable& table);

// Every table in the folder: "100.ini" is the master, "101.ini" English;
// checked are the master itself (duplicates) and every other "1nn.ini".
// checked receives the table names looked at.
std::vector<TTableFinding> CheckLanguageFolder(const QString& folder, QStringList* checked = nullptr);
