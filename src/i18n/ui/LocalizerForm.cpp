/*
 * Translates a Qt window by walking its object tree and matching each named object's texts against
 * table keys of the form "name.Property" in the window's section; in collection mode the same walk
 * writes the current texts into the language table instead. PropertyOf and ListPropertiesOf turn
 * an object into getter and setter pairs chosen by its Qt type, TranslateOne reads or writes those
 * through the localizer, and Walk recurses but stops at child windows marked as forms of their
 * own. TLocalizerForm sets that marker in its constructor, and InitLocalizer must run once the
 * widgets exist: it does the first translation and registers the form so later language switches
 * call Retranslate.
 */
#include "i18n/ui/LocalizerForm.h"


#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Dynamic property set on each TLocalizerForm's widget; Walk stops at any non-root object carrying
// it, so a nested window is translated only in its own section.
const char* const kFormMarker = "_lumarboForm";
// Dynamic property set by MarkFilledByCode; TranslateOne returns at once for such an object, so it
// is neither collected nor overwritten.
const char* const kFilledByCode = "_lumarboFilledByCode";

// The tool tip Qt makes up for an action that has none: its text without
// access keys and a trailing ellipsis.
QString AutomaticToolTip(const QString& text)
{
    // Example: "&Open..." loses the lone access-key '&' and then the trailing dots, giving "Open".
    QString s = text;
    s.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    s.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (s.endsWith(QStringLiteral("...")))
        s.chop(3);
    else if (s.endsWith(QChar(0x2026)))
        s.chop(1);
    return s.trimmed();
}

// The tab widget and index of a tab page, if obj is one.
QTabWidget* TabOwner(QObject* obj, int* index)
{
    // A tab page's parent is the QStackedWidget inside a QTabWidget, so the grandparent is the
    // candidate; indexOf gives -1 when the widget is not one of its pages.
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || !qobject_cast<QStackedWidget*>(w->parentWidget()))
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
    if (!tabs)
        return nullptr;
    *index = tabs->indexOf(w);
    return *index >= 0 ? tabs : nullptr;
}

// Accessors for one translated property of one object; get returns false
// when the object has no such property.
struct Prop {
    std::function<bool(QString*)> Get;
    std::function<void(const QString&)> Set;
};

// The first matching type wins, so a tab page's Caption is its tab text even though it is also a
// widget; `none` makes TranslateOne skip the property for this object.
Prop PropertyOf(QObject* obj, const QString& name, bool isForm)
{
    const auto none = Prop{[](QString*) { return false; }, [](const QString&) {}};
    if (name == QLatin1String("Caption")) {
        int tab = -1;
        if (QTabWidget* tabs = TabOwner(obj, &tab))
            return {[=](QString* v) { *v = tabs->tabText(tab); return true; },
                    [=](const QString& v) { tabs->setTabText(tab, v); }};
        // Only the root window (isForm) or a dock widget uses its window title as Caption; any
        // other widget falls through to the button and label checks.
        if (auto* w = qobject_cast<QWidget*>(obj); w && (isForm || qobject_cast<QDockWidget*>(w)))
            return {[=](QString* v) { *v = w->windowTitle(); return true; },
                    [=](const QString& v) { w->setWindowTitle(v); }};
        if (auto* b = qobject_cast<QAbstractButton*>(obj))
            return {[=](QString* v) { *v = b->text(); return true; }, [=](const QString& v) { b->setText(v); }};
        if (auto* l = qobject_cast<QLabel*>(obj))
            return {[=](QString* v) { *v = l->text(); return true; }, [=](const QString& v) { l->setText(v); }};
        if (auto* a = qobject_cast<QAction*>(obj)) {
            // A menu's own action is translated through the menu.
            if (a->menu())
                return none;
            return {[=](QString* v) { *v = a->text(); return true; }, [=](const QString& v) { a->setText(v); }};
        }
        if (auto* m = qobject_cast<QMenu*>(obj))
            return {[=](QString* v) { *v = m->title(); return true; }, [=](const QString& v) { m->setTitle(v); }};
        if (auto* g = qobject_cast<QGroupBox*>(obj))
            return {[=](QString* v) { *v = g->title(); return true; }, [=](const QString& v) { g->setTitle(v); }};
    } else if (name == QLatin1String("Hint")) {
        // An action's Hint reads as empty when its tool tip equals its text or the tip Qt derives
        // from it, so collection writes no key for it and only real tool tips are translated.
        if (auto* a = qobject_cast<QAction*>(obj))
            return {[=](QString* v) {
                        *v = a->toolTip() == a->text() || a->toolTip() == AutomaticToolTip(a->text()) ? QString()
                                                                                                       : a->toolTip();
                        return true;
                    },
                    [=](const QString& v) { a->setToolTip(v); }};
        if (auto* w = qobject_cast<QWidget*>(obj))
            return {[=](QString* v) { *v = w->toolTip(); return true; }, [=](const QString& v) { w->setToolTip(v); }};
    } else if (name == QLatin1String("Text")) {
        // Restricted to read-only edits so text the user typed is never collected or replaced.
        if (auto* e = qobject_cast<QLineEdit*>(obj); e && e->isReadOnly())
            return {[=](QString* v) { *v = e->text(); return true; }, [=](const QString& v) { e->setText(v); }};
    } else if (name == QLatin1String("Title")) {
        // "Title" is a dynamic property; only objects that already hold it get accessors, so
        // setting it never adds the property to other objects.
        const QVariant dyn = obj->property("Title");
        if (dyn.isValid())
            return {[=](QString* v) { *v = obj->property("Title").toString(); return true; },
                    [=](const QString& v) { obj->setProperty("Title", v); }};
    }
    return none;
}

// String-list properties: read all lines, replace or append line i.
struct ListProp {
    QString Name;
    std::function<QStringList()> Get;
    std::function<void(int, const QString&)> Set;
};

// At most one list property per object, chosen by type; setters append when the index is past the
// end (the button group ignores extra lines), so a translation may carry more lines than the
// widget held.
std::vector<ListProp> ListPropertiesOf(QObject* obj)
{
    std::vector<ListProp> out;
    if (auto* c = qobject_cast<QComboBox*>(obj)) {
        out.push_back({QStringLiteral("Items"),
                       [=] {
                           QStringList l;
                           for (int i = 0; i < c->count(); ++i)
                               l << c->itemText(i);
                           return l;
                       },
                       [=](int i, const QString& v) {
                           if (i < c->count())
                               c->setItemText(i, v);
                           else
                               c->addItem(v);
                       }});
    } else if (auto* lw = qobject_cast<QListWidget*>(obj)) {
        out.push_back({QStringLiteral("Items"),
                       [=] {
                           QStringList l;
                           for (int i = 0; i < lw->count(); ++i)
                               l << lw->item(i)->text();
                           return l;
                       },
                       [=](int i, const QString& v) {
                           if (i < lw->count())
                               lw->item(i)->setText(v);
                           else
                               lw->addItem(v);
                       }});
    } else if (auto* bg = qobject_cast<QButtonGroup*>(obj)) {
        // Sorted by group id so line i always names the same button whatever order the buttons
        // were added in; the stable sort keeps the buttons() order among equal ids.
        auto ordered = [=] {
            QList<QAbstractButton*> buttons = bg->buttons();
            std::stable_sort(buttons.begin(), buttons.end(),
                             [=](QAbstractButton* a, QAbstractButton* b) { return bg->id(a) < bg->id(b); });
            return buttons;
        };
        out.push_back({QStringLiteral("Items"),
                       [=] {
                           QStringList l;
                           for (QAbstractButton* b : ordered())
                               l << b->text();
                           return l;
                       },
                       [=](int i, const QString& v) {
                           const auto buttons = ordered();
                           if (i < buttons.size())
                               buttons[i]->setText(v);
                       }});
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(obj); pe && pe->isReadOnly()) {
        out.push_back({QStringLiteral("Lines"),
                       [=] { return pe->toPlainText().split(QLatin1Char('\n')); },
                       [=](int i, const QString& v) {
                           // Replacing one line rebuilds the whole text, and an index past the end
                           // appends a line.
                           QStringList l = pe->toPlainText().split(QLatin1Char('\n'));
                           if (i < l.size())
                               l[i] = v;
                           else
                               l << v;
                           pe->setPlainText(l.join(QLatin1Char('\n')));
                       }});
    } else if (auto* tb = qobject_cast<QTabBar*>(obj)) {
        out.push_back({QStringLiteral("Tabs"),
                       [=] {
                           QStringList l;
                           for (int i = 0; i < tb->count(); ++i)
                               l << tb->tabText(i);
                           return l;
                       },
                       [=](int i, const QString& v) {
                           if (i < tb->count())
                               tb->setTabText(i, v);
                           else
                               tb->addTab(v);
                       }});
    }
    return out;
}

const QStringList& TranslatedProperties()
{
    static const QStringList props = {QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Text"),
                                      QStringLiteral("Title")};
    return props;
}

// List properties are handled first, with keys such as "name.Items0", "name.Items1"; then the
// single properties such as "name.Caption". Collection writes escaped values, translation decodes
// what FindInTable returns.
void TranslateOne(QObject* obj, bool isForm, const QString& section, TLocalizer& loc)
{
    if (obj->property(kFilledByCode).toBool())
        return;
    const QString name = obj->objectName();
    for (const ListProp& lp : ListPropertiesOf(obj)) {
        const QString prefix = name + QLatin1Char('.') + lp.Name;
        if (loc.ResWriteMode) {
            const QStringList lines = lp.Get();
            for (int i = 0; i < lines.size(); ++i)
                loc.LanguageTable.WriteString(section, prefix + QString::number(i),
                                              TLocalizer::EncodeEscapes(lines[i]));
            continue;
        }
        // Reads consecutive indices until the first missing key, so a gap ends the list: with
        // Items0, Items1 and Items3 in the table only the first two lines change.
        for (int i = 0;; ++i) {
            QString v;
            if (!loc.FindInTable(section, prefix + QString::number(i), v))
                break;
            lp.Set(i, TLocalizer::DecodeEscapes(v));
        }
    }
    for (const QString& propName : TranslatedProperties()) {
        const Prop p = PropertyOf(obj, propName, isForm);
        QString current;
        if (!p.Get(&current))
            continue;
        const QString key = name + QLatin1Char('.') + propName;
        if (loc.ResWriteMode) {
            // Blank texts are not collected, so an empty label produces no key.
            if (!current.trimmed().isEmpty())
                loc.LanguageTable.WriteString(section, key, TLocalizer::EncodeEscapes(current));
            continue;
        }
        QString v;
        // A key missing from the current table leaves the widget's text as it is.
        if (loc.FindInTable(section, key, v))
            p.Set(TLocalizer::DecodeEscapes(v));
    }
}

// Unnamed objects and Qt's internal "qt_" objects are not translated themselves, but their
// children are still walked; the root is exempt from the marker check because it carries the
// marker itself.
void Walk(QObject* obj, bool isRoot, const QString& section, TLocalizer& loc)
{
    if (!isRoot && obj->property(kFormMarker).toBool())
        return; // a window with its own section
    const QString name = obj->objectName();
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
        TranslateOne(obj, isRoot, section, loc);
    for (QObject* child : obj->children())
        Walk(child, false, section, loc);
}

} // namespace

void MarkFilledByCode(QObject* object)
{
    object->setProperty(kFilledByCode, true);
}

void TranslateObjectTree(QObject* root, const QString& section, TLocalizer& localizer)
{
    Walk(root, true, section, localizer);
}

// The object name is the key prefix of the root's own texts; when none is set, the class name
// minus a leading 'T' is used, e.g. "TOptions" gives "Options".
TLocalizerForm::TLocalizerForm(QWidget* form, QString formClass)
    : Form(form)
    , Class(std::move(formClass))
{
    Form->setProperty(kFormMarker, true);
    if (Form->objectName().isEmpty())
        Form->setObjectName(Class.startsWith(QLatin1Char('T')) ? Class.mid(1) : Class);
}

// Unregisters only when InitLocalizer ran and a localizer still exists.
TLocalizerForm::~TLocalizerForm()
{
    if (Registered && HasLocalizer())
        Localizer().RemoveForm(this);
}

// The window is added to the localizer's list only after its first translation, so later switches
// retranslate it through Retranslate.
void TLocalizerForm::InitLocalizer()
{
    RegisterTexts();
    TranslateForm();
    AfterTranslate();
    Localizer().AddForm(this);
    Registered = true;
}

void TLocalizerForm::TranslateForm()
{
    TranslateObjectTree(Form, Class, Localizer());
}

void TLocalizerForm::Retranslate()
{
    TranslateForm();
    AfterTranslate();
}

// Looks the key up in the section named after the window's class.
QString TLocalizerForm::Tr(const QString& key) const
{
    return Localizer().TranslateFormText(Class, key);
}
