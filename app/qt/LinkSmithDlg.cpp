/*
 * The main window of a unit settings editor: it builds the menus, toolbar, status bar and tab
 * pages, and sends menu and toolbar commands through RunCommand. A document flows from a file
 * through m_settingsFile into m_record, then into the page objects and their widgets
 * (ReloadPagesFromRecord). It goes back the other way through CheckAllPages and
 * StorePagesIntoRecord before a save. m_busy, set by SetBusy, stops transfers, status views, drops
 * and opening files from the network window while an exchange with the unit runs. View state,
 * recent files and window placement are read from m_store in the constructor and written back in
 * the destructor.
 */
#include "app/qt/LinkSmithDlg.h"

#include <filesystem>
#include <system_error>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/CommSettings.h"
#include "app/qt/AppSettingsStore.h"
#include "app/qt/CommSettingDlg.h"
#include "app/qt/InputBlocker.h"
#include "app/qt/HelpManual.h"
#include "model/qt/QtText.h"
#include "app/qt/SettingsFileDialogs.h"
#include "app/qt/Translator.h"
#include "app/qt/VerifyResultDlg.h"
#include "comm/CommuProcess.h"
#include "model/FileIo.h"
#include "model/Messages.h"
#include "model/Prompter.h"
#include "network/qt/NetworkDlg.h"
#include "pages/PageChecks.h"
#include "pages/qt/ExtensionPageWidget.h"
#include "pages/qt/LocalNodePageWidget.h"
#include "pages/qt/MappingTablePageWidget.h"
#include "model/qt/QtText.h"
#include "pages/qt/SystemSettingPageWidget.h"
#include "pages/qt/UnitAreaPanelWidget.h"
#include "monitor/qt/MonitorDlg.h"
#include "sim/SimServer.h"
#include "status/qt/CycleTimeDlg.h"
#include "status/qt/DataLinkStatusDlg.h"
#include "status/qt/ErrorHistoryDlg.h"
#include "status/qt/ErrorStatusDlg.h"
#include "status/qt/MessageSequenceDlg.h"
#include "status/qt/NetworkStatusDlg.h"
#include "status/qt/NodeStatusDlg.h"

namespace {

// Command ids of the menu and the toolbar.
enum Command {
    // These ids are the keys of m_actions and the cases of RunCommand. kRecent1 starts a run of
    // CRecentFiles::kMaxFiles consecutive ids for the recent-file items, so a command id inside
    // that run would be taken for a recent file by RunCommand's default branch.
    kNew = 32771, kOpen = 32773, kSave = 32774, kSaveAs = 32775, kOpenOldVersion = 32776, kExit = 1,
    kRecent1 = 32932, kClearAll = 32823, kCopyLine = 32824, kDeleteLine = 32825, kToolbar = 32780,
    kStatusBar = 32781, kTransferToPlc = 32782, kTransferFromPlc = 32783, kVerify = 32784,
    kCommSettings = 32785, kDataLinkStatus = 32786, kErrorStatus = 32787, kCycleTime = 32788,
    kMessageSequence = 32789, kErrorHistory = 32790, kNodeStatus = 32791, kNetworkStatus = 33044,
    kExtension = 32792, kDecimal = 32796, kHexadecimal = 32797, kHelp = 32794, kAbout = 32795,
    kToolNew = 32800, kToolOpen = 32801, kToolSave = 32802, kToolToPlc = 32804, kToolFromPlc = 32805,
    kToolVerify = 32806, kMonitor = 33101,
};

// Ours: the network window.
constexpr int kNetworkWindow = 33102;
// These are message ids, for the prompter and for MessageString, not command ids: the save
// question, the missing-manual message and the titles of the four tabs.
constexpr int kSaveChangesQuestion = 32899;
constexpr int kHelpFileMissing = 33032;
constexpr int kTabSystem = 32808, kTabLocal = 32809, kTabMapping = 32810, kTabExtension = 32811;
// How long one turn of the wait may spend on repaints and timers before it looks at the reply again.
constexpr int kPumpMilliseconds = 20;

// The program icon, drawn from the SVG at whatever size the title bar, the task bar or a
// scaled screen asks for; the bitmap where Qt's SVG icon engine is not installed.
QIcon ProgramIcon() {
    // Rendering a 64 x 64 pixmap tests whether any engine can draw the SVG; a null pixmap means
    // none can, and the PNG resource is returned instead.
    QIcon svg(QStringLiteral(":/linksmith/linksmith.svg"));
    if (!svg.pixmap(QSize(64, 64)).isNull()) return svg;
    return QIcon(QStringLiteral(":/linksmith/linksmith.png"));
}

// The one settings file a drag carries: a local .lsm or .csv file; empty for anything else.
QString DroppedSettingsFile(const QMimeData* data) {
    // Exactly one URL is required: a drag carrying two files, even two settings files, yields an
    // empty string and is refused by dragEnterEvent and the event filter.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return QString();
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return QString();
    // The compare is case-insensitive on the text after the last dot. For example, "plant.LSM" and
    // "plant.csv" pass, but "plant.lsm.bak" does not, because its suffix is "bak".
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return suffix == QLatin1String("lsm") || suffix == QLatin1String("csv") ? url.toLocalFile() : QString();
}

// A comment shown on one line of the status bar: each line break becomes one blank, nothing
// else changes.
QString OneLine(const QString& text) {
    // The CR LF pair is replaced before the single characters. In the other order "A\r\nB" would
    // become "A  B" with two blanks instead of "A B".
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QChar('\r'), QChar(' '));
    line.replace(QChar('\n'), QChar(' '));
    return line;
}

// The unit the commands address, as the monitor reaches it.
MonitorTarget ConnectedUnit(const CCommuProcess& commu) {
    // The gateway device is filled in only when ConnectionType() returns 1 and is empty otherwise.
    // The unit number is read from the communication object, so the monitor follows the same unit
    // the commands address.
    MonitorTarget t;
    t.label = "unit";
    t.device = commu.DirectDeviceString();
    t.gateway = commu.ConnectionType() == 1 ? commu.GatewayDeviceString() : std::string();
    t.unit = commu.m_unitNumber;
    return t;
}

}  // namespace

// Members are initialised in declaration order, so m_ownDialogs must be declared before
// m_settingsFile for the get() in its initialiser to see the created object. With no dialogs
// passed in, the window owns a Qt-based one.
CLinkSmithDlg::CLinkSmithDlg(CLinkSmithApp& app, CUnitSettings& record, CCommuProcess& commu, IPrompter& prompter,
                             ISettingsFileDialogs* dialogs, CAppSettingsStore& store, bool simulated, QWidget* parent)
    : QMainWindow(parent),
      m_app(app),
      m_record(record),
      m_commu(commu),
      m_prompter(prompter),
      m_store(store),
      m_ownDialogs(dialogs ? nullptr : std::make_unique<CQtSettingsFileDialogs>(this)),
      m_settingsFile(record, prompter, &commu, dialogs ? dialogs : m_ownDialogs.get()) {
    setObjectName("mainWindow");
    setWindowIcon(ProgramIcon());
    // The launch unit number is placed in the record before ResetToDefaults runs. The unit number
    // copied to the communication object afterwards is read from the record as it stands after
    // that reset.
    m_record.launchUnitNumber = static_cast<uint32_t>(m_app.launch.unitNumber);
    m_record.ResetToDefaults();
    // The unit the status bar names is the unit every command addresses.
    m_commu.m_unitNumber = static_cast<uint16_t>(m_record.unitNumber);

    // When the store holds no view status yet, the fixed text "1 1 0 0" is parsed in its place.
    m_viewState = ParseViewStatus(m_store.ViewStatus().empty() ? "1 1 0 0" : m_store.ViewStatus());
    // The recent paths are loaded before BuildMenus, so RebuildRecentMenu below lists them in
    // their stored order.
    for (const std::string& path : m_store.RecentFiles()) m_recent.Append(path);

    // The order matters. BuildToolbar reads the menu actions' texts for its tips. ApplyViewState
    // and UpdateEditMenu dereference actions from BuildMenus and use m_toolBar and m_tabs.
    // RefreshStatusText needs m_statusPane from BuildStatusBar.
    BuildMenus();
    BuildToolbar();
    BuildStatusBar(simulated);
    BuildPages();
    ApplyViewState();
    RebuildRecentMenu();
    RefreshTitle();
    RefreshStatusText();
    UpdateEditMenu();
    // At first start as large as the settings need, but never larger than the screen (a laptop
    // at 200 % has 960 x 540 to offer).
    QSize first(960, 620);
    // boundedTo takes the smaller value in each direction: with 960 x 540 available, 960 x 620
    // becomes 960 x 540.
    if (QScreen* screen = QGuiApplication::primaryScreen()) first = first.boundedTo(screen->availableGeometry().size());
    resize(first);
    // RestorePlacement may replace this size with the saved geometry; when nothing usable is
    // stored it returns and this size stays.
    RestorePlacement();
    // Only widgets that exist at this call get the event filter; widgets created later, such as
    // the communication settings dialog below, do not.
    AcceptDroppedFiles();
    // A change made through the communication settings marks the document modified, like an edit
    // on a page.
    m_commSettings = std::make_unique<CCommSettings>(m_commu, m_record, [this] { SetModified(); });
    m_commSettingDlg = new CCommSettingDlg(*m_commSettings, this);
    // The workflow gets this window as its host, plus a function that counts the verify results.
    // The clearVerifyResult hook lets it empty those results before a new verify.
    m_workflow = std::make_unique<CTransferWorkflow>(m_commu, m_record, m_prompter, *this,
                                                     [this] { return m_commu.m_verifyResult.Count(); });
    m_workflow->clearVerifyResult = [this] { m_commu.m_verifyResult.Clear(); };
    // While a command is awaited the windows repaint and timers run, but input waits: the user
    // cannot start a second exchange meanwhile.
    m_commu.SetPumpHook([] {
        // Each call spends at most kPumpMilliseconds on pending non-input events; the hook answers
        // false once the application has begun closing down.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kPumpMilliseconds);
        return !QCoreApplication::closingDown();
    });
    // Whatever the steps above did to the flag, the window starts with an unmodified document.
    m_app.modified = false;
}

// Returns false, and leaves m_projectOpen unset, when Initialize or OpenProject fails. The
// destructor reads that flag before calling Shutdown.
bool CLinkSmithDlg::Start() {
    if (!m_commu.Initialize() || !m_commu.OpenProject()) return false;
    m_projectOpen = true;
    RefreshStatusText();
    // A document counts as named when either its folder or its file name is set.
    const bool named = !m_app.documentFolder.empty() || !m_app.documentFileName.empty();
    if (!named || !LoadNamedFile(m_app.DocumentPath())) {
        // A file that could not be read (the message has been shown) leaves an untitled
        // document, so neither the title nor the save prompt names a file that is not open.
        ChooseDefaultDirectoryForNew();
        m_documentState = kNewDocument;
    }
    // The load path already clears the flag; this also covers the untitled path.
    m_app.modified = false;
    return true;
}

// Each widget is a view over its page object (m_system and the others). The system, local and
// mapping tabs are added in that order here. The extension widget is only created here;
// ApplyViewState or ToggleExtension appends it as the last tab.
void CLinkSmithDlg::BuildPages() {
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName("settingsTabs");
    m_systemWidget = new CSystemSettingPageWidget(m_system, m_tabs);
    m_localWidget = new CLocalNodePageWidget(m_local, m_tabs);
    m_mappingWidget = new CMappingTablePageWidget(m_mapping, m_prompter, m_tabs);
    m_extensionWidget = new CExtensionPageWidget(m_extension, m_tabs);
    m_extensionWidget->hide();  // a tab only while the extension settings are on
    m_tabs->addTab(m_systemWidget, MessageString(kTabSystem));
    m_tabs->addTab(m_localWidget, MessageString(kTabLocal));
    m_tabs->addTab(m_mappingWidget, MessageString(kTabMapping));
    m_panelWidget = new CUnitAreaPanelWidget(m_panel, central);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_panelWidget);
    setCentralWidget(central);

    // Every page, the unit area panel included, reports its edits through onModified, which marks
    // the document modified.
    for (CPageBase* page : std::initializer_list<CPageBase*>{&m_panel, &m_system, &m_local, &m_mapping, &m_extension})
        page->onModified = [this] { SetModified(); };
    // The node list also shows on the system settings and extension pages.
    m_mappingWidget->onTableChanged = [this] {
        m_systemWidget->Refresh();
        m_extensionWidget->Refresh();
    };
    connect(m_tabs, &QTabWidget::currentChanged, this, &CLinkSmithDlg::OnTabChanged);

    // Pages are filled from the record only after the callbacks are attached. The extension page
    // takes no radix here.
    m_panel.InitFromRecord(m_record, m_viewState.displayMode);
    m_system.InitFromRecord(m_record, m_viewState.displayMode);
    m_local.InitFromRecord(m_record, m_viewState.displayMode);
    m_mapping.InitFromRecord(m_record, m_viewState.displayMode);
    m_extension.InitFromRecord(m_record);
    RefreshPages();
}

// All five widgets are refreshed from their page objects, the extension widget too while its tab
// is hidden.
void CLinkSmithDlg::RefreshPages() {
    m_panelWidget->Refresh();
    m_systemWidget->Refresh();
    m_localWidget->Refresh();
    m_mappingWidget->Refresh();
    m_extensionWidget->Refresh();
}

CLinkSmithDlg::~CLinkSmithDlg() {
    // Before the communication object goes: it may still be working on the units.
    delete m_network;
    // Each pointer is nulled after the delete, so a later RefreshStatusText or NetworkWindow call
    // sees no window rather than a deleted one.
    m_network = nullptr;
    delete m_monitor;
    m_monitor = nullptr;
    delete m_commSettingDlg;
    m_commSettingDlg = nullptr;
    // Shutting down writes the connection entries to the profile. Entries never read from it (the
    // project did not open) would overwrite the ones kept there with empty texts.
    if (m_projectOpen) m_commu.Shutdown();
    // View status, recent files and placement are written even when the project did not open.
    m_store.SetViewStatus(FormatViewStatus(m_viewState));
    m_store.SetRecentFiles(m_recent.Paths());
    // SavePlacement reads the window's geometry, which is still valid here because the QMainWindow
    // base is destroyed only after this body.
    SavePlacement();
}

// Returns null for an id never registered. ApplyViewState, BuildToolbar and others dereference the
// result directly, so they rely on BuildMenus having created those ids.
QAction* CLinkSmithDlg::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CLinkSmithDlg::BuildMenus() {
    // The label is the translated text cut at the first tab: "X\tCtrl+A" becomes "X". Each action
    // carries its id as data and in its object name ("action" plus the id), and is registered in
    // m_actions. A shortcut, when given, is an application shortcut.
    auto add = [this](QMenu* menu, int id, const char* text, QKeySequence key = {}, bool checkable = false) {
        QString label = tr(text);
        label = label.left(label.indexOf('\t') < 0 ? label.size() : label.indexOf('\t'));
        QAction* action = menu->addAction(label);
        action->setObjectName(QString("action%1").arg(id));
        action->setData(id);
        action->setCheckable(checkable);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions[id] = action;
        return action;
    };
    QMenuBar* bar = menuBar();
    m_fileMenu = bar->addMenu(tr("ﾌｧｲﾙ(&F)"));
    add(m_fileMenu, kNew, QT_TR_NOOP("新規作成(&N)"), QKeySequence("Ctrl+N"));
    add(m_fileMenu, kOpen, QT_TR_NOOP("開く(&O)"), QKeySequence("Ctrl+O"));
    add(m_fileMenu, kSave, QT_TR_NOOP("上書き保存(&S)"), QKeySequence("Ctrl+S"));
    add(m_fileMenu, kSaveAs, QT_TR_NOOP("名前を付けて保存(&A)"));
    add(m_fileMenu, kOpenOldVersion, QT_TR_NOOP("旧ﾊﾞｰｼﾞｮﾝ設定ﾌｧｲﾙを開く(&P)"));
    m_fileMenu->addSeparator();
    add(m_fileMenu, kExit, QT_TR_NOOP("終了(&X)"));

    // The Edit items name their keys; the keys themselves belong to the mapping table page.
    QMenu* edit = bar->addMenu(tr("編集(&D)"));
    // No key sequence is passed, so no shortcut is bound. setText then puts the tab part back,
    // which the menu shows only as a hint beside the item.
    add(edit, kClearAll, QT_TR_NOOP("ｵｰﾙｸﾘｱ(&A)"))->setText(tr("ｵｰﾙｸﾘｱ(&A)\tCtrl+A"));
    add(edit, kCopyLine, QT_TR_NOOP("1行ｺﾋﾟｰ(&C)"))->setText(tr("1行ｺﾋﾟｰ(&C)\tCtrl+C"));
    add(edit, kDeleteLine, QT_TR_NOOP("削除(&D)"))->setText(tr("削除(&D)\tCtrl+D"));

    QMenu* view = bar->addMenu(tr("表示(&V)"));
    add(view, kToolbar, QT_TR_NOOP("ﾂｰﾙﾊﾞｰ(&T)"), {}, true);
    add(view, kStatusBar, QT_TR_NOOP("ｽﾃｰﾀｽﾊﾞｰ(&S)"), {}, true);
    // Each language under its own name; the choice is kept and holds from the next start.
    view->addSeparator();
    // The QActionGroup makes the language choices exclusive. The checked one is the language this
    // run uses, not the one stored for the next start.
    QMenu* languages = view->addMenu(tr("言語(&L)"));
    languages->setObjectName("languageMenu");
    auto* languageGroup = new QActionGroup(languages);
    for (const std::string& code : MessageLanguages()) {
        QAction* choice = languages->addAction(QString::fromStdString(CTranslator::LanguageName(code)));
        choice->setObjectName(QString::fromStdString("language_" + code));
        choice->setCheckable(true);
        choice->setChecked(code == MessageLanguage());
        languageGroup->addAction(choice);
        // The chosen code is stored in the file named by m_store.LinkSmithFile(). The notice
        // appears only when the code differs from the running language; choosing the current one
        // just stores it again.
        connect(choice, &QAction::triggered, this, [this, code] {
            CTranslator::StoreLanguage(m_store.LinkSmithFile(), code);
            if (code != MessageLanguage())
                m_prompter.Show(Msg::kLanguageAtNextStart, {}, PromptButtons::Ok, PromptIcon::Information);
        });
    }

    QMenu* settings = bar->addMenu(tr("設定(&E)"));
    add(settings, kTransferToPlc, QT_TR_NOOP("転送[ﾊﾟｿｺﾝ→PLC] (&T)"), QKeySequence("Ctrl+T"));
    add(settings, kTransferFromPlc, QT_TR_NOOP("転送[PLC→ﾊﾟｿｺﾝ] (&F)"), QKeySequence("Ctrl+Shift+T"));
    add(settings, kVerify, QT_TR_NOOP("照合(&C)"));
    settings->addSeparator();
    add(settings, kCommSettings, QT_TR_NOOP("通信設定(&N)"));
    settings->addSeparator();
    add(settings, kNetworkWindow, QT_TR_NOOP("ﾈｯﾄﾜｰｸ(&W)..."));

    QMenu* status = bar->addMenu(tr("ｽﾃｰﾀｽ(&S)"));
    add(status, kDataLinkStatus, QT_TR_NOOP("ﾃﾞｰﾀﾘﾝｸｽﾃｰﾀｽ(&D)"));
    add(status, kNetworkStatus, QT_TR_NOOP("ﾈｯﾄﾜｰｸｽﾃｰﾀｽ(&T)"));
    add(status, kNodeStatus, QT_TR_NOOP("ﾉｰﾄﾞｽﾃｰﾀｽ(&N)"));
    add(status, kErrorStatus, QT_TR_NOOP("ｴﾗｰｽﾃｰﾀｽ(&E)"));
    add(status, kErrorHistory, QT_TR_NOOP("異常履歴(&R)"));
    add(status, kMessageSequence, QT_TR_NOOP("ﾒｯｾｰｼﾞ通番ｽﾃｰﾀｽ(&M)"));
    add(status, kCycleTime, QT_TR_NOOP("通信ｻｲｸﾙﾀｲﾑ(&C)"));
    status->addSeparator();
    add(status, kMonitor, QT_TR_NOOP("ﾗｲﾌﾞﾓﾆﾀ(&L)"));

    QMenu* options = bar->addMenu(tr("ｵﾌﾟｼｮﾝ(&O)"));
    add(options, kExtension, QT_TR_NOOP("拡張設定(&E)"), {}, true);
    QMenu* radix = options->addMenu(tr("表示切替(&S)"));
    add(radix, kDecimal, QT_TR_NOOP("10進表示(&D)"), {}, true);
    add(radix, kHexadecimal, QT_TR_NOOP("16進表示(&H)"), {}, true);

    QMenu* help = bar->addMenu(tr("ﾍﾙﾌﾟ(&H)"));
    add(help, kHelp, QT_TR_NOOP("目次(&N)"), QKeySequence(Qt::Key_F1));
    add(help, kAbout, QT_TR_NOOP("ﾊﾞｰｼﾞｮﾝ情報(&A)"));
}

void CLinkSmithDlg::BuildToolbar() {
    // The toolbar cannot be moved, and its icons are 16 x 16 standard style icons.
    m_toolBar = addToolBar(tr("ﾂｰﾙﾊﾞｰ"));
    m_toolBar->setObjectName("toolBar");
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    // A tool button is stored under its own tool id but triggers the menu's command id. Checking
    // or disabling the menu action leaves the button as it is.
    auto button = [this](int id, int command, QStyle::StandardPixmap icon, const QString& tip) {
        QAction* action = m_toolBar->addAction(style()->standardIcon(icon), tip);
        action->setObjectName(QString("tool%1").arg(id));
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        m_actions[id] = action;
    };
    // The tip is the menu label after the cut at the tab, so it follows the translated text.
    button(kToolNew, kNew, QStyle::SP_FileIcon, Action(kNew)->text());
    button(kToolOpen, kOpen, QStyle::SP_DialogOpenButton, Action(kOpen)->text());
    button(kToolSave, kSave, QStyle::SP_DialogSaveButton, Action(kSave)->text());
    m_toolBar->addSeparator();
    button(kToolToPlc, kTransferToPlc, QStyle::SP_ArrowUp, Action(kTransferToPlc)->text());
    button(kToolFromPlc, kTransferFromPlc, QStyle::SP_ArrowDown, Action(kTransferFromPlc)->text());
    button(kToolVerify, kVerify, QStyle::SP_DialogApplyButton, Action(kVerify)->text());
}

void CLinkSmithDlg::BuildStatusBar(bool simulated) {
    // The pane takes stretch 1, so it fills the free width. The chunk bar stays hidden until
    // SetChunkProgress gets a positive total. The format "%v/%m" shows for example "3/10".
    m_statusPane = new QLabel(this);
    m_statusPane->setObjectName("statusPane");
    // The comment is the user's text: shown as typed, never read as markup.
    m_statusPane->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_statusPane, 1);
    m_chunkBar = new QProgressBar(this);
    m_chunkBar->setObjectName("chunkProgress");
    m_chunkBar->setFormat("%v/%m");
    m_chunkBar->setMaximumWidth(160);
    statusBar()->addWidget(m_chunkBar);
    m_chunkBar->hide();
    auto* second = new QLabel(this);
    second->setObjectName("statusPane2");
    statusBar()->addPermanentWidget(second);
    // The simulated-unit label is permanent, so messages shown in the status bar do not cover it.
    if (simulated) {
        // Ours: there must be no doubt that no real unit is being talked to.
        auto* sim = new QLabel(tr("模擬ユニット接続中 (simulated unit)"), this);
        sim->setObjectName("simulatedPane");
        sim->setStyleSheet("QLabel { background: #ffd24d; color: black; padding: 0 6px; font-weight: bold; }");
        statusBar()->addPermanentWidget(sim);
    }
}

// Decimal is checked for any display mode other than 1, and hexadecimal only for 1. The extension
// tab is appended only when the tab count still equals kExtensionTab, that is, when it is not yet
// there.
void CLinkSmithDlg::ApplyViewState() {
    m_toolBar->setVisible(m_viewState.toolbarVisible != 0);
    statusBar()->setVisible(m_viewState.statusBarVisible != 0);
    Action(kToolbar)->setChecked(m_viewState.toolbarVisible != 0);
    Action(kStatusBar)->setChecked(m_viewState.statusBarVisible != 0);
    Action(kExtension)->setChecked(m_viewState.extensionOn != 0);
    Action(kDecimal)->setChecked(m_viewState.displayMode != 1);
    Action(kHexadecimal)->setChecked(m_viewState.displayMode == 1);
    m_record.extensionCheck = m_viewState.extensionOn ? 1 : 0;
    if (m_viewState.extensionOn && m_tabs->count() == kExtensionTab)
        m_tabs->addTab(m_extensionWidget, MessageString(kTabExtension));
}

void CLinkSmithDlg::RefreshTitle() {
    // The title is built from the file name alone, not the folder.
    setWindowTitle(QString::fromStdString(FormatTitle(m_app.documentFileName)));
}

QString CLinkSmithDlg::StatusText() const {
    // The pane also carries the progress texts set by SetProgressText, so this returns whichever
    // was set last.
    return m_statusPane->text();
}

void CLinkSmithDlg::RefreshStatusText() {
    // The comment is converted with FromCp932 and flattened to one line before formatting. The
    // radix of the current display mode goes to FormatStatusText.
    m_statusPane->setText(QString::fromStdString(FormatStatusText(
        m_commu.GetNetworkAddress(), m_commu.GetNodeAddress(), m_record.unitNumber,
        OneLine(FromCp932(m_record.comment)).toStdString(), m_viewState.displayMode)));
    // The status bar names the unit the commands address: the monitor watches that one too
    // (the communication settings, a file's unit number or a new document changed it).
    if (m_monitor) m_monitor->Watch({ConnectedUnit(m_commu)});
}

// A recent item's own triggered handler can reach this method, through OnOpenRecent, LoadNamedFile
// and AddRecentFile. For that reason old actions are deleted later rather than at once.
void CLinkSmithDlg::RebuildRecentMenu() {
    for (int i = 0; i < CRecentFiles::kMaxFiles; ++i) {
        if (QAction* old = Action(kRecent1 + i)) {
            m_fileMenu->removeAction(old);
            old->deleteLater();
            m_actions.erase(kRecent1 + i);
        }
    }
    const auto& paths = m_recent.Paths();
    // The new items are appended at the end of the File menu. Each calls OnOpenRecent with its
    // index itself rather than going through RunCommand.
    for (size_t i = 0; i < paths.size(); ++i) {
        const int id = kRecent1 + static_cast<int>(i);
        QAction* action = m_fileMenu->addAction(FromLocalPath(paths[i]));
        action->setObjectName(QString("action%1").arg(id));
        connect(action, &QAction::triggered, this, [this, i] { OnOpenRecent(static_cast<int>(i)); });
        m_actions[id] = action;
    }
}

void CLinkSmithDlg::AddRecentFile(const std::string& path) {
    // An empty path, as an untitled document gives, adds nothing and leaves title and menu as they
    // are.
    if (path.empty()) return;
    m_recent.Add(path);
    RefreshTitle();
    RebuildRecentMenu();
}

void CLinkSmithDlg::RunCommand(int id) {
    // Exit goes through close(), so the save prompt in closeEvent applies to it as well.
    switch (id) {
    case kNew: OnNew(); break;
    case kOpen: OnOpen(false); break;
    case kOpenOldVersion: OnOpen(true); break;
    case kSave: OnSave(false); break;
    case kSaveAs: OnSave(true); break;
    case kExit: close(); break;
    case kToolbar: ToggleToolbar(); break;
    case kStatusBar: ToggleStatusBar(); break;
    case kExtension: ToggleExtension(); break;
    case kDecimal: SetDisplayMode(0); break;
    case kHexadecimal: SetDisplayMode(1); break;
    case kHelp: OnHelp(); break;
    case kAbout: OnAbout(); break;
    case kCommSettings: OnCommSettings(); break;
    case kNetworkWindow: OpenNetwork(std::string()); break;
    case kMonitor: OpenMonitor(); break;
    case kTransferToPlc:
        // The transfer commands are skipped while busy; the status views check m_busy inside
        // RunStatusView.
        if (!m_busy) m_workflow->OnTransferToPlc();
        break;
    case kTransferFromPlc:
        if (!m_busy) m_workflow->OnTransferFromPlc();
        break;
    case kVerify:
        if (!m_busy) m_workflow->OnVerify();
        break;
    case kDataLinkStatus:
        // Each status view reads through m_commu when the dialog asks, and RunStatusView passes a
        // null parent, so every view opens as a top-level window.
        RunStatusView([this](QWidget* parent) {
            CDataLinkStatusDlg(m_record, m_prompter, [this] { return m_commu.ReadDataLinkStatus(); }, parent).exec();
        });
        break;
    case kNetworkStatus:
        RunStatusView([this](QWidget* parent) {
            CNetworkStatusDlg(m_record, m_prompter, [this] { return m_commu.ReadNetworkStatus(); }, parent).exec();
        });
        break;
    case kErrorStatus:
        RunStatusView([this](QWidget* parent) {
            CErrorStatusDlg(m_record, m_prompter, [this] { return m_commu.ReadErrorStatusWord(); }, parent).exec();
        });
        break;
    case kNodeStatus:
        RunStatusView([this](QWidget* parent) {
            CNodeStatusDlg(m_record, m_prompter, [this](int node) { return m_commu.ReadNodeInformation(node); },
                           parent).exec();
        });
        break;
    case kErrorHistory:
        RunStatusView([this](QWidget* parent) {
            CErrorHistoryDlg(m_record, m_prompter, [this] { return m_commu.ReadErrorHistory(); },
                             [this] { return m_commu.ClearErrorHistory(); }, parent).exec();
        });
        break;
    case kMessageSequence:
        RunStatusView([this](QWidget* parent) {
            // The communication object sends the view's parameter bytes, 1-4 and 0x11-0x14, itself.
            CMessageSequenceDlg(m_record, m_prompter,
                                [this](const auto&, const auto&) { return m_commu.ReadMessageSequence(); }, parent)
                .exec();
        });
        break;
    case kCycleTime:
        RunStatusView([this](QWidget* parent) {
            CCycleTimeDlg(m_record, m_prompter, [this] { return m_commu.ReadCycleTime(); }, parent).exec();
        });
        break;
    case kClearAll:
        // The edit commands act only while the mapping table tab is current; UpdateEditMenu
        // disables them elsewhere.
        if (m_currentTab == kMappingTab) m_mappingWidget->ClearAll();
        break;
    case kCopyLine:
        if (m_currentTab == kMappingTab) m_mappingWidget->CopyLine();
        break;
    case kDeleteLine:
        if (m_currentTab == kMappingTab) m_mappingWidget->DeleteLine();
        break;
    default:
        // Ids in the recent-file run open the file at index id - kRecent1, so kRecent1 + 2 opens
        // the third path.
        if (id >= kRecent1 && id < kRecent1 + CRecentFiles::kMaxFiles) OnOpenRecent(id - kRecent1);
        break;
    }
}

bool CLinkSmithDlg::SavePrompt() {
    // Returns true when there is nothing to save or the answer is No, and false on Cancel or any
    // other answer. Yes runs Save As and returns true only if that save cleared the modified flag.
    // A cancelled file dialog or a refused page check stops the caller.
    if (!m_app.modified) return true;
    switch (m_prompter.Show(kSaveChangesQuestion, {m_app.DocumentPath()},
                            PromptButtons::YesNoCancel, PromptIcon::Exclamation)) {
    case PromptAnswer::Yes:
        OnSave(true);
        return !m_app.modified;
    case PromptAnswer::No: return true;
    default: return false;
    }
}

void CLinkSmithDlg::OnNew() {
    if (!SavePrompt()) return;
    // The unit number goes to 0 in the communication object, the launch settings and the record
    // before the reset, so the new document and the commands address unit 0.
    m_commu.m_unitNumber = 0;
    m_app.launch.unitNumber = 0;
    m_record.launchUnitNumber = 0;
    m_record.ResetKeepingTarget();
    const int radix = m_viewState.displayMode;
    m_system.InitFromRecord(m_record, radix);
    m_local.InitFromRecord(m_record, radix);
    m_mapping.InitFromRecord(m_record, radix);
    m_extension.InitFromRecord(m_record);
    // The extension page is filled without a radix, so it is converted to the current one
    // afterwards.
    m_extension.ConvertRadix(radix);
    m_panel.InitFromRecord(m_record, radix);
    m_panelWidget->ShowUnitInfo(m_record.pc);
    RefreshPages();
    if (m_currentTab == kSystemTab) m_systemWidget->FirstField()->setFocus();
    m_documentState = kNewDocument;
    RefreshStatusText();
    // The flag is cleared after the pages are filled, and the document folder is kept, so a later
    // Save As starts in it.
    m_app.modified = false;
    m_app.documentFileName = MessageText(Msg::kUntitled);
    RefreshTitle();
}

void CLinkSmithDlg::OnOpen(bool oldVersion) {
    if (!SavePrompt()) return;
    // The file dialog starts in the current document's folder. A failed or cancelled load returns
    // with the open document untouched.
    m_settingsFile.currentDirectory = m_app.documentFolder;
    if (!m_settingsFile.Load("", oldVersion)) return;
    AfterLoad(oldVersion ? kOldVersionFile : kSettingsFile);
}

void CLinkSmithDlg::OnOpenRecent(int index) {
    // The index is checked before the save prompt, so an out-of-range index neither asks nor
    // loads.
    if (index < 0 || index >= static_cast<int>(m_recent.Paths().size())) return;
    if (!SavePrompt()) return;
    // The path is copied, not referenced: the load adds it to m_recent again, and that reorders
    // the list the reference would point into.
    const std::string path = m_recent.Paths()[static_cast<size_t>(index)];
    if (!LoadNamedFile(path)) {
        // The file is gone or unreadable (the message has been shown): offer it no more.
        m_recent.Remove(path);
        RebuildRecentMenu();
    }
}

bool CLinkSmithDlg::LoadNamedFile(const std::string& path) {
    // An older-version file is told by its extension wherever a path is named (command line,
    // recent files, a drop, the network window): read as a settings file it would lose values
    // to keys it does not know, and a save would overwrite it.
    const bool oldVersion = IsOldVersionPath(path);
    // The kind of file decides both how it is read and the document state recorded in AfterLoad.
    if (!m_settingsFile.Load(path, oldVersion)) return false;
    AfterLoad(oldVersion ? kOldVersionFile : kSettingsFile);
    return true;
}

// The folder and name the settings file reports after loading become the document's, which title,
// recent list and later saves use.
void CLinkSmithDlg::AfterLoad(DocumentState state) {
    m_documentState = state;
    m_app.documentFolder = m_settingsFile.currentDirectory;
    m_app.documentFileName = m_settingsFile.currentFileName;
    ReloadPagesFromRecord(state == kOldVersionFile);
}

void CLinkSmithDlg::ReloadPagesFromRecord(bool oldVersion) {
    // A file without a unit number line leaves the record at the launch unit number: the
    // commands follow the record either way.
    m_commu.m_unitNumber = static_cast<uint16_t>(m_record.unitNumber);
    const int radix = m_viewState.displayMode;
    m_panel.InitFromRecord(m_record, radix);
    m_panelWidget->ShowUnitInfo(m_record.pc);
    m_system.LoadValues(m_record.GetSystemSettings());
    m_local.LoadValues(m_record.GetLocalNodeArea());
    // The table is emptied before loading, so rows of the previous document do not survive beyond
    // the loaded ones.
    m_mapping.ClearAll();
    m_mapping.LoadValues(m_record.GetMappingTable());
    // A file with extension settings switches the extension tab on. A file without them leaves the
    // tab as the user had it.
    if (m_record.extensionCheck && !m_viewState.extensionOn) ToggleExtension();
    m_system.ShowWorkingCopy(radix);
    m_local.ShowWorkingCopy(radix);
    m_mapping.ShowWorkingCopy(radix);
    m_extension.LoadFromRecord(m_record);
    // For an older-version file the rows are not published and the extension page shows no working
    // copy; its values are still loaded from the record.
    if (!oldVersion) {
        m_mapping.PublishRows();
        m_extension.ShowWorkingCopy(m_record, radix, 0);
    }
    m_extension.ConvertRadix(radix);
    AddRecentFile(m_app.DocumentPath());
    RefreshStatusText();
    RefreshPages();
    if (m_currentTab == kSystemTab) m_systemWidget->FirstField()->setFocus();
    m_app.modified = false;
}

void CLinkSmithDlg::LoadPagesFromRecord() {
    // Showing what was read is no edit of the user's: the document's modified flag stays.
    const bool modified = m_app.modified;
    const int radix = m_viewState.displayMode;
    m_system.LoadValues(m_record.GetSystemSettings());
    m_local.LoadValues(m_record.GetLocalNodeArea());
    m_mapping.ClearAll();
    m_mapping.LoadValues(m_record.GetMappingTable());
    m_system.ShowWorkingCopy(radix);
    m_local.ShowWorkingCopy(radix);
    m_mapping.ShowWorkingCopy(radix);
    m_mapping.PublishRows();
    m_extension.LoadFromRecord(m_record);
    m_extension.ShowWorkingCopy(m_record, radix, 0);
    m_panelWidget->ShowUnitInfo(m_record.pc);
    RefreshPages();
    if (m_currentTab == kSystemTab) m_systemWidget->FirstField()->setFocus();
    m_app.modified = modified;
}

bool CLinkSmithDlg::CheckAllPages(bool forSave) {
    // Focus is cleared on the four main pages, not on the extension page.
    for (CPageBase* page : std::initializer_list<CPageBase*>{&m_panel, &m_system, &m_local, &m_mapping})
        page->ClearFocus();
    // The extension page is checked only while its tab is on; otherwise a null takes its place.
    PageSet pages{m_panel, m_system, m_local, m_mapping, m_viewState.extensionOn ? &m_extension : nullptr};
    const bool ok = ::CheckAllPages(pages, forSave, m_viewState.displayMode, m_scratch, m_prompter);
    // On refusal the failing page is brought forward; the record is left unchanged.
    if (!ok) ApplyPageFocus();
    return ok;
}

void CLinkSmithDlg::ApplyPageFocus() {
    // The refusing page comes to the front so its field can take the focus.
    if (m_panel.Focus().IsSet()) {
        m_panelWidget->ApplyFocus(m_panel.Focus());
    } else if (m_system.Focus().IsSet()) {
        ShowTab(kSystemTab);
        m_systemWidget->ApplyFocus(m_system.Focus());
    } else if (m_local.Focus().IsSet()) {
        ShowTab(kLocalTab);
        m_localWidget->ApplyFocus(m_local.Focus());
    } else if (m_mapping.Focus().IsSet()) {
        ShowTab(kMappingTab);
        m_mappingWidget->ApplyFocus(m_mapping.Focus());
    }
}

bool CLinkSmithDlg::CheckLocalOtherOverlap() {
    return ::CheckLocalOtherOverlap(m_local.Values(), m_mapping.WorkingCopy(), m_prompter);
}

void CLinkSmithDlg::StorePagesIntoRecord(bool withDataOrders) {
    // The unit area word returned by SetUnitArea is fed back both to the panel and to the record's
    // pc part.
    m_panel.unitAreaWord = m_record.SetUnitArea(m_panel.WorkingCopy());
    m_record.pc.unitAreaWord = m_panel.unitAreaWord;
    SystemSettingsValues system = m_system.Values();
    // The node count saved in the system settings is the mapping table's entry count, whatever the
    // system page held.
    system.faLinkNodeCount = static_cast<uint16_t>(m_mapping.Values().entryCount);
    m_record.SetSystemSettings(system);
    // The mapping method is copied after SetSystemSettings, so the communication object uses the
    // value now in the record.
    m_commu.m_mapMethod = m_record.pc.mappingTableMethod;
    m_local.StoreInto(m_record);
    m_mapping.StoreInto(m_record);
    // Extension values reach the record only when the caller asks for them, which OnSave does only
    // while the extension tab is on.
    if (withDataOrders) m_extension.StoreInto(m_record);
}

void CLinkSmithDlg::OnSave(bool saveAs) {
    // The state is set before the checks, so a Save As refused by a page check still leaves
    // saveState at 1.
    if (saveAs) m_settingsFile.saveState = 1;
    if (!CheckAllPages(true)) return;
    StorePagesIntoRecord(m_viewState.extensionOn != 0);
    m_settingsFile.currentDirectory = m_app.documentFolder;
    // A path is asked for on Save As, and also for a new or older-version document, so an
    // older-version file is never overwritten in place.
    const bool askPath = saveAs || m_documentState != kSettingsFile;
    if (!m_settingsFile.Save(askPath ? "" : m_app.DocumentPath())) return;
    m_app.documentFolder = m_settingsFile.currentDirectory;
    m_app.documentFileName = m_settingsFile.currentFileName;
    AddRecentFile(m_app.DocumentPath());
    RefreshStatusText();
    // After a successful save the document becomes a settings file, so the next plain Save writes
    // to the same path without asking.
    m_settingsFile.saveState = 2;
    m_documentState = kSettingsFile;
    m_app.modified = false;
}

void CLinkSmithDlg::ChooseDefaultDirectoryForNew() {
    const std::string documents =
        ToLocalPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The default folder is chosen from the recent list, the user's Documents folder and the
    // stored save path.
    m_app.documentFolder = ChooseDefaultDirectory(m_recent, documents, m_store.FileSavePath());
    m_app.documentFileName = MessageText(Msg::kUntitled);
    RefreshTitle();
}

void CLinkSmithDlg::ToggleExtension() {
    // Turning the extension on appends its tab last, after the three fixed tabs.
    if (!m_viewState.extensionOn) {
        m_viewState.extensionOn = 1;
        m_tabs->addTab(m_extensionWidget, MessageString(kTabExtension));
        m_record.extensionCheck = 1;
    } else {
        m_viewState.extensionOn = 0;
        const bool wasCurrent = m_currentTab == kExtensionTab;
        {
            // Signals are blocked so removing the tab does not run OnTabChanged's validation.
            // m_currentTab is then set by hand, because the blocked signal cannot set it.
            const QSignalBlocker block(m_tabs);
            m_tabs->removeTab(kExtensionTab);
            m_extensionWidget->hide();
            if (wasCurrent) m_tabs->setCurrentIndex(kSystemTab);
        }
        if (wasCurrent) m_currentTab = kSystemTab;
        UpdateEditMenu();
        m_record.extensionCheck = 0;
    }
    Action(kExtension)->setChecked(m_viewState.extensionOn != 0);
}

void CLinkSmithDlg::ShowTab(int index) {
    // Blocking the signal skips OnTabChanged, so the page being left is not validated.
    // ApplyPageFocus relies on this when it moves to a page that refused a value.
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(index);
    m_currentTab = index;
    UpdateEditMenu();
}

void CLinkSmithDlg::OnTabChanged(int index) {
    // Qt has already switched tabs; m_currentTab still names the page being left, which is the one
    // validated.
    const int radix = m_viewState.displayMode;
    bool accepted = true;
    switch (m_currentTab) {
    case kSystemTab: accepted = m_systemWidget->Validate(radix, m_prompter); break;
    case kLocalTab: accepted = m_localWidget->Validate(radix, m_prompter); break;
    case kMappingTab: accepted = m_mappingWidget->Validate(radix, m_prompter); break;
    // The extension page is not validated; its values are stored into both the record and the
    // scratch record.
    case kExtensionTab:
        m_extension.StoreInto(m_record);
        m_extension.StoreInto(m_scratch);
        break;
    default: break;
    }
    // For example, leaving Local with an invalid field for Mapping: Validate answers false and the
    // tab goes back to Local without a second tab change.
    if (!accepted) {
        // The page keeps the user where its message and focus point.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_currentTab);
        return;
    }
    // Edits still held by the table are taken over before the view changes.
    if (m_currentTab == kMappingTab) m_mapping.TakeOverPendingEdits();
    m_currentTab = index;
    RefreshPages();
    UpdateEditMenu();
}

void CLinkSmithDlg::UpdateEditMenu() {
    const bool mapping = m_currentTab == kMappingTab;
    for (int id : {kClearAll, kCopyLine, kDeleteLine}) Action(id)->setEnabled(mapping);
}

void CLinkSmithDlg::RunStatusView(const std::function<void(QWidget* parent)>& show) {
    // A second request while busy is dropped without a message.
    if (m_busy) return;
    // Busy first: opening waits for another user of the unit (a network run) with input held back.
    SetBusy(true);
    // When OpenPlc fails nothing is shown; ClosePlc runs only after a successful open.
    if (m_commu.OpenPlc()) {
        if (m_workflow->CheckUnitModel()) {
            // The view has its own buttons and cursor while the main window stays busy behind it.
            QApplication::restoreOverrideCursor();
            show(nullptr);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        m_commu.ClosePlc();
    }
    SetBusy(false);
}

void CLinkSmithDlg::OpenMonitor() {
    // The monitor is created once and then retargeted. It watches the unit the commands address,
    // and is passed m_simulator.
    if (!m_monitor)
        m_monitor = new CMonitorDlg({ConnectedUnit(m_commu)}, m_simulator, this);
    else
        m_monitor->Watch({ConnectedUnit(m_commu)});
    m_monitor->show();
    m_monitor->raise();
    m_monitor->activateWindow();
}

CNetworkDlg* CLinkSmithDlg::NetworkWindow() {
    // The network window is created on first use and kept until the destructor deletes it.
    if (!m_network) {
        m_network = new CNetworkDlg(m_prompter, this);
        m_network->openInEditor = [this](const std::string& path) { return OpenSettingsFile(path); };
        // A sync rewrites node files: the one open here is saved (or its changes dropped) first,
        // and shown as rewritten after, or a later save would put its old table back.
        m_network->beforeFilesRewritten = [this](const std::vector<std::string>& paths) {
            // True when the open document is not among the paths. Otherwise it is true only when
            // not busy and the save prompt lets the caller go on; a cancel holds the rewrite back.
            return !OpenDocumentIsOneOf(paths) || (!m_busy && SavePrompt());
        };
        m_network->filesRewritten = [this](const std::vector<std::string>& paths) {
            if (OpenDocumentIsOneOf(paths)) LoadNamedFile(m_app.DocumentPath());
        };
        // A simulated session stays one: each node of a network is a simulated unit of its own.
        if (m_simulator)
            m_network->SimulateUnits(m_simulator, [this](int network, const std::vector<std::pair<int, unsigned>>& nodes) {
                m_simulator->HostUnits(static_cast<uint8_t>(network), nodes);
            });
    }
    return m_network;
}

void CLinkSmithDlg::OpenNetwork(const std::string& path) {
    CNetworkDlg* window = NetworkWindow();
    window->show();
    window->raise();
    window->activateWindow();
    // A given path is loaded. With no path, a chooser opens only while the window has nothing
    // loaded yet.
    if (!path.empty())
        window->Load(path);
    else if (!window->Loaded())
        window->OpenChosen();
}

bool CLinkSmithDlg::OpenDocumentIsOneOf(const std::vector<std::string>& paths) const {
    // An untitled document matches no path.
    if (m_documentState == kNewDocument) return false;
    const std::filesystem::path open = std::filesystem::u8path(m_app.DocumentPath());
    for (const auto& p : paths) {
        std::error_code ec;
        // equivalent compares the files on disk, so two spellings of one file match; a path that
        // fails, such as a missing file, sets ec and does not match.
        if (std::filesystem::equivalent(open, std::filesystem::u8path(p), ec)) return true;
    }
    return false;
}

bool CLinkSmithDlg::OpenSettingsFile(const std::string& path) {
    // Refuses while busy, on a cancelled prompt or on a failed load. The window is raised only
    // after a load succeeded.
    if (m_busy || !SavePrompt() || !LoadNamedFile(path)) return false;
    raise();
    activateWindow();
    return true;
}

void CLinkSmithDlg::OnCommSettings() {
    // The status text is refreshed only when the dialog reports a change.
    if (m_commSettingDlg->Run()) RefreshStatusText();
}

void CLinkSmithDlg::SetDisplayMode(int mode) {
    // The radix items are checkable but not in a group, so a click on the checked one unchecks it;
    // both marks are set before the early return to restore the pair.
    Action(kDecimal)->setChecked(mode == 0);
    Action(kHexadecimal)->setChecked(mode == 1);
    if (mode == m_viewState.displayMode) return;
    m_viewState.displayMode = mode;
    m_panel.ConvertRadix(mode);
    m_system.ConvertRadix(mode);
    m_local.ConvertRadix(mode);
    m_mapping.ConvertRadix(mode);
    m_extension.ConvertRadix(mode);
    RefreshStatusText();
    RefreshPages();
}

void CLinkSmithDlg::SetBusy(bool busy) {
    // Repeated calls with the same value do nothing, so the blocker and the override cursor are
    // each set once per busy span.
    if (busy == m_busy) return;
    if (busy) {
        m_inputBlocker = std::make_unique<CInputBlocker>(*this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        m_chunkBar->hide();
        // Input held back during the waits reaches the window while it is still blocked, so a
        // click made meanwhile does not start a command afterwards.
        QCoreApplication::processEvents();
        m_inputBlocker.reset();
        QApplication::restoreOverrideCursor();
    }
    m_busy = busy;
}

void CLinkSmithDlg::SetChunkProgress(int done, int total) {
    // A total of zero or less hides the bar; with 3 and 10 it shows "3/10".
    if (total <= 0) {
        m_chunkBar->hide();
        return;
    }
    // A progress bar repaints itself at once on every value; the next paint is soon enough.
    m_chunkBar->setUpdatesEnabled(false);
    m_chunkBar->setRange(0, total);
    m_chunkBar->show();
    m_chunkBar->setValue(done);
    m_chunkBar->setUpdatesEnabled(true);
}

std::string CLinkSmithDlg::ProgressText() const {
    // Reads the same pane as StatusText; a progress text stays there until RefreshStatusText runs
    // again.
    return m_statusPane->text().toStdString();
}

void CLinkSmithDlg::SetProgressText(const std::string& text) {
    // Painted at the next wait that lasts; a quick sequence is over before anyone could read it.
    m_statusPane->setText(QString::fromStdString(text));
}

void CLinkSmithDlg::PullControls() {
    // The edits write their page at every keystroke; only a table cell may still hold its text.
    m_mapping.TakeOverPendingEdits();
}

int CLinkSmithDlg::IpAddressMethodIndex() const {
    return m_system.ListSelection(CSystemSettingPage::kIpAddressMethod);
}

bool CLinkSmithDlg::AutomaticBaudRate() const {
    // Any non-zero baud rate value counts as automatic; 0 does not.
    return m_system.BaudRate() != 0;
}

void CLinkSmithDlg::CopyNodeCountToSystemSettings() {
    // The count is written in the current radix, from the mapping table's entry count.
    m_system.SetNodeCount(m_mapping.Values().entryCount, m_viewState.displayMode);
}

void CLinkSmithDlg::ShowVerifyResult() {
    // The dialog is modal and shows the communication object's verify results.
    CVerifyResultDlg dialog(m_commu.m_verifyResult, this);
    dialog.exec();
}

QMenu* CLinkSmithDlg::createPopupMenu() {
    // The right-click menu over the bars offers the View menu's own items, so the bars, their
    // check marks and the saved view state stay one state whoever hides a bar.
    auto* menu = new QMenu(this);
    menu->addAction(Action(kToolbar));
    menu->addAction(Action(kStatusBar));
    return menu;
}

void CLinkSmithDlg::ToggleToolbar() {
    // The bar's height is read before it is hidden. With a 26 pixel bar, a 620 pixel window
    // becomes 594 when the bar goes and 620 again when it comes back.
    m_viewState.toolbarVisible = m_viewState.toolbarVisible ? 0 : 1;
    // The window grows by the bar so the settings keep their size.
    const int delta = m_toolBar->sizeHint().height();
    m_toolBar->setVisible(m_viewState.toolbarVisible != 0);
    resize(width(), height() + (m_viewState.toolbarVisible ? delta : -delta));
    Action(kToolbar)->setChecked(m_viewState.toolbarVisible != 0);
}

void CLinkSmithDlg::ToggleStatusBar() {
    m_viewState.statusBarVisible = m_viewState.statusBarVisible ? 0 : 1;
    // Same rule as for the toolbar: the window's height changes by the status bar's size hint.
    const int delta = statusBar()->sizeHint().height();
    statusBar()->setVisible(m_viewState.statusBarVisible != 0);
    resize(width(), height() + (m_viewState.statusBarVisible ? delta : -delta));
    Action(kStatusBar)->setChecked(m_viewState.statusBarVisible != 0);
}

void CLinkSmithDlg::OnHelp() {
    // The manual in the language the window speaks, shown by the user's browser.
    const CHelpManual manual;
    const QString language = CHelpManual::Language();
    const QString page = manual.IndexPage(language);
    // When no page was found, the message names the expected path; when the browser could not open
    // it, the message names the page itself.
    if (page.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        m_prompter.Message(kHelpFileMissing, {ToLocalPath(page.isEmpty() ? manual.ExpectedIndexPage(language) : page)},
                           PromptIcon::Information);
}

void CLinkSmithDlg::RestorePlacement() {
    // The stored text is "x y width height maximised", as SavePlacement writes it. Fewer than four
    // parts, or any non-integer among the first five, keeps the default size.
    const QStringList parts = QString::fromStdString(m_store.WindowPlacement()).split(' ', Qt::SkipEmptyParts);
    if (parts.size() < 4) return;
    // A missing fifth part leaves v[4] at 0, so the window is not maximised.
    int v[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5 && i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok) return;
    }
    QRect placed(v[0], v[1], v[2], v[3]);
    if (placed.width() < 100 || placed.height() < 100) return;
    // A screen unplugged since, or one smaller now: the window comes back whole on a screen there is.
    QScreen* screen = QGuiApplication::screenAt(placed.center());
    const bool onScreen = screen != nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        placed.setSize(placed.size().boundedTo(area.size()));
        if (!onScreen) placed.moveCenter(area.center());
        // The size already fits, so moving right and bottom first and then left and top keeps the
        // whole window inside the area.
        if (placed.right() > area.right()) placed.moveRight(area.right());
        if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
        if (placed.left() < area.left()) placed.moveLeft(area.left());
        if (placed.top() < area.top()) placed.moveTop(area.top());
    }
    setGeometry(placed);
    if (v[4] == 1) setWindowState(windowState() | Qt::WindowMaximized);
}

void CLinkSmithDlg::SavePlacement() {
    // A maximised window keeps the place it goes back to.
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    m_store.SetWindowPlacement(QStringLiteral("%1 %2 %3 %4 %5")
                                   .arg(r.x())
                                   .arg(r.y())
                                   .arg(r.width())
                                   .arg(r.height())
                                   .arg(isMaximized() ? 1 : 0)
                                   .toStdString());
}

void CLinkSmithDlg::AcceptDroppedFiles() {
    setAcceptDrops(true);
    // Edits and tables would otherwise take or refuse a settings-file drop themselves; the filter
    // routes such drops to this window.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void CLinkSmithDlg::dragEnterEvent(QDragEnterEvent* event) {
    // While busy, even a valid settings file is refused.
    if (!m_busy && !DroppedSettingsFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CLinkSmithDlg::dropEvent(QDropEvent* event) {
    const QString path = DroppedSettingsFile(event->mimeData());
    // busy is checked again, since it may have been set after the drag entered.
    if (path.isEmpty() || m_busy) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // After the drop has finished: the save prompt and the messages are modal.
    const std::string local = ToLocalPath(path);
    // The load is posted to run after the drop: the save prompt and messages are modal.
    QTimer::singleShot(0, this, [this, local] { OpenSettingsFile(local); });
}

bool CLinkSmithDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags of anything else fall through to the base class, and the child widget handles them
        // as usual.
        if (DroppedSettingsFile(drag->mimeData()).isEmpty()) break;
        if (m_busy)
            drag->ignore();
        else
            drag->acceptProposedAction();
        // A settings-file drag is consumed even while busy, so the child cannot accept it either.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (DroppedSettingsFile(drop->mimeData()).isEmpty()) break;
        dropEvent(drop);
        return true;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CLinkSmithDlg::OnAbout() {
    // The labels and buttons belong to the dialog on the stack and go with it when this returns.
    QDialog about(this);
    about.setObjectName("aboutDialog");
    about.setWindowTitle(tr("LinkSmithのﾊﾞｰｼﾞｮﾝ情報"));
    auto* layout = new QVBoxLayout(&about);
    auto* icon = new QLabel(&about);
    icon->setObjectName("aboutIcon");
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    layout->addWidget(icon);
    layout->addWidget(new QLabel("LinkSmith Version 1.0", &about));
    layout->addWidget(new QLabel(tr("Copyright (C) 2026 LinkSmith 開発者一同"), &about));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

void CLinkSmithDlg::closeEvent(QCloseEvent* event) {
    // The title bar's close and the Exit command both arrive here; Cancel keeps the window open.
    if (SavePrompt())
        event->accept();
    else
        event->ignore();
}

void CLinkSmithDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the focused control; they never close the window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Only Escape, Return and Enter are swallowed; other keys go to QMainWindow.
    QMainWindow::keyPressEvent(event);
}
