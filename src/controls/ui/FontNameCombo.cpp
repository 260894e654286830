#include "controls/ui/FontNameCombo.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

const QStringList& TFontNameCombo::InstalledFamilies()
{
    // Asking the font database for its families is slow with many fonts;
    // the list does not change while the program runs.
    static const QStringList families = [] {
        QStringList list = QFontDatabase::families();
        list.removeIf([](const QString& f) { return QFontDatabase::isPrivateFamily(f); });
        std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        list.removeDuplicates();
        return list;
    }();
    return families;
}

TFontNameCombo::TFontNameCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    addItems(InstalledFamilies());
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (FSetting || index < 0)
            return;
        const QString name = itemText(index).trimmed();
        if (name.isEmpty())
            return;
        // Once the user has chosen, the stored name has nothing to stand for.
        if (FHasMissingEntry && index != 0) {
            RemoveMissingEntry();
            setCurrentIndex(findText(name, Qt::MatchFixedString));
        }
        emit fontNameChosen(name);
    });
    // Qt reports Enter in the edit field as an activation only when the text
    // names an entry; a typed family that is not listed is reported here.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString name = currentText().trimmed();
        if (FSetting || name.isEmpty() || findText(name, Qt::MatchFixedString) >= 0)
            return;
        emit fontNameChosen(name);
    });
}

void TFontNameCombo::RemoveMissingEntry()
{
    if (!FHasMissingEntry)
        return;
    const QSignalBlocker block(this);
    removeItem(0);
    FHasMissingEntry = false;
}

void TFontNameCombo::SetFontName(const QString& name)
{
    FSetting = true;
    const QSignalBlocker block(this);
    RemoveMissingEntry();
    int index = name.isEmpty() ? -1 : findText(name, Qt::MatchFixedString);
    if (index < 0 && !name.isEmpty()) {
        insertItem(0, name);
        FHasMissingEntry = true;
        index = 0;
    }
    setCurrentIndex(index);
    if (index < 0)
        setEditText(QString());
    FSetting = false;
}
