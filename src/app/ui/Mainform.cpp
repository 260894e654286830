/*
 * TMaster is the main window: it builds its tool bar, panes, menus and status bar in code, and
 * owns the document, the multicaster and the project dialogs. The multicaster hands each element,
 * view and page notice to this window, which passes it on to the main view and every property
 * panel except its sender. Any step that may free or replace elements calls BeforeStructureChange
 * first, so no view or panel keeps a pointer into them. Command availability is recomputed
 * whenever Qt's event loop is about to wait, and window placement and browser folders are stored
 * through VQRegistry.
 */
#include "app/ui/Mainform.h"

#include "app/Autosave.h"
#include "app/CommandState.h"
#include "app/FileAssociation.h"
#include "app/HelpFiles.h"
#include "app/Services.h"
#include "app/WindowPlacement.h"
#include "app/ui/DlgInfo.h"
#include "app/ui/ProgressDlg.h"
#include "app/ui/ProjectDialogs.h"
#include "app/ui/RecoveryDlg.h"
#include "base/Arith.h"
#include "base/InfoAusgabe.h"
#include "base/Prompts.h"
#include "base/RichTextFocus.h"
#include "base/VQRegistry.h"
#include "base/WaitCursor.h"
#include "base/ui/Command.h"
#include "browser/FolderSettings.h"
#include "browser/ui/FolderBrowser.h"
#include "browser/ui/PageTemplateListview.h"
#include "editor/Multicaster.h"
#include "editor/ui/AutoFillDlg.h"
#include "editor/ui/ClipboardPort.h"
#include "editor/ui/SFormBild.h"
#include "editor/ui/SFormDlgRTFText.h"
#include "editor/ui/SFormFarbFlaeche.h"
#include "editor/ui/SFormKalender.h"
#include "editor/ui/SFormSeiten.h"
#include "editor/ui/SplitterGrip.h"
#include "editor/ui/ZadoveroMainview.h"
#include "imaging/ui/RetouchDialogRunner.h"
#include "model/ColorList.h"
#include "model/Undo.h"
#include "model/ZadoveroColor.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "model/ui/ColorPrompt.h"
#include "printing/PrintPdf.h"
#include "printing/ui/DlgDruckAbbrechen.h"
#include "printing/ui/PrintCommands.h"
#include "render/ui/PngExportRunner.h"
#include "storage/DataFile.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

// Settings section for the window placement keys, used when reading and when writing them.
const QString kMaster = QStringLiteral("Master");
// Computed once, when this file's statics are initialised, and reused by every title update.
const QString kBaseTitle = ProgramTitle();

// Language items of the menu in their order: caption and language id.
struct LanguageItem {
    const char* Name;
    const char* Caption;
    int Id;
};
// Menu order differs from id order; Italiano (3) comes after Nederlands (9). Each id is stored as
// the action's data and passed to ChooseLanguage.
constexpr LanguageItem kLanguageItems[] = {
    {"mnuSpracheDeutsch", "Deutsch", 0},       {"mnuSpracheEnglish", "English", 1},
    {"mnuSpracheFrancais", "Français", 2},     {"mnuSpracheEspanol", "Español", 4},
    {"mnuSpracheNederlands", "Nederlands", 9}, {"mnuSpracheItaliano", "Italiano", 3},
    {"mnuSprachePortugues", "Português", 5},  {"mnuSpracheDansk", "Dansk", 18},
};

// A plain child widget with an object name; the name is what identifies the area to the rest of
// the window code.
QWidget* Panel(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TMaster::TMaster(QWidget* parent)
    : QMainWindow(parent)
    , TLocalizerForm(this, QStringLiteral("TMaster"))
    , FDocument(std::make_unique<TFBDocument>())
    , FMulticaster(std::make_unique<TMulticaster>())
    , Dialogs(std::make_unique<TQtProjectDialogs>())
{
    // The constructor order matters. CreateAreas inserts panToolbar into its layout, so
    // CreateToolbar must run first. CreateMenus connects BtnAlbumDrucken, so it needs the tool bar
    // as well.
    setMinimumSize(700, 500);
    resize(1024, 740);
    CreateToolbar();
    CreateAreas();
    CreateMenus();

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(status);
    // The window's info output is owned here and registered with InfoAusgabe. The destructor
    // unregisters it only if it is still the current output.
    InfoOutput = std::make_unique<TWindowInfoOutput>(this, status);
    InfoAusgabe().SetOutput(InfoOutput.get());

    // The project file type opens with this program; failures are ignored.
    if (RegisterFileAssociation(QCoreApplication::applicationFilePath())) {
        NotifyAssociationsChanged();
        raise();
        activateWindow();
    }

    // Window position, title, then the language: the translation of the
    // window runs once the stored language is loaded.
    RestoreWindowPosition();
    // Opens on tab 0, the picture browser.
    PageControlLeft->setCurrentIndex(0);
    // The document must hold its default content before the title is built and before
    // CreateMainView hands it to the view.
    SetupDefaultDocument(*FDocument);
    UpdateTitle();
    // Must run before the auto-fill wiring below, because it creates SFormSeiten through
    // CreatePanels. CreateBrowserTabs creates PictureBrowser, which the wiring also uses.
    CreateMainView();
    CreateBrowserTabs();
    // Filling the product from a set of photos: the edit menu and the
    // picture browser's menu; the page strip's menu calls RunAutoFill too.
    auto* mnuAutomatischFuellen = new QAction(QStringLiteral("Automatisch füllen..."), this);
    mnuAutomatischFuellen->setObjectName(QStringLiteral("mnuAutomatischFuellen"));
    mnuBearbeiten->addAction(mnuAutomatischFuellen);
    // The same handler serves the menu item and the browser's request. The menu item supplies the
    // browser's selected files and current folder.
    const auto autoFill = [this](const QStringList& files, const QString& folder) {
        RunCommand([&] { RunAutoFill(this, *FDocument, *FMainView, FMulticaster.get(), files, folder); });
    };
    connect(mnuAutomatischFuellen, &QAction::triggered, this, [this, autoFill] {
        QStringList files;
        PictureBrowser->List()->SelectedFiles(files);
        autoFill(files, PictureBrowser->List()->Folder());
    });
    connect(PictureBrowser->List(), &TThumbnailListview::AutoFillRequested, this, autoFill);
    SFormSeiten->AppendMenuAction(mnuAutomatischFuellen);
    ConnectProjectCommands();
    UpdatePageLabel();
    UpdateTools();

    GetUndoManager().SetUIHost(this);
    // The idle check of the undo commands: Qt's event dispatcher tells when
    // it is about to wait for the next event.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        ApplyCommandState();
        if (FTitleModified != FDocument->Modified)
            UpdateTitle();
    });
    connect(mnuRueckgaengig, &QAction::triggered, this, [this] { RunCommand([this] { BtnRueckgaengigClick(); }); });
    connect(BtnRueckgaengig, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnRueckgaengigClick(); }); });
    connect(mnuWiederherstellen, &QAction::triggered, this, [this] { RunCommand([this] { BtnWiederherstellenClick(); }); });
    connect(BtnWiederherstellen, &QToolButton::clicked, this,
            [this] { RunCommand([this] { BtnWiederherstellenClick(); }); });
    // Sets the states once now, before the first idle pass.
    ApplyCommandState();
    SetupRecovery();

    InstallColorDialogAsker(this);
    InstallRetouchDialogRunner(this);
    // Custom colours are loaded under the "CustomColors" name; SaveBrowserState writes the list
    // back on close.
    LoadCustomColors(QStringLiteral("CustomColors"));

    // The title names the project, the label the page: both come from code.
    MarkFilledByCode(this);
    MarkFilledByCode(lblSeitenzahl);
    InitLocalizer();
    TLocalizer& loc = Localizer();
    // The mask sets bits 0, 1, 2, 3, 4 and 9. Ids 5 and 18 from kLanguageItems are not among them.
    loc.SetEnabledLanguages((1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 9));
    // Runs after InitLocalizer. The menu is updated afterwards so that the item of the language in
    // use is checked.
    loc.SelectInitialLanguage();
    UpdateLanguageMenu();
}

TMaster::~TMaster()
{
    // Focus moves and idle checks still arrive while the base class frees the
    // child widgets, when this object is no longer a main window.
    disconnect(qApp, nullptr, this, nullptr);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    // The undo manager and InfoAusgabe are reached only while a TServices instance exists, so
    // destroying the window without services does not touch a missing instance.
    if (TServices::Exists())
        GetUndoManager().SetUIHost(nullptr);
    // Removes the hub's receiver, so the multicaster no longer calls into this object.
    FMulticaster->Disconnect(FReceiverKey);
    // The view holds the document and the multicaster, which die with the
    // members, before the base class would free the child widgets.
    TFBMainView* view = std::exchange(FMainView, nullptr);
    disconnect(view, nullptr, this, nullptr);
    delete view;
    // Resets the output only if it is still this window's own, leaving an output installed by
    // someone else in place.
    if (TServices::Exists() && InfoAusgabe().GetOutput() == InfoOutput.get())
        InfoAusgabe().SetOutput(nullptr);
}

void TMaster::CreateToolbar()
{
    // A fixed 64-pixel strip. make gives each button the same icon size, text under the icon and a
    // minimum width of 64.
    panToolbar = Panel(this, "panToolbar");
    panToolbar->setFixedHeight(64);
    panToolbar->setAutoFillBackground(true);
    panToolbar->setBackgroundRole(QPalette::Button);
    auto* row = new QHBoxLayout(panToolbar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    auto make = [&](const char* name, const char* caption, const char* hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(panToolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        row->addWidget(b);
        return b;
    };
    BtnAlbumNeu = make("BtnAlbumNeu", "Neu", "Neues Album", QStyle::SP_FileIcon);
    BtnAlbumOeffnen = make("BtnAlbumOeffnen", "Öffnen", "Album öffnen", QStyle::SP_DialogOpenButton);
    BtnAlbumSpeichern = make("BtnAlbumSpeichern", "Speichern", "Album speichern", QStyle::SP_DialogSaveButton);
    BtnAlbumDrucken = make("BtnAlbumDrucken", "Drucken", "Album drucken", QStyle::SP_ComputerIcon);
    BtnRueckgaengig = make("BtnRueckgaengig", "Undo", "Rückgängig", QStyle::SP_ArrowBack);
    BtnWiederherstellen = make("BtnWiederherstellen", "Redo", "Wiederherstellen", QStyle::SP_ArrowForward);
    BtnEntfernen = make("BtnEntfernen", "Entfernen", "Entfernen", QStyle::SP_TrashIcon);
    BtnBlattausrichtung = make("BtnBlattausrichtung", "Ausrichtung", "Ausrichtung", QStyle::SP_BrowserReload);
    BtnTextEinfuegen = make("BtnTextEinfuegen", "Text", "Text einfügen", QStyle::SP_FileDialogDetailedView);
    BtnBilderschatten = make("BtnBilderschatten", "Bilderschatten", "Bilder mit Schatten hinterlegen",
                             QStyle::SP_TitleBarShadeButton);
    // Only the shadow button toggles; its checked state is also set by ApplyCommandState and by
    // the toggle handler.
    BtnBilderschatten->setCheckable(true);
    // The stretch keeps all buttons packed to the left.
    row->addStretch(1);
}

void TMaster::CreateAreas()
{
    // Layout from top to bottom: the tool bar, the title label, then a horizontal splitter. The
    // splitter holds the tool tabs on the left and the main pane on the right.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panClient"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(panToolbar);

    panTitel = new QLabel(central);
    panTitel->setObjectName(QStringLiteral("panTitel"));
    panTitel->setFixedHeight(26);
    panTitel->setAlignment(Qt::AlignCenter);
    panTitel->setAutoFillBackground(true);
    QPalette tp = panTitel->palette();
    tp.setColor(QPalette::Window, tp.color(QPalette::Dark));
    tp.setColor(QPalette::WindowText, tp.color(QPalette::Base));
    panTitel->setPalette(tp);
    QFont tf(QStringLiteral("Arial"));
    tf.setBold(true);
    tf.setPixelSize(16);
    panTitel->setFont(tf);
    column->addWidget(panTitel);

    Splitter1 = new TGripSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    column->addWidget(Splitter1, 1);

    panWerkzeug = Panel(Splitter1, "panWerkzeug");
    auto* left = new QVBoxLayout(panWerkzeug);
    left->setContentsMargins(0, 0, 0, 0);
    PageControlLeft = new QTabWidget(panWerkzeug);
    PageControlLeft->setObjectName(QStringLiteral("PageControlLeft"));
    // All four tabs stay in view in every language; the area widens instead.
    PageControlLeft->setUsesScrollButtons(false);
    struct Tab {
        const char* Name;
        const char* Caption;
    };
    for (const Tab& t : {Tab{"tsBilder", "Bilder"}, Tab{"tsLayouts", "Layouts"}, Tab{"tsFarben", "Farben"},
                         Tab{"tsClipart", "Clipart"}})
        PageControlLeft->addTab(Panel(PageControlLeft, t.Name), QString::fromUtf8(t.Caption));
    left->addWidget(PageControlLeft);
    Splitter1->addWidget(panWerkzeug);

    panMain = Panel(Splitter1, "panMain");
    auto* mainColumn = new QVBoxLayout(panMain);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    panMainviewTop = Panel(panMain, "panMainviewTop");
    panMainviewTop->setFixedHeight(25);
    // The top bar has no layout. The event filter calls LayoutTopBar on each resize to place its
    // children by hand.
    panMainviewTop->installEventFilter(this);
    BtnSeiteZurueck = new QToolButton(panMainviewTop);
    BtnSeiteZurueck->setObjectName(QStringLiteral("BtnSeiteZurueck"));
    BtnSeiteZurueck->setArrowType(Qt::LeftArrow);
    BtnSeiteZurueck->setAutoRaise(true);
    // The page buttons and the zoom bar stay disabled until CreateMainView connects them.
    BtnSeiteZurueck->setEnabled(false);
    lblSeitenzahl = new QLabel(panMainviewTop);
    lblSeitenzahl->setObjectName(QStringLiteral("lblSeitenzahl"));
    lblSeitenzahl->setAlignment(Qt::AlignCenter);
    BtnSeiteVor = new QToolButton(panMainviewTop);
    BtnSeiteVor->setObjectName(QStringLiteral("BtnSeiteVor"));
    BtnSeiteVor->setArrowType(Qt::RightArrow);
    BtnSeiteVor->setAutoRaise(true);
    BtnSeiteVor->setEnabled(false);
    imgZoom = new QLabel(panMainviewTop);
    imgZoom->setObjectName(QStringLiteral("imgZoom"));
    imgZoom->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    tbMainViewZoom = new QSlider(Qt::Horizontal, panMainviewTop);
    tbMainViewZoom->setObjectName(QStringLiteral("tbMainViewZoom"));
    // The zoom is a percentage. CreateMainView divides it by 100, so the range is a factor of 1.0
    // to 8.0.
    tbMainViewZoom->setRange(100, 800);
    tbMainViewZoom->setValue(100);
    tbMainViewZoom->setEnabled(false);
    mainColumn->addWidget(panMainviewTop);

    Splitter2 = new TGripSplitter(Qt::Vertical, panMain);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    panMainView = Panel(Splitter2, "panMainView");
    panMainView->setAutoFillBackground(true);
    panMainView->setBackgroundRole(QPalette::Button);
    Splitter2->addWidget(panMainView);
    panSeitenliste = Panel(Splitter2, "panSeitenliste");
    panSeitenliste->setMinimumHeight(168);
    auto* bottom = new QVBoxLayout(panSeitenliste);
    bottom->setContentsMargins(0, 0, 0, 0);
    pagecontrolBottom = new QTabWidget(panSeitenliste);
    pagecontrolBottom->setObjectName(QStringLiteral("pagecontrolBottom"));
    // The bottom tab order Seiten 0, Text 1, Bild 2, Farbfläche 3, Kalender 4 must match the enums
    // in CreatePanels and the property tab indices in UpdateTools.
    for (const Tab& t : {Tab{"tsSeiten", "Seiten"}, Tab{"tsText", "Text"}, Tab{"tsBild", "Bild"},
                         Tab{"tsFarbflaeche", "Farbfläche"}, Tab{"tsKalender", "Kalender"}})
        pagecontrolBottom->addTab(Panel(pagecontrolBottom, t.Name), QString::fromUtf8(t.Caption));
    bottom->addWidget(pagecontrolBottom);
    Splitter2->addWidget(panSeitenliste);
    // Only the view area grows with the window, so the page strip keeps its height. It never goes
    // below its 168-pixel minimum.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes({400, 168});
    mainColumn->addWidget(Splitter2, 1);
    Splitter1->addWidget(panMain);
    // Extra width goes to the main pane. The starting sizes 280 + 744 add up to the 1024-pixel
    // start width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({280, 744});

    setCentralWidget(central);
}

void TMaster::CreateMenus()
{
    // Without a key sequence, no shortcut is set. Every action belongs to the window, so the owner
    // of its lambdas outlives it.
    auto action = [&](QMenu* menu, const char* name, const char* caption, QKeySequence key = {}) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        menu->addAction(a);
        return a;
    };
    auto menu = [&](const char* name, const char* caption) {
        auto* m = new QMenu(QString::fromUtf8(caption), this);
        m->setObjectName(QString::fromLatin1(name));
        menuBar()->addMenu(m);
        return m;
    };

    mnuDatei = menu("mnuDatei", "&Datei");
    mnuDateiNeu = action(mnuDatei, "mnuDateiNeu", "&Neu", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuDateiOeffnen = action(mnuDatei, "mnuDateiOeffnen", "Ö&ffnen...", QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuDateiSpeichern = action(mnuDatei, "mnuDateiSpeichern", "&Speichern", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuDateiSpeichernUnter = action(mnuDatei, "mnuDateiSpeichernUnter", "Speichern &unter...");
    mnuDatei->addSeparator();
    mnuSeitenAlsBilder = action(mnuDatei, "mnuSeitenAlsBilder", "Seiten als B&ilder exportieren...");
    mnuAlsPdf = action(mnuDatei, "mnuAlsPdf", "Als &PDF exportieren...");
    mnuDatei->addSeparator();
    mnuDrucken = action(mnuDatei, "mnuDrucken", "&Drucken...", QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuDruckereinrichtung = action(mnuDatei, "mnuDruckereinrichtung", "Drucker&einrichtung...");
    mnuDatei->addSeparator();
    mnuBeenden = action(mnuDatei, "mnuBeenden", "&Beenden", QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(mnuBeenden, &QAction::triggered, this, [this] { RunCommand([this] { close(); }); });

    mnuBearbeiten = menu("mnuBearbeiten", "&Bearbeiten");
    mnuRueckgaengig = action(mnuBearbeiten, "mnuRueckgaengig", "Rückgängig", QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuWiederherstellen = action(mnuBearbeiten, "mnuWiederherstellen", "Wiederherstellen");
    // Redo answers to two shortcuts, Ctrl+Y and Ctrl+Shift+Z.
    mnuWiederherstellen->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnuBearbeiten->addSeparator();
    mnuBearbeitenAusschneiden =
        action(mnuBearbeiten, "mnuBearbeitenAusschneiden", "&Ausschneiden", QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuBearbeitenKopieren =
        action(mnuBearbeiten, "mnuBearbeitenKopieren", "&Kopieren", QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuBearbeitenEinfuegen =
        action(mnuBearbeiten, "mnuBearbeitenEinfuegen", "&Einfügen", QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuBearbeiten->addSeparator();
    mnuBearbeitenDuplizieren =
        action(mnuBearbeiten, "mnuBearbeitenDuplizieren", "Duplizieren", QKeySequence(Qt::CTRL | Qt::Key_D));
    // States are refreshed as the menu opens, in case focus or clipboard changed since the last
    // idle pass.
    connect(mnuBearbeiten, &QMenu::aboutToShow, this, [this] { ApplyCommandState(); });

    mnuSprache = menu("mnuSprache", "Sprache");
    LanguageGroup = new QActionGroup(this);
    // Exclusive, so checking one language unchecks the previous one. UpdateLanguageMenu still sets
    // every check explicitly.
    LanguageGroup->setExclusive(true);
    for (const LanguageItem& li : kLanguageItems) {
        QAction* a = action(mnuSprache, li.Name, li.Caption);
        a->setCheckable(true);
        a->setData(li.Id);
        LanguageGroup->addAction(a);
        LanguageItems.append(a);
        const int id = li.Id;
        connect(a, &QAction::triggered, this, [this, id] { RunCommand([this, id] { ChooseLanguage(id); }); });
    }
    connect(mnuSprache, &QMenu::aboutToShow, this, [this] { UpdateLanguageMenu(); });

    mnuFenstergroesse = menu("mnuFenstergroesse", "Fenstergröße");
    mnu800x600 = action(mnuFenstergroesse, "N800x6001", "800x600");
    mnu1024x768 = action(mnuFenstergroesse, "N1024x7681", "1024x768");
    connect(mnu800x600, &QAction::triggered, this, [this] { showNormal(); resize(800, 600); });
    connect(mnu1024x768, &QAction::triggered, this, [this] { showNormal(); resize(1024, 768); });
    // The actions exist and keep their handlers, but the menu itself is hidden from the menu bar.
    mnuFenstergroesse->menuAction()->setVisible(false);

    mnuNewsletter = new QAction(QStringLiteral("Newsletter"), this);
    mnuNewsletter->setObjectName(QStringLiteral("mnuNewsletter"));
    // Sits directly in the menu bar as an action; AfterTranslate shows it only for language 0.
    menuBar()->addAction(mnuNewsletter);
    connect(mnuNewsletter, &QAction::triggered, this, [this] {
        RunCommand([this] { OpenWebPage(QStringLiteral("NewsletterUrl"), QStringLiteral("https://quarn.example/newsletter")); });
    });

    mnuHilfe = menu("mnuHilfe", "Hilfe");
    mnuHandbuch = action(mnuHilfe, "mnuHandbuch", "Handbuch");
    mnuHilfe->addSeparator();
    mnuQuarnHomepage = action(mnuHilfe, "mnuQuarnHomepage", "Quarn Homepage");
    mnuQuarnKreativerPhotospass = action(mnuHilfe, "mnuQuarnKreativerPhotospass", "Ruzezavid Adevo-Ruzi");
    mnuHilfe->addSeparator();
    mnuHilfeUeber = action(mnuHilfe, "mnuHilfeUeber", "Über");
    connect(mnuHilfe, &QMenu::aboutToShow, this, [this] {
        // Visibility is decided each time the menu opens. The second item shows only for language
        // 0, and the manual entry only when ManualFile finds a file.
        mnuQuarnKreativerPhotospass->setVisible(Localizer().CurrentLanguage == 0);
        mnuHandbuch->setVisible(!ManualFile().isEmpty());
    });
    connect(mnuHandbuch, &QAction::triggered, this, [this] { RunCommand([this] { OpenPdf(ManualFile()); }); });
    connect(mnuQuarnKreativerPhotospass, &QAction::triggered, this, [this] {
        RunCommand([this] { OpenPdf(QCoreApplication::applicationDirPath() + QStringLiteral("/KT905.pdf")); });
    });
    connect(mnuQuarnHomepage, &QAction::triggered, this, [this] {
        RunCommand([this] { OpenWebPage(QStringLiteral("HomepageUrl"), QStringLiteral("https://quarn.example/")); });
    });
    connect(mnuHilfeUeber, &QAction::triggered, this, [this] {
        RunCommand([this] {
            TDlgInfo dlg(this);
            dlg.exec();
        });
    });

    // Printing: one print engine per command, its windows in printing/ui.
    const auto print = [this] { RunCommand([this] { RunPrintCommand(this, *FDocument); }); };
    connect(mnuDrucken, &QAction::triggered, this, print);
    connect(BtnAlbumDrucken, &QToolButton::clicked, this, print);
    connect(mnuDruckereinrichtung, &QAction::triggered, this,
            [this] { RunCommand([this] { RunPrinterSetup(this); }); });
}

void TMaster::RegisterTexts()
{
    // Each text that code passes to Tr is registered here under this form's class, so the
    // localizer knows them before a window shows them.
    TLocalizer& loc = Localizer();
    for (const char* t : {"Unbenannt", "Dateien", "Als PDF exportieren", "Seite wird geladen", "Fertig",
                          "Das aktuelle Album ist noch nicht gespeichert.", "Soll es jetzt gespeichert werden?"})
        loc.RegisterFormText(FormClass(), QString::fromUtf8(t));
}

void TMaster::AfterTranslate()
{
    // After a language switch, everything whose text is set in code is rebuilt: the page label,
    // the title, the colour list, the title panel and the view. The language menu's checks are
    // updated too.
    UpdatePageLabel();
    UpdateTitle();
    mnuNewsletter->setVisible(Localizer().CurrentLanguage == 0);
    if (ColorList)
        ColorList->Rebuild();
    UpdateTitlePanel();
    if (FMainView)
        FMainView->viewport()->update();
    UpdateLanguageMenu();
}

QString TMaster::CurrentFileName() const
{
    return FDocument->FileName;
}

void TMaster::UpdateTitle()
{
    const QString& file = FDocument->FileName;
    // Example: file "/x/album.tpb" with unsaved changes gives kBaseTitle + " - album.tpb *". With
    // no file, the translated "Unbenannt" is used.
    const QString name = file.isEmpty() ? Tr(QStringLiteral("Unbenannt")) : QFileInfo(file).fileName();
    QString title = kBaseTitle + QStringLiteral(" - ") + name;
    // Unsaved changes show, so a recovered project is not taken for saved.
    FTitleModified = FDocument->Modified;
    if (FTitleModified)
        title += QStringLiteral(" *");
    // No application display name is set: the platform would append it to
    // every window title.
    setWindowTitle(title);
}

void TMaster::UpdateTitlePanel()
{
    // A document before the wizard has no product to look up.
    const QString& name = FDocument->Dokumentname;
    // Only a non-empty name is looked up; the name is also passed as the last argument of Lookup.
    panTitel->setText(name.isEmpty() ? QString() : Localizer().Lookup(QStringLiteral("Quarn"), name, name));
}

void TMaster::SetProjectDialogs(std::unique_ptr<IProjectDialogs> dialogs)
{
    // Replaces the default Qt dialogs; any object that implements IProjectDialogs can be passed
    // in.
    Dialogs = std::move(dialogs);
}

void TMaster::ConnectProjectCommands()
{
    // Binds a member handler to a menu item and, when one is given, a tool button. Both go through
    // RunCommand.
    auto wire = [this](QAction* action, QToolButton* button, void (TMaster::*handler)()) {
        auto run = [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); };
        connect(action, &QAction::triggered, this, run);
        if (button)
            connect(button, &QToolButton::clicked, this, run);
    };
    wire(mnuDateiNeu, BtnAlbumNeu, &TMaster::BtnAlbumNeuClick);
    wire(mnuDateiOeffnen, BtnAlbumOeffnen, &TMaster::BtnAlbumOeffnenClick);
    wire(mnuDateiSpeichern, BtnAlbumSpeichern, &TMaster::BtnAlbumSpeichernClick);
    wire(mnuDateiSpeichernUnter, nullptr, &TMaster::mnuDateiSpeichernUnterClick);
    wire(mnuSeitenAlsBilder, nullptr, &TMaster::mnuSeitenAlsBilderClick);
    wire(mnuAlsPdf, nullptr, &TMaster::mnuAlsPdfClick);
    // The toggle flips the document flag, marks it modified, mirrors the flag on the button,
    // repaints the view and drops the page previews.
    connect(BtnBilderschatten, &QToolButton::clicked, this, [this] {
        RunCommand([this] {
            FDocument->PicturesHaveShadows = !FDocument->PicturesHaveShadows;
            // Saved with the project: leaving without saving must ask.
            FDocument->Modified = true;
            BtnBilderschatten->setChecked(FDocument->PicturesHaveShadows);
            RefreshAfterShadowChange();
        });
    });
}

bool TMaster::AskSaveChanges(bool stopWhenSaveCancelled)
{
    const QString text = Tr(QStringLiteral("Das aktuelle Album ist noch nicht gespeichert.")) + QStringLiteral("\r\n") +
                         Tr(QStringLiteral("Soll es jetzt gespeichert werden?"));
    // Returns whether the calling command may go on. Yes saves, asking for a name only if the
    // project has none. If that save returns false, the result is true unless
    // stopWhenSaveCancelled. No gives true; Cancel, or any other answer, gives false.
    switch (Prompter().MessageDlg(text, TMsgDlgType::Confirmation, mbYesNoCancel)) {
    case mrYes:
        // A cancelled save dialog saves nothing; the command still goes on,
        // unless it would end the program and take the changes with it.
        return SaveProject(FDocument->FileName.isEmpty()) || !stopWhenSaveCancelled;
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TMaster::BtnAlbumNeuClick()
{
    // The check comes first: a cancelled question leaves the project and the selection unchanged.
    if (FDocument->Modified && !AskSaveChanges())
        return;
    // The wizard may replace every page: nothing may stay selected meanwhile.
    TFBElement* remembered = FMainView->Selection();
    BeforeStructureChange();
    // Result 1 sets up the project in place: undo is cleared and the document marked unmodified.
    // Result 100 leads to the open dialog. Any other result reselects the element remembered
    // before.
    const int result = Dialogs->RunNewProjectWizard(this, *FDocument);
    if (result == 1) {
        GetUndoManager().Clear();
        RefreshAfterProjectChange();
        FDocument->Modified = false;
        UpdateTitle();
        UpdateTitlePanel();
        UpdateTools();
        ProjectSettled(QString());
    } else if (result == 100) {
        // The unsaved changes were settled above; the open command must not
        // ask a second time.
        OpenProjectAsked();
    } else if (remembered) {
        FMainView->Select(remembered);
    }
}

void TMaster::BtnAlbumOeffnenClick()
{
    if (FDocument->Modified && !AskSaveChanges())
        return;
    // Called only after unsaved changes are settled, so OpenProjectAsked itself never asks.
    OpenProjectAsked();
}

void TMaster::OpenProjectAsked()
{
    const QString file = Dialogs->AskOpenFileName(this, ProjectFileFilter());
    // An empty name from the dialog means it was cancelled, and nothing happens.
    if (!file.isEmpty())
        OpenFile(file);
}

void TMaster::OpenFile(const QString& fileName)
{
    // If loading throws, ProjectSettled is skipped and the error travels on to the caller.
    LoadProjectFile(fileName);
    ProjectSettled(fileName);
}

void TMaster::LoadProjectFile(const QString& fileName)
{
    // FFileCommandRunning stays true for the whole load and is restored on every exit, including a
    // throw.
    const QScopedValueRollback<bool> busy(FFileCommandRunning, true);
    TWaitCursor wait;
    const QFileInfo info(fileName);
    // Both checks throw before anything is changed. A non-file or an empty file leaves the current
    // project untouched.
    if (!info.isFile())
        throw EDataFileError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden").arg(fileName));
    // A missing or empty file would read as a fresh container; neither is a
    // project.
    if (info.size() == 0)
        throw EDataFileError(QStringLiteral("Invalid file format."));
    // Opening checks the header and reads the index: a file that is no
    // project fails here, before the document is touched.
    auto file = std::make_unique<TDataFile>(fileName);
    // Called only after the data file opened, so a file that is not a project does not clear the
    // selection.
    BeforeStructureChange();
    try {
        FDocument->LoadFromFile(*file);
    } catch (...) {
        // Never leave a half-read project under any name: the user gets the
        // default empty document, which cannot overwrite a file by saving.
        file.reset();
        SetupDefaultDocument(*FDocument);
        FDocument->FileName.clear();
        FDocument->Modified = false;
        GetUndoManager().Clear();
        UpdateTitle();
        UpdateTitlePanel();
        RefreshAfterProjectChange();
        UpdateTools();
        throw;
    }
    // The data file is closed before the name is set, so the document never names a file this
    // object still holds open.
    file.reset();
    FDocument->FileName = fileName;
    FDocument->Modified = false;
    UpdateTitle();
    UpdateTitlePanel();
    UpdateTools();
    RefreshAfterProjectChange();
    // Shows "Fertig" and then clears the info line.
    InfoAusgabe().SetInfo(Tr(QStringLiteral("Fertig")));
    InfoAusgabe().SetInfo(QString());
    // Undo is cleared last: the history of the previous project cannot be stepped into the new
    // one.
    GetUndoManager().Clear();
}

void TMaster::BtnAlbumSpeichernClick()
{
    // Asks for a name only when the project has none.
    SaveProject(FDocument->FileName.isEmpty());
}

void TMaster::mnuDateiSpeichernUnterClick()
{
    SaveProject(true);
}

void TMaster::mnuSeitenAlsBilderClick()
{
    QString folder = StoredExportFolder();
    int dpi = StoredExportDpi();
    if (!Dialogs->AskExportImages(this, folder, dpi))
        return;
    // Stored as soon as the dialog is accepted, before drawing starts, so the choice is kept even
    // if the export fails.
    StoreExportChoice(folder, dpi);
    const QScopedValueRollback<bool> busy(FFileCommandRunning, true);
    // Drawing the pages must not meet a half-finished drag or edit.
    FMainView->Controller().EndDrag();
    RunPngExport(this, *FDocument, folder, dpi);
}

void TMaster::mnuAlsPdfClick()
{
    QString file = Dialogs->AskPdfFileName(this);
    if (file.isEmpty())
        return;
    // "Album" becomes "Album.pdf", while "Album.PDF" is left as it is, since the test ignores
    // case.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    const QScopedValueRollback<bool> busy(FFileCommandRunning, true);
    FMainView->Controller().EndDrag();
    // Pictures at a resolution for reading and home printing; the file
    // stays a size that can be mailed.
    constexpr int kPdfExportDpi = 300;
    TPrintUi ui(this);
    PrintDocumentAsPdf(*FDocument, file, kPdfExportDpi, ui);
}

bool TMaster::SaveProject(bool askName)
{
    QString target = FDocument->FileName;
    if (askName) {
        // Returns false on a cancelled name, before anything is written.
        target = WithProjectExtension(Dialogs->AskSaveFileName(this, ProjectFileFilter()));
        if (target.isEmpty())
            return false;
    }
    const QScopedValueRollback<bool> busy(FFileCommandRunning, true);
    TWaitCursor wait;
    // Written beside the target and put in place when complete; the file
    // name, the title and the modified flag change only after that.
    FDocument->SaveToFile(target);
    UpdateTitle();
    // The undo history is cleared on every successful save.
    GetUndoManager().Clear();
    ProjectSettled(target);
    return true;
}

bool TMaster::FormCloseQuery()
{
    // Passes true: a cancelled name dialog stops the close, so unsaved work is not lost.
    return !FDocument->Modified || AskSaveChanges(true);
}

void TMaster::StartWithArguments(const QStringList& args)
{
    // Work a crash left behind is offered after the project asked for, and
    // before the wizard, which a recovered project makes needless.
    if (args.size() == 1 && QFileInfo(args.constFirst()).isFile()) {
        RunCommand([&] { OpenFile(args.constFirst()); });
        OfferRecovery();
        return;
    }
    // The wizard runs only if OfferRecovery returns false.
    if (!OfferRecovery())
        RunCommand([this] { BtnAlbumNeuClick(); });
}

namespace {

TFilterRunner PictureFilterRunner()
{
    // Maps each filter to the matching dialog of the picture frame. A value outside the enum
    // returns false.
    return [](TFBPictureElement& frame, TPictureFilter filter) {
        switch (filter) {
        case TPictureFilter::HKIG: return frame.ShowHKIGDlg();
        case TPictureFilter::HSL: return frame.ShowHSLDlg();
        case TPictureFilter::SWCol: return frame.ShowSWColDlg();
        case TPictureFilter::RoteAugen: return frame.ShowRoteAugenDlg();
        }
        return false;
    };
}

} // namespace

void TMaster::CreatePanels()
{
    // These indices must match the tab order built in CreateAreas. Each panel becomes a child of
    // its tab page.
    enum { tabText = 1, tabBild = 2, tabFarbflaeche = 3, tabKalender = 4 };
    SFormText = new TSFormDlgRTFText(FMulticaster.get(), pagecontrolBottom->widget(tabText));
    SFormBild = new TSFormBild(FMulticaster.get(), pagecontrolBottom->widget(tabBild));
    SFormFarbFlaeche = new TSFormFarbFlaeche(FMulticaster.get(), pagecontrolBottom->widget(tabFarbflaeche));
    SFormKalender = new TSFormKalender(FMulticaster.get(), pagecontrolBottom->widget(tabKalender));
    // A panel left on a frame the user moved away from must not change it.
    const auto selection = [this]() -> const TFBElement* { return FMainView ? FMainView->Selection() : nullptr; };
    SFormBild->SetSelectionQuery(selection);
    SFormFarbFlaeche->SetSelectionQuery(selection);
    SFormKalender->SetSelectionQuery(selection);
    SFormBild->SetFilterRunner(PictureFilterRunner());
    enum { tabSeiten = 0 };
    SFormSeiten = new TSFormSeiten(FMulticaster.get(), pagecontrolBottom->widget(tabSeiten));
    // The page strip clears every view and panel reference before it changes pages.
    SFormSeiten->SetStructureChangeHook([this] { BeforeStructureChange(); });
    SFormSeiten->SetDocument(FDocument.get());
    // The strip starts on view 0.
    SFormSeiten->SelectView(0);
}

void TMaster::CreateMainView()
{
    auto* box = new QVBoxLayout(panMainView);
    box->setContentsMargins(0, 0, 0, 0);
    // The view works on the same document and multicaster objects this window owns.
    FMainView = new TFBMainView(FDocument.get(), FMulticaster.get(), panMainView);
    FMainView->setObjectName(QStringLiteral("MainView"));
    box->addWidget(FMainView);

    TMulticaster::TReceiver receiver;
    receiver.ElementChanged = [this](const void* sender, TFBElement* element, TFBPage* page) {
        OnElementChanged(sender, element, page);
    };
    receiver.ViewChanged = [this](const void* sender, int viewIndex) { OnViewChanged(sender, viewIndex); };
    receiver.PagesChanged = [this](const void* sender) { OnPagesChanged(sender); };
    // The main window is the hub that passes every notice on, its own page
    // buttons' included, so it is registered as nobody's receiver and the
    // multicaster never skips it; the hub skips the sender itself.
    FReceiverKey = FMulticaster->Connect(nullptr, std::move(receiver));

    connect(FMainView, &TFBMainView::SelectionChanged, this, [this] { UpdateTools(); });
    connect(FMainView, &TFBMainView::ZoomChanged, this, [this] {
        // Moving the bar must not zoom the view a second time.
        const QSignalBlocker block(tbMainViewZoom);
        // Example: zoom 1.25 shows 125. A zoom giving an exact half, such as 234.5, rounds to the
        // even 234.
        tbMainViewZoom->setValue(RoundHalfEven(double(FMainView->Zoom()) * 100));
    });
    connect(tbMainViewZoom, &QSlider::valueChanged, this,
            [this](int value) { RunCommand([this, value] { FMainView->SetZoom(float(value) / 100.0f); }); });
    connect(BtnSeiteZurueck, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnSeiteZurueckClick(); }); });
    connect(BtnSeiteVor, &QToolButton::clicked, this, [this] { RunCommand([this] { BtnSeiteVorClick(); }); });
    BtnSeiteZurueck->setEnabled(true);
    BtnSeiteVor->setEnabled(true);
    tbMainViewZoom->setEnabled(true);
    // Editing from the tool bar; the view's own deletions and drops clear
    // every control's references first, like the project commands.
    FMainView->SetStructureChangeHook([this] { BeforeStructureChange(); });
    TEditController& edit = FMainView->Controller();
    edit.SetFilterRunner(PictureFilterRunner());
    // edit is a reference into the view's controller; the lambdas stay valid while the view lives.
    connect(BtnEntfernen, &QToolButton::clicked, this, [&edit] { RunCommand([&edit] { edit.DeleteSelection(); }); });
    connect(BtnBlattausrichtung, &QToolButton::clicked, this,
            [&edit] { RunCommand([&edit] { edit.ToggleOrientation(); }); });
    connect(BtnTextEinfuegen, &QToolButton::clicked, this, [&edit] { RunCommand([&edit] { edit.AddTextElement(); }); });
    ConnectClipboardCommands();
    // The panels are created only after the view and the clipboard are connected. ShowView(0)
    // comes last, once the panels exist.
    CreatePanels();
    FMainView->ShowView(0);
}

void TMaster::ConnectClipboardCommands()
{
    FClipboard = new TQtClipboardPort(this);
    TEditController& edit = FMainView->Controller();
    // The controller uses the Qt clipboard object created on the line above.
    edit.SetClipboard(FClipboard);
    const auto wire = [this, &edit](QAction* action, TClipboardCommand command, void (TEditController::*run)(),
                                    void (IRichTextFocus::*inEditor)()) {
        connect(action, &QAction::triggered, this, [this, &edit, command, run, inEditor] {
            // Dispatch order: a focused rich-text editor comes first. Next comes any text editor
            // that RunInTextEditor reports as handled. Only otherwise does the view's controller
            // act.
            RunCommand([&] {
                if (FRichText && FRichText->HasFocus())
                    (FRichText->*inEditor)();
                else if (!RunInTextEditor(command))
                    (edit.*run)();
            });
            // Called after RunCommand returns, so the states are refreshed even if the command
            // itself failed.
            ApplyCommandState();
        });
    };
    wire(mnuBearbeitenAusschneiden, TClipboardCommand::Cut, &TEditController::Cut, &IRichTextFocus::Cut);
    wire(mnuBearbeitenKopieren, TClipboardCommand::Copy, &TEditController::Copy, &IRichTextFocus::Copy);
    wire(mnuBearbeitenEinfuegen, TClipboardCommand::Paste, &TEditController::Paste, &IRichTextFocus::Paste);
    connect(mnuBearbeitenDuplizieren, &QAction::triggered, this,
            [this] { RunCommand([this] { mnuBearbeitenDuplizierenClick(); }); });
    // Paste availability depends on the clipboard's formats and on which widget has focus, so both
    // trigger a refresh.
    connect(FClipboard, &TQtClipboardPort::FormatsChanged, this, [this] { ApplyCommandState(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { ApplyCommandState(); });
}

void TMaster::mnuBearbeitenDuplizierenClick()
{
    // The states are refreshed at once, because the duplicate changes the selection.
    FMainView->Controller().Duplicate();
    ApplyCommandState();
}

TCommandInput TMaster::CommandInput() const
{
    TCommandInput in;
    // Without a view, the view fields keep their TCommandInput defaults.
    if (FMainView) {
        const TEditController& edit = FMainView->Controller();
        in.Selection = FMainView->Selection();
        in.ViewCanDelete = edit.CanDelete();
        in.ViewCanCopy = edit.CanCopy();
        in.ViewCanDuplicate = edit.CanDuplicate();
        in.ClipboardFits = edit.CanPaste();
    }
    in.TextEditorFocus = (FRichText && FRichText->HasFocus()) || FocusedTextEditor() != nullptr;
    // Undo states are read only while TServices exists; otherwise they keep their defaults.
    if (TServices::Exists()) {
        in.CanUndo = GetUndoManager().CanUndo();
        in.CanRedo = GetUndoManager().CanRedo();
    }
    in.PictureShadowsAllowed = FDocument->PictureShadowsAllowed;
    in.PicturesHaveShadows = FDocument->PicturesHaveShadows;
    return in;
}

void TMaster::ApplyCommandState()
{
    const TCommandState s = ComputeCommandState(CommandInput());
    // A null action or button is skipped, so one state can drive only a menu item, only a button,
    // or both.
    const auto apply = [](const TActionState& state, QAction* action, QToolButton* button) {
        if (action)
            action->setEnabled(state.Enabled);
        if (button)
            button->setEnabled(state.Enabled);
    };
    apply(s.Undo, mnuRueckgaengig, BtnRueckgaengig);
    apply(s.Redo, mnuWiederherstellen, BtnWiederherstellen);
    apply(s.Delete, nullptr, BtnEntfernen);
    apply(s.Cut, mnuBearbeitenAusschneiden, nullptr);
    apply(s.Copy, mnuBearbeitenKopieren, nullptr);
    apply(s.Paste, mnuBearbeitenEinfuegen, nullptr);
    apply(s.Duplicate, mnuBearbeitenDuplizieren, nullptr);
    apply(s.Shadows, nullptr, BtnBilderschatten);
    // The shadow button's check mark follows the computed state as well as its enabled state.
    BtnBilderschatten->setChecked(s.Shadows.Checked);
}

void TMaster::BtnSeiteZurueckClick()
{
    // Example: view 0 stays 0. The notice carries this window as sender, so the hub forwards it
    // both to the view and to the page strip.
    FMulticaster->ViewChanged(this, std::max(0, FMainView->ViewIndex() - 1));
}

void TMaster::BtnSeiteVorClick()
{
    // With 5 spreads, the last index is 4, and view 4 stays 4. With no spreads, the last index is
    // 0.
    const int last = std::max(0, FDocument->SpreadCount() - 1);
    FMulticaster->ViewChanged(this, std::min(last, FMainView->ViewIndex() + 1));
}

void TMaster::OnElementChanged(const void* sender, TFBElement* element, TFBPage* page)
{
    // Each target except the sender is told. The panels are null-checked because notices can
    // arrive before CreatePanels has run.
    if (sender != FMainView)
        FMainView->PageChanged(page, element);
    if (SFormBild && sender != SFormBild)
        SFormBild->ElementChanged(page, element);
    if (SFormFarbFlaeche && sender != SFormFarbFlaeche)
        SFormFarbFlaeche->ElementChanged(page, element);
    if (SFormSeiten && sender != SFormSeiten)
        SFormSeiten->Refresh();
    if (SFormKalender && sender != SFormKalender)
        SFormKalender->ElementChanged(page, element);
    // A calendar's page is named after its month, which the calendar
    // panel moves.
    if (dynamic_cast<const TFBKalenderElement*>(element))
        UpdatePageLabel();
    if (SFormText && sender != SFormText)
        SFormText->ElementChanged(page, element);
}

void TMaster::OnViewChanged(const void* sender, int viewIndex)
{
    // A negative view index is ignored.
    if (viewIndex < 0)
        return;
    // The status line shows "Seite wird geladen" only while the view loads; it is cleared before
    // returning.
    TWaitCursor wait;
    InfoAusgabe().SetStatus(Tr(QStringLiteral("Seite wird geladen")));
    if (sender != FMainView) {
        FMainView->ShowView(viewIndex);
        FMainView->viewport()->update();
    }
    if (SFormSeiten && sender != SFormSeiten)
        SFormSeiten->SelectView(viewIndex);
    // Calendar pages can carry their own layout style, so the layout list is rebuilt for the newly
    // shown view.
    if (FDocument->IsKalender())
        RefreshLayoutList();
    InfoAusgabe().SetStatus(QString());
    UpdatePageLabel();
}

void TMaster::OnPagesChanged(const void* sender)
{
    if (sender != FMainView)
        FMainView->AfterStructureChange();
    if (SFormSeiten && sender != SFormSeiten)
        SFormSeiten->RebuildStrip();
    UpdatePageLabel();
}

void TMaster::BtnRueckgaengigClick()
{
    // Undo follows the same dispatch as the clipboard commands. It falls back to the project
    // history only when no text editor handled it.
    if (FRichText && FRichText->HasFocus())
        FRichText->Undo();
    else if (!RunInTextEditor(TClipboardCommand::Undo))
        StepHistory(false);
    ApplyCommandState();
}

void TMaster::BtnWiederherstellenClick()
{
    if (FRichText && FRichText->HasFocus())
        FRichText->Redo();
    else if (!RunInTextEditor(TClipboardCommand::Redo))
        StepHistory(true);
    ApplyCommandState();
}

void TMaster::StepHistory(bool redo)
{
    TUndoManager& undo = GetUndoManager();
    // With nothing to step, the command only beeps, and the document is not marked modified.
    if (redo ? !undo.CanRedo() : !undo.CanUndo()) {
        Prompter().Beep();
        return;
    }
    // The step may free or replace the selected element.
    BeforeStructureChange();
    if (redo)
        undo.Redo(*FDocument);
    else
        undo.Undo(*FDocument);
    // The document is marked modified even when the undo returns it to its saved state.
    FDocument->Modified = true;
    // The step may have added or removed pages.
    FMainView->AfterStructureChange();
    FMainView->viewport()->update();
    if (SFormSeiten) {
        // An undone step names no page to the strip: every preview is made again.
        SFormSeiten->DropCache();
        SFormSeiten->RebuildStrip();
        // The step may have gone back to another view.
        SFormSeiten->SelectView(FMainView->ViewIndex());
    }
    UpdatePageLabel();
    UpdateTools();
}

TUndoUIState TMaster::CurrentUIState() const
{
    // Captures the view index and the selection for the undo history.
    return UIStateOf(*FDocument, FMainView->ViewIndex(), FMainView->Selection());
}

void TMaster::ApplyUIState(const TUndoUIState& state, TFBElement* element)
{
    FMainView->ShowView(state.ViewIndex);
    UpdatePageLabel();
    // The element is selected only if it lies on the left or right page of the view just shown.
    if (element && element->Page &&
        (element->Page == FDocument->LeftPage(FMainView->ViewIndex()) ||
         element->Page == FDocument->RightPage(FMainView->ViewIndex())))
        FMainView->Select(element);
}

void TMaster::BeforeStructureChange()
{
    // The view's selection and every property panel's element are cleared, so no pointer survives
    // into freed elements.
    FMainView->ClearSelectionForStructureChange();
    // The step may free the panels' frames; they get them back through
    // the selection afterwards.
    if (SFormBild)
        SFormBild->SetElement(nullptr);
    if (SFormFarbFlaeche)
        SFormFarbFlaeche->SetElement(nullptr);
    if (SFormKalender)
        SFormKalender->SetElement(nullptr);
    if (SFormText)
        SFormText->SetElement(nullptr);
}

void TMaster::RefreshAfterShadowChange()
{
    FMainView->viewport()->update();
    // Only the pictures' appearance changes; the document structure is untouched.
    if (SFormSeiten)
        SFormSeiten->DropCache();
}

void TMaster::RefreshAfterProjectChange()
{
    // The same document object, whose content was replaced. The view and the strip are given it
    // again and shown from view 0.
    FMainView->SetDocument(FDocument.get());
    FMainView->viewport()->update();
    if (SFormSeiten) {
        SFormSeiten->SetDocument(FDocument.get());
        SFormSeiten->SelectView(0);
    }
    UpdatePageLabel();
    RefreshLayoutList();
}

void TMaster::UpdateTools()
{
    // The property tab follows the selected element; only its tab shows
    // besides "Seiten".
    const TFBElement* selected = FMainView ? FMainView->Selection() : nullptr;
    // Tab 0 is never hidden. When the selection maps to tab 0, every other tab is hidden.
    const int tab = int(PropertyTabFor(selected));
    for (int i = 1; i < pagecontrolBottom->count(); ++i)
        pagecontrolBottom->setTabVisible(i, i == tab);
    pagecontrolBottom->setCurrentIndex(tab);
    // The picture, colour-area and calendar panels are created together, so one null check covers
    // all three.
    if (SFormBild) {
        // The picture panel is cleared first, then given the selection only when its tab is the
        // chosen one.
        SFormBild->SetElement(nullptr);
        TFBElement* element = FMainView->Selection();
        if (tab == int(TPropertyTab::Bild))
            SFormBild->SetElement(static_cast<TFBPictureElement*>(element));
        else if (tab == int(TPropertyTab::Farbflaeche))
            SFormFarbFlaeche->SetElement(element);
        SFormKalender->SetElement(tab == int(TPropertyTab::Kalender) ? static_cast<TFBKalenderElement*>(element) : nullptr);
    }
    if (SFormText) {
        auto* text = tab == int(TPropertyTab::Text) ? static_cast<TFBTextElement*>(FMainView->Selection()) : nullptr;
        // The text panel is reset only when the text element changes or is null. TakeFreshText is
        // called only for a non-null element.
        if (text != SFormText->Element() || !text)
            SFormText->SetElement(text, text && FMainView->Controller().TakeFreshText(text));
    }
    ApplyCommandState();
}

void TMaster::UpdatePageLabel()
{
    // The label stays empty until the view exists.
    lblSeitenzahl->setText(FMainView ? FDocument->GetSpreadName(FMainView->ViewIndex()) : QString());
    // The label's width follows its size hint, so the bar is laid out again after each text
    // change.
    LayoutTopBar();
}

void TMaster::UpdateLanguageMenu()
{
    TLocalizer& loc = Localizer();
    for (QAction* a : LanguageItems) {
        const int id = a->data().toInt();
        // Each menu item shows only if the localizer reports its language available, and only the
        // item of the language in use is checked.
        a->setVisible(loc.LanguageAvailable(id));
        a->setChecked(id == loc.CurrentLanguage);
    }
}

void TMaster::ChooseLanguage(int id)
{
    // The menu checked the item on the click; a switch that fails (told or
    // raised) must leave the language in use checked and stored.
    const auto showCurrent = qScopeGuard([this] { UpdateLanguageMenu(); });
    Localizer().SwitchLanguage(id);
    // The choice is stored only if the switch took effect.
    if (Localizer().CurrentLanguage == id)
        VQRegistry().WriteInteger(QString(), QStringLiteral("Sprache"), id);
}

QString TMaster::ManualFile() const
{
    // Passes the program path and the code of the current language, plus the code of language 0.
    return FindManual(QCoreApplication::applicationFilePath(), TLocalizer::LanguageCode(Localizer().CurrentLanguage),
                      TLocalizer::LanguageCode(0));
}

void TMaster::SetUrlOpener(std::function<bool(const QUrl&)> opener)
{
    // An opener set here replaces QDesktopServices in OpenUrl; an empty function brings that
    // default back.
    FUrlOpener = std::move(opener);
}

bool TMaster::OpenUrl(const QUrl& url)
{
    return FUrlOpener ? FUrlOpener(url) : QDesktopServices::openUrl(url);
}

void TMaster::OpenPdf(const QString& file)
{
    // An empty or missing file is reported and nothing is opened.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        Prompter().ShowError(
            QStringLiteral("Die Datei \"%1\" konnte nicht gefunden werden. Bitte installieren Sie das Programm neu.")
                .arg(file));
        return;
    }
    bool opened = false;
    {
        // The wait cursor is limited to the open call, so it is gone before any error box appears.
        TWaitCursor wait;
        opened = OpenUrl(QUrl::fromLocalFile(file));
    }
    if (!opened)
        Prompter().ShowError(Localizer().Translate(QStringLiteral("IDS_NOACROBAT")));
}

void TMaster::OpenWebPage(const QString& settingName, const QString& fallback)
{
    // The stored link is read from the "Links" section; the fallback is used when none is stored.
    const QString url = VQRegistry().ReadString(QStringLiteral("Links"), settingName, fallback);
    OpenUrl(QUrl(url));
}

void TMaster::RestoreWindowPosition()
{
    TVQRegIniFile& reg = VQRegistry();
    // State codes: 0 normal, 1 minimised, 2 maximised, the same as in SaveWindowPosition. Each
    // key's default is the current value, so missing keys keep the geometry set by the
    // constructor.
    const int currentState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    const int state = reg.ReadInteger(kMaster, QStringLiteral("WindowState"), currentState);
    // A window closed minimised comes back normal: starting as an icon
    // would look like a program that did not start.
    if (state == 0 || state == 1) {
        const QRect stored(reg.ReadInteger(kMaster, QStringLiteral("Left"), x()),
                           reg.ReadInteger(kMaster, QStringLiteral("Top"), y()),
                           reg.ReadInteger(kMaster, QStringLiteral("Width"), width()),
                           reg.ReadInteger(kMaster, QStringLiteral("Height"), height()));
        QScreen* screen = QGuiApplication::primaryScreen();
        // The stored rectangle is clamped to the primary screen's size; without a screen it is
        // used as stored.
        const QRect r = screen ? ClampWindowRect(stored, screen->geometry().size()) : stored;
        move(r.topLeft());
        resize(r.size());
    } else if (state == 2) {
        // Any other stored state leaves the window as it is.
        setWindowState(Qt::WindowMaximized);
    }
}

void TMaster::SaveWindowPosition()
{
    TVQRegIniFile& reg = VQRegistry();
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    reg.WriteInteger(kMaster, QStringLiteral("WindowState"), state);
    // A maximised window keeps the geometry last stored while normal, so un-maximising later
    // restores it.
    if (state != 2) {
        reg.WriteInteger(kMaster, QStringLiteral("Left"), x());
        reg.WriteInteger(kMaster, QStringLiteral("Top"), y());
        reg.WriteInteger(kMaster, QStringLiteral("Width"), width());
        reg.WriteInteger(kMaster, QStringLiteral("Height"), height());
    }
}

void TMaster::closeEvent(QCloseEvent* event)
{
    bool close = false;
    // The close goes ahead only if the query returns true; everything else, including a declined
    // close, keeps the window open.
    RunCommand([&] { close = FormCloseQuery(); });
    if (!close) {
        event->ignore();
        return;
    }
    // Placement, browser folders and custom colours are stored only on an accepted close.
    SaveWindowPosition();
    SaveBrowserState();
    // A normal end: nothing to recover next time.
    FAutosaver->Discard();
    event->accept();
}

bool TMaster::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on panMainviewTop in CreateAreas. The event is always passed on to the base class.
    if (watched == panMainviewTop && event->type() == QEvent::Resize)
        LayoutTopBar();
    return QMainWindow::eventFilter(watched, event);
}

void TMaster::LayoutTopBar()
{
    // Does nothing before CreateAreas has made the bar.
    if (!panMainviewTop)
        return;
    const int w = panMainviewTop->width();
    const int h = panMainviewTop->height();
    // Example with w 600 and h 25: the slider lands at x 495, y 2; the zoom icon at x 476, y 4;
    // the back button at x 203, y 1. The label starts at x 226, and the forward button directly
    // after the label.
    tbMainViewZoom->setGeometry(w - 5 - 100, (h - 21) / 2, 100, 21);
    imgZoom->setGeometry(tbMainViewZoom->x() - 3 - 16, (h - 16) / 2, 16, 16);
    const int btn = 23;
    BtnSeiteZurueck->setGeometry(w / 2 - 97, (h - btn) / 2, btn, btn);
    // The label is at least 148 pixels wide, so the forward button does not jump for short page
    // names.
    const int labelWidth = std::max(lblSeitenzahl->sizeHint().width(), 148);
    lblSeitenzahl->setGeometry(BtnSeiteZurueck->geometry().right() + 1, 0, labelWidth, h);
    BtnSeiteVor->setGeometry(lblSeitenzahl->geometry().right() + 1, (h - btn) / 2, btn, btn);
}

void TMaster::CreateBrowserTabs()
{
    auto fill = [this](int tab, QWidget* content) {
        auto* layout = new QVBoxLayout(PageControlLeft->widget(tab));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    };
    PictureBrowser = new TFolderBrowser(PageControlLeft, TThumbnailListview::TKind::Pictures);
    LayoutList = new TPageTemplateListview(PageControlLeft);
    ColorList = new TColorListView(PageControlLeft);
    ClipartBrowser = new TFolderBrowser(PageControlLeft, TThumbnailListview::TKind::Clipart);
    // The tab indices 0 to 3 match the left tabs built in CreateAreas.
    fill(0, PictureBrowser);
    fill(1, LayoutList);
    fill(2, ColorList);
    fill(3, ClipartBrowser);
    // Start folders come from the "BaseDir" and "ClipartBaseDir" settings, which SaveBrowserState
    // writes back.
    PictureBrowser->SetStartFolder(ReadStartFolder(QStringLiteral("BaseDir")));
    ClipartBrowser->SetStartFolder(ReadStartFolder(QStringLiteral("ClipartBaseDir")));
    RefreshLayoutList();
}

void TMaster::SaveBrowserState()
{
    if (PictureBrowser)
        WriteStartFolder(QStringLiteral("BaseDir"), PictureBrowser->SelectedFolder());
    if (ClipartBrowser)
        WriteStartFolder(QStringLiteral("ClipartBaseDir"), ClipartBrowser->SelectedFolder());
    // The custom colours are saved together with the browser folders.
    CustomColorList().SaveToFile(CustomColorFile());
}

void TMaster::RefreshLayoutList()
{
    if (!LayoutList)
        return;
    const TFBDocument& doc = *FDocument;
    int style = doc.LayoutStil;
    bool onlyStyle = doc.NurEinLayoutStil;
    // For a calendar, the shown view's page with a non-zero CustomLayoutStil overrides the
    // document's style and restricts the list to it.
    if (doc.IsKalender() && FMainView) {
        // The first spread of a book has no left page: its right page
        // stands for it.
        const int view = FMainView->ViewIndex();
        const TFBPage* page = doc.LeftPage(view) ? doc.LeftPage(view) : doc.RightPage(view);
        if (page && page->CustomLayoutStil != 0) {
            style = page->CustomLayoutStil;
            onlyStyle = true;
        }
    }
    LayoutList->Fill(doc.Layouttypen, style, onlyStyle);
    // The layout tab hides when the filled list is empty.
    PageControlLeft->setTabVisible(1, LayoutList->ItemCount() > 0);
}
