/*
 * Non-modal window for one network file. It loads the plan (after completing or rolling back an
 * interrupted sync), runs the network check, and shows the nodes in a table, their common memory
 * in a map, and the file's problems and check findings in a list. Sync rewrites mapping tables
 * through CNetworkSync after a reload and a yes/no question. Read, write and verify run
 * CNetworkOperations on one worker thread. Per-node reports and the final result come back to the
 * GUI thread as queued calls, and the worker's questions come back as blocking queued calls.
 * m_running, m_closing and m_workerDone tie each run to closing and destruction, and hooks such as
 * chooseNetworkFile, chooseReadFolder and openInEditor replace the file dialogs and editor when
 * set.
 */
#include "network/qt/NetworkDlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "platform/FileSystemOps.h"
#include "model/Prompter.h"
#include "model/qt/QtText.h"
#include "model/UnitSettings.h"
#include "monitor/MonitorTargets.h"
#include "monitor/qt/MonitorDlg.h"
#include "network/NetworkPlan.h"
#include "network/NetworkSync.h"
#include "network/qt/CommonMemoryMapWidget.h"

namespace {

// Our own messages of the network window (model/Messages.cpp).
constexpr int kNetworkFileUnusable = 40160;
constexpr int kSyncQuestion = 40161;
constexpr int kSyncRefused = 40162;
constexpr int kSyncFailed = 40163;
constexpr int kSyncNothing = 40164;
constexpr int kWriteRefused = 40165;
constexpr int kSyncCompleted = 40168;
constexpr int kSyncRolledBack = 40169;
constexpr int kSyncUnfinished = 40182;
constexpr int kReadFolderHoldsPlan = 40181;

const QColor kErrorColour(255, 200, 200);
const QColor kWarningColour(255, 240, 170);
const QColor kCleanColour(210, 240, 210);

// Text of a send column: empty for a node that was not read, a dash when the area sends nothing,
// else first～last and the size; start 10 with size 5 gives 10～14 (5).
QString SendText(const NetworkNode& n, int area) {
    if (!n.Readable()) return QString();
    const SendArea s = n.Sending(area);
    if (!s.Sends()) return QStringLiteral("-");
    return QCoreApplication::translate("CNetworkDlg", "%1～%2 (%3)").arg(s.start).arg(s.Last()).arg(s.size);
}

// Running shows chunks done of the total only when a total is known; Done reads differently for
// each operation and names the output file for a read; Differences counts the differing rows.
QString ResultText(const NetworkNodeResult& r, NetworkOperation operation) {
    switch (r.outcome) {
    case NodeOutcome::Pending: return QCoreApplication::translate("CNetworkDlg", "待機中");
    case NodeOutcome::Running:
        return r.chunksTotal > 0
                   ? QCoreApplication::translate("CNetworkDlg", "実行中 %1/%2").arg(r.chunksDone).arg(r.chunksTotal)
                   : QCoreApplication::translate("CNetworkDlg", "実行中");
    case NodeOutcome::Done:
        if (operation == NetworkOperation::Verify) return QCoreApplication::translate("CNetworkDlg", "照合一致");
        if (operation == NetworkOperation::Read)
            return QCoreApplication::translate("CNetworkDlg", "完了: ") + Utf8(r.outFile);
        return QCoreApplication::translate("CNetworkDlg", "完了");
    case NodeOutcome::Differences:
        return QCoreApplication::translate("CNetworkDlg", "照合不一致 (%1項目)").arg(static_cast<qulonglong>(r.rows.size()));
    case NodeOutcome::Failed: {
        QString text = QCoreApplication::translate("CNetworkDlg", "失敗: ") + Utf8(r.text);
        if (!r.code.empty()) text += QStringLiteral(" (") + Utf8(r.code) + QStringLiteral(")");
        return text;
    }
    case NodeOutcome::Cancelled: return QCoreApplication::translate("CNetworkDlg", "中止");
    }
    return QString();
}

// Pending, Running and Cancelled stay white.
QColor ResultColour(NodeOutcome outcome) {
    switch (outcome) {
    case NodeOutcome::Done: return kCleanColour;
    case NodeOutcome::Differences: return kWarningColour;
    case NodeOutcome::Failed: return kErrorColour;
    default: return QColor(Qt::white);
    }
}

// autoDefault is off so that Enter does not press whichever button has focus as the dialog's
// default.
QPushButton* Button(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QCoreApplication::translate("CNetworkDlg", text), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Lines joined by newlines, for use as one message insert.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += (all.empty() ? "" : "\n") + l;
    return all;
}

}  // namespace

// Builds the widgets and wires the buttons. Nothing is loaded until Load or OpenChosen runs, so
// the UpdateButtons call at the end leaves only Open enabled.
CNetworkDlg::CNetworkDlg(IPrompter& prompter, QWidget* parent) : QDialog(parent), m_prompter(prompter) {
    setObjectName("networkWindow");
    setWindowTitle(tr("ﾈｯﾄﾜｰｸ"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName("networkName");
    m_title->setTextFormat(Qt::PlainText);
    m_open = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "開く(&O)..."), "openNetworkButton", this);
    top->addWidget(m_title, 1);
    top->addWidget(m_open);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    m_check = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "ﾁｪｯｸ(&C)"), "checkButton", this);
    m_sync = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "同期(&S)"), "syncButton", this);
    m_readAll = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "全ﾉｰﾄﾞ読出し(&R)"), "readAllButton", this);
    m_writeAll = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "全ﾉｰﾄﾞ書込み(&W)"), "writeAllButton", this);
    m_verifyAll = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "全ﾉｰﾄﾞ照合(&V)"), "verifyAllButton", this);
    m_cancel = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "中止"), "cancelButton", this);
    m_monitorButton = Button(QT_TRANSLATE_NOOP("CNetworkDlg", "ﾓﾆﾀ"), "monitorButton", this);
    for (QPushButton* b : {m_check, m_sync, m_readAll, m_writeAll, m_verifyAll, m_monitorButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // The seven columns are number, name, file, the two send areas, check and result; FillNodeRow
    // fills them in that order, and ShowResult replaces only the result column.
    m_nodes = new QTableWidget(0, 7, this);
    m_nodes->setObjectName("nodeList");
    m_nodes->setHorizontalHeaderLabels({tr("ﾉｰﾄﾞ番号"), tr("ﾉｰﾄﾞ名"),
                                        tr("ﾌｧｲﾙ"), tr("送信 領域1"),
                                        tr("送信 領域2"), tr("ﾁｪｯｸ"),
                                        tr("結果")});
    m_nodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_nodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The runs work on the selected rows when some are selected.
    m_nodes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_nodes->verticalHeader()->hide();
    m_nodes->horizontalHeader()->setStretchLastSection(true);
    m_nodes->setToolTip(tr("ﾀﾞﾌﾞﾙｸﾘｯｸでﾉｰﾄﾞの設定ﾌｧｲﾙを開きます"));
    // The picture takes the height its lanes need; the node list takes the rest.
    m_map = new CCommonMemoryMapWidget(this);
    m_findingList = new QListWidget(this);
    m_findingList->setObjectName("findingList");
    m_findingList->setMaximumHeight(110);
    layout->addWidget(m_nodes, 1);
    layout->addWidget(m_map);
    layout->addWidget(m_findingList);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName("networkStatus");
    m_status->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("networkProgress");
    m_progress->setFormat("%v/%m");
    m_progress->setMaximumWidth(200);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    // As the main window's status bar says it, in the simulated session of linksmith --simulate.
    m_simulated = new QLabel(tr("模擬ユニット接続中 (simulated unit)"), this);
    m_simulated->setObjectName("simulatedPane");
    m_simulated->hide();
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_simulated);
    bottom->addWidget(m_progress);
    layout->addLayout(bottom);

    connect(m_open, &QPushButton::clicked, this, [this] { OpenChosen(); });
    connect(m_check, &QPushButton::clicked, this, [this] { Check(); });
    connect(m_sync, &QPushButton::clicked, this, [this] { Sync(); });
    connect(m_readAll, &QPushButton::clicked, this, [this] { Start(NetworkOperation::Read); });
    connect(m_writeAll, &QPushButton::clicked, this, [this] { Start(NetworkOperation::Write); });
    connect(m_verifyAll, &QPushButton::clicked, this, [this] { Start(NetworkOperation::Verify); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(m_monitorButton, &QPushButton::clicked, this, [this] { OpenMonitor(); });
    connect(m_nodes, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_nodes, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnNodeActivated(row); });
    // A click on a node in the map selects its row in the table.
    m_map->onNodeClicked = [this](int node) { SelectNode(node); };

    resize(900, 700);
    UpdateButtons();
}

// The worker posts calls to this object, so destruction waits for it to end.
CNetworkDlg::~CNetworkDlg() {
    if (!m_worker.joinable()) return;
    // The worker's reports and questions come through the event queue: keep it moving (they are
    // answered Cancel now) until the worker has ended.
    m_closing = true;
    if (m_operations) m_operations->Cancel();
    // Pumping posted events lets a worker blocked on a question get its Cancel answer; without
    // this, the worker and this loop would wait on each other.
    while (!m_workerDone) {
        QCoreApplication::sendPostedEvents(this);
        QThread::msleep(5);
    }
    // One more pass delivers the run's last queued call, which is posted just before m_workerDone
    // is set, while the object still exists.
    QCoreApplication::sendPostedEvents(this);
    if (m_worker.joinable()) m_worker.join();
}

void CNetworkDlg::closeEvent(QCloseEvent* event) {
    // The units are still being worked on; stop them first.
    if (m_running) {
        Cancel();
        // The close is ignored; the window can be closed once the run has ended.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Uses the chooseNetworkFile hook when it is set, else a file dialog that opens in the current
// network file's folder; a cancelled choice returns false and leaves the window as it was.
bool CNetworkDlg::OpenChosen() {
    if (m_running) return false;
    std::string path;
    if (chooseNetworkFile) {
        path = chooseNetworkFile();
    } else {
        const QString folder = m_path.empty() ? QString() : QFileInfo(Utf8(m_path)).absolutePath();
        path = QFileDialog::getOpenFileName(this, tr("ﾈｯﾄﾜｰｸﾌｧｲﾙを開く"), folder,
                                            tr("ﾈｯﾄﾜｰｸﾌｧｲﾙ (*.toml);;すべてのﾌｧｲﾙ (*)"))
                   .toStdString();
    }
    if (path.empty()) return false;
    return Load(path);
}

void CNetworkDlg::SimulateUnits(
    IDatagramPeer* peer,
    std::function<void(int networkAddress, const std::vector<std::pair<int, unsigned>>& nodes)> hostUnits) {
    // The peer goes into operationOptions, so later runs and the monitor use it; hostUnits is
    // called on each successful Reload with every node's number and unit.
    operationOptions.simulatedPeer = peer;
    m_hostUnits = std::move(hostUnits);
    m_simulated->setVisible(peer != nullptr);
}

// Refused during a run. The path is kept even if it fails to load, so Check can try it again.
bool CNetworkDlg::Load(const std::string& path) {
    if (m_running) return false;
    m_path = path;
    return Reload();
}

bool CNetworkDlg::Reload() {
    // Each reload starts from a new plan and clears the findings and the last run result, so
    // nothing shown comes from an earlier read.
    m_plan = std::make_unique<CNetworkPlan>();
    m_findings.clear();
    m_lastRun = NetworkRunResult();
    // A sync stopped part-way is completed or rolled back before the files are read.
    const FileSetRecovery recovery = CNetworkSync::Recover(m_path);
    // When recovery fails, the plan is not read at all and m_loaded stays false.
    const bool ok = recovery.outcome != FileSetRecovery::kFailed && m_plan->Load(m_path);
    // A repeated node number is itself a finding; the nodes can still be shown.
    m_loaded = ok || (recovery.outcome != FileSetRecovery::kFailed && m_plan->file.OnlyDuplicateErrors());
    // Findings are worked out only for a plan whose nodes were read.
    if (m_loaded) m_findings = CNetworkCheck().Run(*m_plan);
    if (m_loaded && m_hostUnits) {
        std::vector<std::pair<int, unsigned>> nodes;
        for (const auto& n : m_plan->nodes) nodes.emplace_back(n.Number(), n.unit);
        m_hostUnits(operationOptions.networkAddress, nodes);
    }
    // The monitor watches the network as it is now (nodes added, moved or taken away).
    if (m_monitor && m_loaded) m_monitor->Watch(Units());
    // The table is redrawn before any message, so the window already shows the state the message
    // is about.
    ShowNetwork();
    if (recovery.outcome == FileSetRecovery::kCompleted) m_prompter.Message(kSyncCompleted, {recovery.text});
    if (recovery.outcome == FileSetRecovery::kRolledBack) m_prompter.Message(kSyncRolledBack, {recovery.text});
    if (recovery.outcome == FileSetRecovery::kFailed) {
        // The network file may be fine: it is the unfinished sync that stops it being read.
        m_prompter.Message(kSyncUnfinished, {recovery.text});
    } else if (!m_loaded) {
        // Only the file's error problems go into the message; warnings stay in the findings list.
        std::vector<std::string> lines;
        for (const auto& p : m_plan->file.Problems())
            if (p.error) lines.push_back(m_plan->file.ProblemLine(p));
        m_prompter.Message(kNetworkFileUnusable, {Joined(lines)});
    }
    return m_loaded;
}

// Check is a reload: reading the files again reruns the check.
void CNetworkDlg::Check() {
    if (m_running || m_path.empty()) return;
    Reload();
}

// Redraws everything from m_plan, m_loaded and m_findings; it is called after each reload.
void CNetworkDlg::ShowNetwork() {
    const QString name = m_loaded ? Utf8(m_plan->file.name) : QString();
    setWindowTitle(name.isEmpty() ? tr("ﾈｯﾄﾜｰｸ") : tr("ﾈｯﾄﾜｰｸ - ") + name);
    m_title->setText(m_path.empty() ? QString() : (name.isEmpty() ? QString() : name + QStringLiteral("  ")) + Utf8(m_path));

    // A plan that did not load shows no rows, though its file problems are still listed below.
    m_nodes->setRowCount(m_loaded ? static_cast<int>(m_plan->nodes.size()) : 0);
    for (int row = 0; row < m_nodes->rowCount(); ++row) FillNodeRow(row);
    // The result column is left to stretch with the window instead of being sized to its contents.
    for (int column = 0; column < kResultColumn; ++column) m_nodes->resizeColumnToContents(column);
    m_nodes->resizeRowsToContents();

    m_findingList->clear();
    if (m_plan) {
        for (const auto& p : m_plan->file.Problems()) {
            auto* item = new QListWidgetItem((p.error ? QStringLiteral("error file: ") : QStringLiteral("warning file: ")) +
                                             Utf8(m_plan->file.ProblemLine(p)));
            item->setBackground(p.error ? kErrorColour : kWarningColour);
            m_findingList->addItem(item);
        }
    }
    size_t errors = 0;
    for (const auto& f : m_findings) {
        errors += f.error ? 1 : 0;
        auto* item = new QListWidgetItem(Utf8((f.error ? "error " : "warning ") + f.kind + ": " + f.text));
        item->setBackground(f.error ? kErrorColour : kWarningColour);
        // The item keeps the first at-fault node number, or 0 when the finding names no node.
        item->setData(Qt::UserRole, f.nodes.empty() ? 0 : f.AtFault().front());
        m_findingList->addItem(item);
    }
    m_map->SetNetwork(m_loaded ? m_plan.get() : nullptr, &m_findings);
    if (m_loaded)
        m_status->setText(tr("%1ﾉｰﾄﾞ  ｴﾗｰ %2  警告 %3")
                              .arg(static_cast<qulonglong>(m_plan->nodes.size()))
                              .arg(static_cast<qulonglong>(errors))
                              .arg(static_cast<qulonglong>(m_findings.size() - errors)));
    else
        m_status->setText(m_path.empty() ? QString() : tr("ﾈｯﾄﾜｰｸﾌｧｲﾙを読み込めません"));
    // The range is at least 1, because a QProgressBar with a 0 to 0 range shows as busy.
    m_progress->setRange(0, std::max(1, m_nodes->rowCount()));
    m_progress->setValue(0);
    UpdateButtons();
}

// A node's check column counts the findings that put its number at fault. Errors win over warnings
// for the colour, the tooltip lists every such finding's text, and rows that share a number share
// their findings.
void CNetworkDlg::FillNodeRow(int row) {
    const NetworkNode& n = m_plan->nodes[static_cast<size_t>(row)];
    int errors = 0, warnings = 0;
    QStringList why;
    for (const auto& f : m_findings) {
        const std::vector<int> at = f.AtFault();
        if (std::find(at.begin(), at.end(), n.Number()) == at.end()) continue;
        (f.error ? errors : warnings) += 1;
        why << Utf8(f.text);
    }
    const std::string name = n.NodeName();
    QString check;
    QColor colour = kCleanColour;
    if (errors) {
        check = tr("ｴﾗｰ %1").arg(errors);
        colour = kErrorColour;
    } else if (warnings) {
        check = tr("警告 %1").arg(warnings);
        colour = kWarningColour;
    } else {
        check = QStringLiteral("OK");
    }
    // The result column starts empty; ShowResult fills it during a run.
    const QString texts[] = {QString::number(n.Number()), Utf8(name), Utf8(n.entry.file), SendText(n, 1), SendText(n, 2),
                             check, QString()};
    for (int column = 0; column < 7; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        if (column == kCheckColumn) {
            item->setBackground(colour);
            item->setToolTip(why.join('\n'));
        }
        if (column == kFileColumn) item->setToolTip(Utf8(n.entry.path));
        m_nodes->setItem(row, column, item);
    }
}

void CNetworkDlg::UpdateButtons() {
    // Everything but Cancel is disabled while a run is going; the run buttons also need a loaded
    // plan.
    const bool idle = !m_running;
    m_open->setEnabled(idle);
    m_check->setEnabled(idle && !m_path.empty());
    for (QPushButton* b : {m_sync, m_readAll, m_writeAll, m_verifyAll}) b->setEnabled(idle && m_loaded);
    // What the run buttons work on: the selected nodes, else every node.
    const bool some = !SelectedNodes().empty();
    auto label = [](const char* all, const char* selected, bool some) {
        return QCoreApplication::translate("CNetworkDlg", some ? selected : all);
    };
    m_readAll->setText(label(QT_TRANSLATE_NOOP("CNetworkDlg", "全ﾉｰﾄﾞ読出し(&R)"),
                             QT_TRANSLATE_NOOP("CNetworkDlg", "選択ﾉｰﾄﾞ読出し(&R)"), some));
    m_writeAll->setText(label(QT_TRANSLATE_NOOP("CNetworkDlg", "全ﾉｰﾄﾞ書込み(&W)"),
                              QT_TRANSLATE_NOOP("CNetworkDlg", "選択ﾉｰﾄﾞ書込み(&W)"), some));
    m_verifyAll->setText(label(QT_TRANSLATE_NOOP("CNetworkDlg", "全ﾉｰﾄﾞ照合(&V)"),
                               QT_TRANSLATE_NOOP("CNetworkDlg", "選択ﾉｰﾄﾞ照合(&V)"), some));
    m_cancel->setEnabled(m_running);
    m_monitorButton->setEnabled(m_loaded);
}

// Node numbers of the selected rows, sorted for Start's binary_search; empty when nothing is
// selected or nothing is loaded.
std::vector<int> CNetworkDlg::SelectedNodes() const {
    std::vector<int> numbers;
    if (!m_loaded) return numbers;
    for (const QModelIndex& index : m_nodes->selectionModel()->selectedRows()) {
        const size_t row = static_cast<size_t>(index.row());
        if (row < m_plan->nodes.size()) numbers.push_back(m_plan->nodes[row].Number());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string CNetworkDlg::ProposedReadFolder() const {
    // A new folder beside the network file, named after the network and the time: a read never
    // lands on the plan's files or on an earlier read.
    const QFileInfo net(Utf8(m_path));
    // The network's name, else the file name without its last extension. Every character other
    // than letters, digits, - and _ becomes _, so Line A/2 becomes Line_A_2.
    QString name = m_plan && !m_plan->file.name.empty() ? Utf8(m_plan->file.name) : net.completeBaseName();
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != '-' && c != '_') c = '_';
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    // The folder is only named here, not made; Start creates it for the folder dialog.
    return QDir(net.absolutePath()).filePath(name + "-read-" + stamp).toStdString();
}

// Monitor targets with each unit's route worked out from the run options; units[i] is taken to
// belong to nodes[i], so FromPlan's list must follow the plan's node order.
std::vector<MonitorTarget> CNetworkDlg::Units() const {
    std::vector<MonitorTarget> units = CMonitorTargets::FromPlan(*m_plan, operationOptions.timeoutMs);
    for (size_t i = 0; i < units.size(); ++i)
        CNetworkOperations::Route(m_plan->nodes[i], operationOptions, &units[i].device, &units[i].gateway);
    return units;
}

void CNetworkDlg::OpenMonitor() {
    if (!m_loaded) return;
    // The monitor is made once and kept as a child of this window; later reloads point it at the
    // new units instead of making a new one.
    if (!m_monitor) {
        m_monitor = new CMonitorDlg(Units(), operationOptions.simulatedPeer, this);
    }
    m_monitor->show();
    m_monitor->raise();
    m_monitor->activateWindow();
}

// Selects and scrolls to the first row with that number; a number not in the plan changes nothing.
void CNetworkDlg::SelectNode(int node) {
    if (!m_loaded) return;
    for (size_t i = 0; i < m_plan->nodes.size(); ++i) {
        if (m_plan->nodes[i].Number() != node) continue;
        m_nodes->selectRow(static_cast<int>(i));
        m_nodes->scrollToItem(m_nodes->item(static_cast<int>(i), 0));
        return;
    }
}

// A double-click opens the node's settings file through openInEditor when that hook is set;
// otherwise nothing happens.
void CNetworkDlg::OnNodeActivated(int row) {
    if (!m_loaded || row < 0 || row >= static_cast<int>(m_plan->nodes.size()) || !openInEditor) return;
    openInEditor(m_plan->nodes[static_cast<size_t>(row)].entry.path);
}

// Rebuilds every table in full (Prepare(false)). Each stage that can refuse stops before any file
// is touched, and the user is asked only once nothing stands in the way.
void CNetworkDlg::Sync() {
    if (m_running || m_path.empty()) return;
    // The hook gets every node's path, not only the ones that will change, because which files
    // change is not known until after the reload; a false answer stops the sync.
    if (beforeFilesRewritten && m_plan) {
        std::vector<std::string> paths;
        for (const auto& n : m_plan->nodes) paths.push_back(n.entry.path);
        if (!beforeFilesRewritten(paths)) return;
    }
    // What the files hold now: a node may have been saved from the editor since.
    if (!Reload()) return;
    CNetworkSync sync(*m_plan);
    if (!sync.Prepare(false)) {
        m_prompter.Message(kSyncRefused, {Joined(sync.Refusals())});
        return;
    }
    if (sync.Changes().empty()) {
        m_prompter.Message(kSyncNothing);
        return;
    }
    // Files that cannot be written are found before the question, so a yes is never followed by
    // this refusal.
    const std::vector<std::string> refusals = sync.WriteRefusals();
    if (!refusals.empty()) {
        m_prompter.Message(kSyncRefused, {Joined(refusals)});
        return;
    }
    if (m_prompter.Show(kSyncQuestion, {std::to_string(sync.Changes().size())}, PromptButtons::YesNo,
                        PromptIcon::Exclamation) != PromptAnswer::Yes)
        return;
    const bool written = sync.Write(CFileSystemOps::System());
    // filesRewritten hears about the changed files even when the write failed, since those files
    // hold new bytes all the same.
    if (filesRewritten && !sync.Changed().empty()) filesRewritten(sync.Changed());
    std::string error;
    if (!written) {
        error = sync.Error();
        if (!sync.Changed().empty()) {
            error += "\n";
            for (const auto& f : sync.Changed()) error += "\n" + f;
        }
    }
    // The window is reloaded after success or failure, so it shows the files as they now are.
    Reload();
    if (!written) m_prompter.Message(kSyncFailed, {error});
}

// Starts a read, write or verify of the selected nodes (or of every node, when none is selected)
// on a worker thread; returns false when the run does not start.
bool CNetworkDlg::Start(NetworkOperation operation) {
    if (m_running || m_path.empty()) return false;
    // The units get what the files hold now.
    if (!Reload()) return false;
    NetworkOperationOptions options = operationOptions;
    options.only = SelectedNodes();
    if (operation == NetworkOperation::Write) {
        // A write is refused outright while CNetworkOperations reports any write refusal for the
        // plan.
        if (!CNetworkOperations::WriteRefusals(*m_plan).empty()) {
            m_prompter.Message(kWriteRefused);
            return false;
        }
        // Asked once for every unit of the run, naming them.
        if (!CNetworkOperations::AskToWrite(*m_plan, options.only, m_prompter)) return false;
    }
    if (operation == NetworkOperation::Read) {
        const std::string proposed = ProposedReadFolder();
        std::string folder;
        if (chooseReadFolder) {
            folder = chooseReadFolder(proposed);
        } else {
            // The dialog opens on the proposed folder, made for it; left empty, it goes again.
            QDir().mkpath(Utf8(proposed));
            folder = QFileDialog::getExistingDirectory(this, tr("読出し先のﾌｫﾙﾀﾞ"), Utf8(proposed)).toStdString();
            // If another folder was chosen, the proposed one is removed again; QDir::rmdir removes
            // only an empty folder.
            if (folder != proposed) QDir().rmdir(Utf8(proposed));
        }
        if (folder.empty()) return false;
        // A read folder that already holds files of the plan is refused, so a read cannot land on
        // them.
        const std::vector<std::string> held = CNetworkOperations::PlanFilesIn(*m_plan, folder);
        if (!held.empty()) {
            m_prompter.Message(kReadFolderHoldsPlan, {Joined(held)});
            return false;
        }
        options.outDir = folder;
    }
    // The worker's questions (the model-specific ones of a write) are asked here, one at a time.
    options.ask = [this](const NetworkNodeResult&, int id, const std::vector<std::string>& inserts,
                         PromptButtons buttons) {
        // Runs on the worker thread. The blocking queued call makes the worker wait until the GUI
        // thread has answered, which is why answer can be captured by reference; while the window
        // is closing, the answer is Cancel without asking.
        PromptAnswer answer = PromptAnswer::Cancel;
        if (m_closing) return answer;
        QMetaObject::invokeMethod(
            this,
            [&] {
                if (!m_closing) answer = m_prompter.Show(id, inserts, buttons, PromptIcon::Exclamation);
            },
            Qt::BlockingQueuedConnection);
        return answer;
    };

    m_operation = operation;
    m_lastRun = NetworkRunResult();
    // Rows outside the run keep no result of an earlier one, and count for no progress.
    m_outcomes.assign(static_cast<size_t>(m_nodes->rowCount()), NodeOutcome::Pending);
    int worked = 0;
    // m_outside counts the rows outside the run. Those rows are marked Cancelled, so ShowResult
    // counts them as ended and then subtracts them: with 10 rows and 3 selected, the bar runs from
    // 0 to 3.
    m_outside = 0;
    for (int row = 0; row < m_nodes->rowCount(); ++row) {
        const int number = m_plan->nodes[static_cast<size_t>(row)].Number();
        if (!options.only.empty() && !std::binary_search(options.only.begin(), options.only.end(), number)) {
            m_nodes->setItem(row, kResultColumn, new QTableWidgetItem());
            m_outcomes[static_cast<size_t>(row)] = NodeOutcome::Cancelled;
            ++m_outside;
            continue;
        }
        ++worked;
        NetworkNodeResult pending;
        pending.index = static_cast<size_t>(row);
        ShowResult(pending);
    }
    m_progress->setRange(0, std::max(1, worked));
    m_progress->setValue(0);
    m_status->setText(tr("実行中..."));
    // The operations object is made before the thread starts, so the worker can use it at once; it
    // lives until Finished.
    m_operations = std::make_unique<CNetworkOperations>(*m_plan, options);
    m_running = true;
    m_workerDone = false;
    UpdateButtons();
    // The worker never touches widgets. Each report is copied into a queued call and shown on the
    // GUI thread, and reports are dropped once the window is closing.
    m_worker = std::thread([this, operation] {
        NetworkRunResult result = m_operations->Run(operation, [this](const NetworkNodeResult& r) {
            if (m_closing) return;
            QMetaObject::invokeMethod(this, [this, r] { ShowResult(r); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                m_lastRun = result;
                Finished();
            },
            Qt::QueuedConnection);
        // Set after the last call is posted, so the destructor's wait ends only when nothing more
        // will be posted.
        m_workerDone = true;
    });
    return true;
}

// Only asks the operations to stop; the run then ends through Finished like any other.
void CNetworkDlg::Cancel() {
    if (m_running && m_operations) m_operations->Cancel();
}

// Shows one node's report in its result column; a report for a row no longer in the table is
// dropped.
void CNetworkDlg::ShowResult(const NetworkNodeResult& r) {
    const int row = static_cast<int>(r.index);
    if (row < 0 || row >= m_nodes->rowCount()) return;
    auto* item = new QTableWidgetItem(ResultText(r, m_operation));
    item->setBackground(ResultColour(r.outcome));
    QStringList rows;
    for (const auto& d : r.rows)
        rows << Utf8(d.item) + QString::fromUtf8(": PLC ") + Utf8(d.plcText) + tr(" / ﾌｧｲﾙ ") + Utf8(d.pcText);
    item->setToolTip(rows.join('\n'));
    m_nodes->setItem(row, kResultColumn, item);
    if (static_cast<size_t>(row) < m_outcomes.size()) m_outcomes[static_cast<size_t>(row)] = r.outcome;
    int ended = 0;
    // Progress counts the rows past Pending and Running, minus the rows outside the run.
    for (NodeOutcome o : m_outcomes) ended += o != NodeOutcome::Pending && o != NodeOutcome::Running ? 1 : 0;
    m_progress->setValue(ended - m_outside);
}

void CNetworkDlg::Finished() {
    // Runs on the GUI thread from the worker's last posted call; the worker has nothing left to do
    // but set m_workerDone, so the join does not wait long.
    if (m_worker.joinable()) m_worker.join();
    m_running = false;
    // While closing, only the thread is joined and m_running cleared; the widgets are not touched.
    if (m_closing) return;
    // The final result's reports are shown over the queued ones, so the table ends with the run's
    // own outcome for each node.
    for (const auto& r : m_lastRun.nodes) ShowResult(r);
    QString summary = tr("完了 %1  不一致 %2  失敗 %3")
                          .arg(static_cast<qulonglong>(m_lastRun.Count(NodeOutcome::Done)))
                          .arg(static_cast<qulonglong>(m_lastRun.Count(NodeOutcome::Differences)))
                          .arg(static_cast<qulonglong>(m_lastRun.Count(NodeOutcome::Failed)));
    // Cancelled nodes are counted only when the run was cancelled.
    if (m_lastRun.cancelled)
        summary += tr("  中止 %1").arg(static_cast<qulonglong>(m_lastRun.Count(NodeOutcome::Cancelled)));
    m_status->setText(summary);
    // The operations object is released only after the thread has been joined.
    m_operations.reset();
    UpdateButtons();
}
