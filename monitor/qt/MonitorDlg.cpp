/*
 * A non-modal live monitor. A pool and a scheduler read every target on their own threads, and
 * each reading is posted to the GUI thread, logged in m_log, appended to the event table when the
 * filter passes it, and drawn when it belongs to the unit chosen in the combo. The data link grid
 * is drawn by a data link status view over m_shown, whose status the dialog fills from the
 * reading. m_generation tags each start of reading so that readings from a replaced pool are
 * dropped. Showing the window starts reading, closing stops it, and Watch swaps the targets.
 */
#include "monitor/qt/MonitorDlg.h"

#include <algorithm>
#include <chrono>

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGraphicsColorizeEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/Prompter.h"
#include "model/qt/QtText.h"
#include "monitor/MonitorEvents.h"
#include "monitor/MonitorScheduler.h"
#include "monitor/UnitPool.h"
#include "status/DataLinkStatusView.h"
#include "status/qt/ColorListCtrl.h"
#include "status/qt/LampEdit.h"

namespace {

// The kinds the filter offers, with the token an event carries.
const char* const kKindTokens[] = {"datalink", "upper-layer", "area-allocation", "error-bit", "history", "read"};

// Selectable but not editable, since ItemIsEditable is left out.
QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Compares only how a target is reached; Watch also compares the label and the listed nodes.
bool SameTarget(const MonitorTarget& a, const MonitorTarget& b) {
    return a.device == b.device && a.gateway == b.gateway && a.unit == b.unit;
}

// How many rows the event table keeps; the log itself keeps more for the CSV.
constexpr int kMaxShownEvents = 5000;

// Room a table cell or header section leaves beside its text.
constexpr int kCellMargin = 12;

// Widens column c of table so that text fits in it; columns never narrow, so rows keep their
// places as events come.
void FitColumn(QTableWidget* table, int c, const QString& text) {
    const int need = table->fontMetrics().horizontalAdvance(text) + kCellMargin;
    if (table->columnWidth(c) < need) table->setColumnWidth(c, need);
}
}  // namespace

// targets is copied into m_log and sizes m_pausedUnits in the initializer list, and is moved into
// the pool only in the body, so all three see the full list.
CMonitorDlg::CMonitorDlg(std::vector<MonitorTarget> targets, IDatagramPeer* simulated, QWidget* parent)
    : QDialog(parent),
      m_simulated(simulated),
      m_log(targets),
      m_pausedUnits(targets.size(), false),
      m_shown(std::make_unique<CUnitSettings>()),
      m_viewPrompter(std::make_unique<RecordingPrompter>()) {
    setObjectName("monitorWindow");
    setWindowTitle(tr("ﾗｲﾌﾞﾓﾆﾀ"));
    setModal(false);
    // Closing therefore only hides the dialog, so it can be shown again with its log kept.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_pool = std::make_unique<CUnitPool>(std::move(targets), simulated, true);
    m_scheduler = std::make_unique<CMonitorScheduler>(*m_pool);
    // Opened once here; ClearUnit and ShowUnit afterwards only call Update and take its Grid.
    m_dataLinkView = std::make_unique<CDataLinkStatusView>(*m_shown, *m_viewPrompter, [] { return true; });
    m_dataLinkView->Open();

    // Top row: which unit, how often, when last read, stale and paused marks.
    auto* top = new QHBoxLayout;
    m_target = new QComboBox(this);
    m_target->setObjectName("monitorTarget");
    // Filled under a signal blocker, so refilling it never triggers ShowUnit.
    FillTargetChoice();
    top->addWidget(m_target);
    top->addWidget(new QLabel(tr("更新間隔(秒)"), this));
    m_interval = new QDoubleSpinBox(this);
    m_interval->setObjectName("monitorInterval");
    // Range in seconds from the scheduler's limits: 500 and 60000 ms give 0.5 to 60.
    m_interval->setRange(CMonitorScheduler::kMinIntervalMs / 1000.0, CMonitorScheduler::kMaxIntervalMs / 1000.0);
    m_interval->setSingleStep(0.5);
    m_interval->setDecimals(1);
    // Matches the scheduler's default of 1000 ms; StartReading takes this value when the window is
    // shown.
    m_interval->setValue(1.0);
    top->addWidget(m_interval);
    top->addWidget(new QLabel(tr("最終読出し:"), this));
    m_lastRead = new QLabel(Utf8("-"), this);
    m_lastRead->setObjectName("monitorLastRead");
    top->addWidget(m_lastRead);
    m_stale = new QLabel(this);
    m_stale->setObjectName("monitorStale");
    m_stale->setStyleSheet("QLabel { color: white; background: rgb(255,0,0); padding: 1px 4px; }");
    // Hidden until ShowUnit finds the chosen unit stale.
    m_stale->hide();
    top->addWidget(m_stale, 1);
    m_paused = new QLabel(tr("一時停止中(PLC使用中)"), this);
    m_paused->setObjectName("monitorPaused");
    m_paused->hide();
    top->addWidget(m_paused);
    top->addStretch();
    if (simulated) {
        // As the main window's status bar says it: these units are not the plant's.
        auto* pane = new QLabel(tr("模擬ユニット接続中 (simulated unit)"), this);
        pane->setObjectName("simulatedPane");
        top->addWidget(pane);
    }

    // The unit's state: data link grid, nodes that take part, lamps and cycle times.
    auto* linkFrame = new QGroupBox(tr("ﾃﾞｰﾀﾘﾝｸｽﾃｰﾀｽ"), this);
    auto* linkLayout = new QVBoxLayout(linkFrame);
    m_dataLink = new CColorListCtrl(linkFrame);
    m_dataLink->setObjectName("monitorDataLink");
    m_dataLink->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dataLink->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sixteen columns wide enough for a three-digit node number each.
    m_dataLink->setMinimumSize(16 * (m_dataLink->fontMetrics().horizontalAdvance("888") + kCellMargin) + 4, 300);
    m_dataLink->SetCells(m_dataLinkView->Grid());
    linkLayout->addWidget(m_dataLink);

    auto* nodeFrame = new QGroupBox(tr("ﾈｯﾄﾜｰｸｽﾃｰﾀｽ(加入ﾉｰﾄﾞ)"), this);
    auto* nodeLayout = new QVBoxLayout(nodeFrame);
    m_nodes = new QTableWidget(0, 4, nodeFrame);
    m_nodes->setObjectName("monitorNodes");
    m_nodes->setHorizontalHeaderLabels({tr("ﾉｰﾄﾞNo"), tr("運転状態(上位層)"), tr("異常(上位層)"), tr("ｴﾘｱ割付異常")});
    m_nodes->verticalHeader()->hide();
    m_nodes->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The columns share the table's width; it is kept wide enough for every header.
    int headers = 2 * m_nodes->frameWidth();
    for (int c = 0; c < m_nodes->columnCount(); ++c)
        headers += m_nodes->fontMetrics().horizontalAdvance(m_nodes->horizontalHeaderItem(c)->text()) + kCellMargin;
    m_nodes->setMinimumWidth(headers);
    nodeLayout->addWidget(m_nodes);

    auto* lampFrame = new QGroupBox(tr("ｴﾗｰｽﾃｰﾀｽ"), this);
    auto* lampLayout = new QGridLayout(lampFrame);
    const auto& bits = CMonitorEvents::ShownErrorBits();
    for (size_t i = 0; i < bits.size(); ++i) {
        auto* lamp = new CLampEdit(lampFrame);
        lamp->setObjectName(QString("monitorLamp%1").arg(bits[i]));
        const std::string label = CMonitorEvents::ErrorBitLabel(bits[i]);
        lamp->SetLamp({label, LampState::Off});
        // As wide as its label, whatever the language.
        lamp->setMinimumWidth(lamp->fontMetrics().horizontalAdvance(QString::fromStdString(label)) + kCellMargin + 8);
        // Two lamps per row: indexes 0 and 1 on row 0, 2 and 3 on row 1. m_lamps keeps the order
        // of ShownErrorBits, which ShowUnit and ClearUnit index by.
        lampLayout->addWidget(lamp, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
        m_lamps.push_back(lamp);
    }

    auto* cycleFrame = new QGroupBox(tr("通信ｻｲｸﾙﾀｲﾑ"), this);
    auto* cycleLayout = new QFormLayout(cycleFrame);
    const char* cycleNames[] = {"monitorCycleCurrent", "monitorCycleMax", "monitorCycleMin"};
    // QT_TR_NOOP only marks these texts for translation; tr at addRow translates them.
    const char* cycleLabels[] = {QT_TR_NOOP("現在値"), QT_TR_NOOP("最大値"), QT_TR_NOOP("最小値")};
    for (int i = 0; i < 3; ++i) {
        m_cycle[i] = new QLabel(Utf8("-"), cycleFrame);
        m_cycle[i]->setObjectName(cycleNames[i]);
        cycleLayout->addRow(tr(cycleLabels[i]), m_cycle[i]);
    }

    // A unit whose reads fail shows its last good state in grey.
    for (QWidget* pane : {static_cast<QWidget*>(linkFrame), static_cast<QWidget*>(nodeFrame),
                          static_cast<QWidget*>(lampFrame), static_cast<QWidget*>(cycleFrame)}) {
        auto* grey = new QGraphicsColorizeEffect(pane);
        grey->setColor(QColor(128, 128, 128));
        grey->setStrength(1.0);
        // Starts disabled; ShowUnit switches the effects on while the chosen unit is stale and
        // ClearUnit switches them off.
        grey->setEnabled(false);
        pane->setGraphicsEffect(grey);
        m_greyed.push_back(grey);
    }

    auto* state = new QGridLayout;
    // The data link grid spans both rows on the left; the node table sits above the lamps and
    // cycle times on the right.
    state->addWidget(linkFrame, 0, 0, 2, 1);
    state->addWidget(nodeFrame, 0, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(lampFrame, 3);
    lower->addWidget(cycleFrame, 1);
    state->addLayout(lower, 1, 1);

    // The event log with its filter and the CSV save.
    auto* eventFrame = new QGroupBox(tr("ｲﾍﾞﾝﾄ"), this);
    auto* eventLayout = new QVBoxLayout(eventFrame);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("種類"), eventFrame));
    m_kindFilter = new QComboBox(eventFrame);
    m_kindFilter->setObjectName("monitorKindFilter");
    // Each item's data is the token the filter compares against; the item for all kinds carries no
    // token.
    m_kindFilter->addItem(tr("すべて"), QString());
    for (const char* token : kKindTokens) m_kindFilter->addItem(token, QString(token));
    filterRow->addWidget(m_kindFilter);
    filterRow->addWidget(new QLabel(tr("ﾉｰﾄﾞ"), eventFrame));
    m_nodeFilter = new QSpinBox(eventFrame);
    m_nodeFilter->setObjectName("monitorNodeFilter");
    m_nodeFilter->setRange(0, 254);
    // At 0 the spin box shows the special text, and CurrentFilter turns 0 into -1, meaning no node
    // filter.
    m_nodeFilter->setSpecialValueText(tr("すべて"));
    filterRow->addWidget(m_nodeFilter);
    filterRow->addStretch();
    auto* save = new QPushButton(tr("CSV保存(&S)"), eventFrame);
    save->setObjectName("monitorSaveCsv");
    filterRow->addWidget(save);
    eventLayout->addLayout(filterRow);
    m_events = new QTableWidget(0, 6, eventFrame);
    m_events->setObjectName("monitorEvents");
    m_events->setHorizontalHeaderLabels({tr("時刻"), tr("対象"), tr("種類"), tr("ﾉｰﾄﾞ"), tr("変化前"), tr("変化後")});
    m_events->verticalHeader()->hide();
    // Each column as wide as its widest text, the time column from the start; a horizontal
    // scroll bar rather than cut texts.
    m_events->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < m_events->columnCount(); ++c) FitColumn(m_events, c, m_events->horizontalHeaderItem(c)->text());
    FitColumn(m_events, 0, QString::fromStdString(CMonitorEvents::IsoTime(std::chrono::system_clock::now())));
    eventLayout->addWidget(m_events);

    auto* close = new QPushButton(tr("閉じる(&C)"), this);
    close->setObjectName("closeButton");
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(state);
    layout->addWidget(eventFrame, 1);
    layout->addLayout(buttons);
    resize(std::max(1000, minimumSizeHint().width()), 820);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(save, &QPushButton::clicked, this, [this] { SaveCsv(); });
    // A change of unit redraws that unit, a change of filter rebuilds the event table, and a
    // change of interval goes straight to the scheduler.
    connect(m_target, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ShowUnit(); });
    connect(m_kindFilter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { RebuildEvents(); });
    connect(m_nodeFilter, qOverload<int>(&QSpinBox::valueChanged), this, [this] { RebuildEvents(); });
    connect(m_interval, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double seconds) {
        // Rounded to whole milliseconds: 1.5 s gives 1500.
        m_scheduler->SetInterval(static_cast<int>(seconds * 1000 + 0.5));
    });
}

CMonitorDlg::~CMonitorDlg() {
    // The rounds end before the window's parts go; a round handed over meanwhile is dropped
    // with the window.
    m_scheduler->Stop();
}

void CMonitorDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starts only when not already running, so showing the window again does not restart the
    // units' clocks.
    if (!m_scheduler->Running()) StartReading();
}

void CMonitorDlg::closeEvent(QCloseEvent* event) {
    // Closed, the monitor reads nothing; shown again, it goes on with its log.
    m_scheduler->Stop();
    QDialog::closeEvent(event);
}

void CMonitorDlg::StartReading() {
    // The generation is captured now; a reading queued before Watch raises m_generation is dropped
    // when it arrives.
    const int generation = m_generation;
    m_scheduler->Start(static_cast<int>(m_interval->value() * 1000 + 0.5),
                       [this, generation](size_t unit, const MonitorReading& r) {
                           // The sink runs on a unit's thread. The reading is captured by value
                           // and the call is queued, so OnReading runs on the dialog's thread,
                           // where the widgets and m_log are touched.
                           QMetaObject::invokeMethod(
                               this,
                               [this, generation, unit, r] {
                                   if (generation == m_generation) OnReading(unit, r);
                               },
                               Qt::QueuedConnection);
                       });
}

void CMonitorDlg::FillTargetChoice() {
    const QSignalBlocker quiet(m_target);
    m_target->clear();
    for (size_t i = 0; i < m_log.TargetCount(); ++i) {
        const std::string& label = m_log.Target(i).label;
        // A single-connection target, labelled "unit", gets the unit text; a network node gets the
        // node prefix and its number.
        m_target->addItem(label == "unit" ? tr("ﾕﾆｯﾄ") : tr("ﾉｰﾄﾞ ") + Utf8(label));
    }
    // The chooser is shown only when there is more than one target.
    m_target->setVisible(m_log.TargetCount() > 1);
}

void CMonitorDlg::Watch(std::vector<MonitorTarget> targets) {
    // The same targets, labels and node lists in the same order keep the pool, the log and the
    // running clocks untouched.
    bool same = targets.size() == m_pool->Size();
    for (size_t i = 0; same && i < targets.size(); ++i)
        same = SameTarget(targets[i], m_pool->Target(i)) && targets[i].label == m_pool->Target(i).label &&
               targets[i].listedNodes == m_pool->Target(i).listedNodes;
    if (same) return;
    const bool reading = m_scheduler->Running();
    m_scheduler->Stop();
    // Raised after Stop, so any reading of the old pool still queued for the GUI thread is
    // ignored.
    ++m_generation;
    // The scheduler holds a reference to the pool, so it is destroyed before the pool it reads is
    // replaced.
    m_scheduler.reset();
    // targets is copied here because it is moved into the new log two lines below.
    m_pool = std::make_unique<CUnitPool>(targets, m_simulated, true);
    m_scheduler = std::make_unique<CMonitorScheduler>(*m_pool);
    m_log = CMonitorLog(std::move(targets));
    m_pausedUnits.assign(m_log.TargetCount(), false);
    FillTargetChoice();
    ClearUnit();
    RebuildEvents();
    // Reading resumes only if it was running, so a closed window stays idle.
    if (reading) StartReading();
}

void CMonitorDlg::ClearUnit() {
    m_lastRead->setText(Utf8("-"));
    m_stale->hide();
    for (QGraphicsEffect* grey : m_greyed) grey->setEnabled(false);
    // The status is cleared so the grid shows no participating node.
    m_shown->status = {};
    m_dataLinkView->Update();
    m_dataLink->SetCells(m_dataLinkView->Grid());
    m_nodes->setRowCount(0);
    const auto& bits = CMonitorEvents::ShownErrorBits();
    for (size_t i = 0; i < bits.size(); ++i) m_lamps[i]->SetLamp({CMonitorEvents::ErrorBitLabel(bits[i]), LampState::Off});
    for (QLabel* cycle : m_cycle) cycle->setText(Utf8("-"));
}

void CMonitorDlg::OnReading(size_t unit, const MonitorReading& reading) {
    // A reading whose unit index lies outside the current targets is dropped.
    if (unit >= m_pausedUnits.size()) return;
    // Shown while any watched unit waits for another user in the program, which may use several.
    m_pausedUnits[unit] = reading.paused;
    m_paused->setVisible(std::find(m_pausedUnits.begin(), m_pausedUnits.end(), true) != m_pausedUnits.end());
    const size_t logged = m_log.Take(unit, reading);
    const auto& events = m_log.Events();
    const CMonitorLog::Filter filter = CurrentFilter();
    // Only the events this reading added are tried against the filter: with 10 events and 3
    // logged, entries 7, 8 and 9. If more were logged than the log holds, the loop starts at entry
    // 0.
    for (size_t i = events.size() - std::min(logged, events.size()); i < events.size(); ++i)
        if (filter.Matches(events[i])) AppendEvent(events[i]);
    // An empty chooser, index -1, counts as unit 0.
    if (static_cast<int>(unit) == std::max(0, m_target->currentIndex())) ShowUnit();
}

int CMonitorDlg::Rounds() const {
    // The fewest readings of any target, 0 with no targets: counts 4, 3 and 5 give 3.
    unsigned fewest = m_log.TargetCount() > 0 ? m_log.Readings(0) : 0;
    for (size_t i = 1; i < m_log.TargetCount(); ++i) fewest = std::min(fewest, m_log.Readings(i));
    return static_cast<int>(fewest);
}

void CMonitorDlg::ShowUnit() {
    const int index = std::max(0, m_target->currentIndex());
    if (static_cast<size_t>(index) >= m_log.TargetCount()) return;
    const auto& last = m_log.Last(index);
    const auto& good = m_log.LastGood(index);
    const bool stale = m_log.Stale(index);
    // The failure text comes from the last reading, while the panes below draw the last good one.
    if (stale) {
        m_stale->setText(tr("読出し失敗: ") + Utf8(last->failure));
        m_stale->show();
    } else {
        m_stale->hide();
    }
    for (QGraphicsEffect* grey : m_greyed) grey->setEnabled(stale);
    // With no good reading yet, only the stale mark and the grey are updated; the panes keep what
    // ClearUnit left.
    if (!good) return;
    const MonitorReading& r = *good;
    m_lastRead->setText(QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           r.time.time_since_epoch())
                                                           .count())
                            .toString("yyyy/MM/dd HH:mm:ss"));
    // The data link grid as the data link status view draws it.
    for (int n = 0; n < 256; ++n) m_shown->status.participation[n] = r.dataLink[n] ? 1 : 0;
    m_dataLinkView->Update();
    m_dataLink->SetCells(m_dataLinkView->Grid());

    std::vector<int> taking;
    for (int n = MonitorReading::kFirstNode; n <= MonitorReading::kLastNode; ++n)
        if (r.dataLink[n] || r.nodes[n].participating) taking.push_back(n);
    m_nodes->setRowCount(static_cast<int>(taking.size()));
    for (size_t row = 0; row < taking.size(); ++row) {
        const int n = taking[row];
        const auto& f = r.nodes[n];
        const int rr = static_cast<int>(row);
        m_nodes->setItem(rr, 0, Cell(QString::number(n)));
        m_nodes->setItem(rr, 1, Cell(f.upperLayerRunning ? tr("運転中") : tr("停止中")));
        m_nodes->setItem(rr, 2, Cell(f.upperLayerError ? tr("異常あり") : tr("異常なし")));
        m_nodes->setItem(rr, 3, Cell(f.areaAllocError ? tr("異常") : tr("異常なし")));
        // Only the two error columns turn red on an alarm; the running column is never coloured.
        for (int c = 2; c <= 3; ++c) {
            const bool alarm = c == 2 ? f.upperLayerError : f.areaAllocError;
            if (alarm) {
                m_nodes->item(rr, c)->setBackground(QColor(255, 0, 0));
                m_nodes->item(rr, c)->setForeground(Qt::white);
            }
        }
    }
    const auto& bits = CMonitorEvents::ShownErrorBits();
    for (size_t i = 0; i < bits.size(); ++i)
        m_lamps[i]->SetLamp({CMonitorEvents::ErrorBitLabel(bits[i]),
                             (r.errorStatusWord >> bits[i]) & 1 ? LampState::On : LampState::Off});
    m_cycle[0]->setText(QString::number(r.cycle.refreshCurrent) + " msec");
    m_cycle[1]->setText(QString::number(r.cycle.refreshMaximum) + " msec");
    m_cycle[2]->setText(QString::number(r.cycle.refreshMinimum) + " msec");
}

CMonitorLog::Filter CMonitorDlg::CurrentFilter() const {
    CMonitorLog::Filter f;
    f.kind = m_kindFilter->currentData().toString().toStdString();
    // 0 is the spin box's "all" value, and -1 tells the filter to match any node.
    f.node = m_nodeFilter->value() == 0 ? -1 : m_nodeFilter->value();
    return f;
}

void CMonitorDlg::AppendEvent(const MonitorEvent& e) {
    // The oldest row goes once the table reaches kMaxShownEvents, so at most 5000 rows are kept;
    // the log keeps more for the CSV.
    if (m_events->rowCount() >= kMaxShownEvents) m_events->removeRow(0);
    const int row = m_events->rowCount();
    m_events->insertRow(row);
    // The node column shows the node number, or for a bit event the bit number and label instead;
    // it is empty when an event has neither.
    QString what = e.node >= 0 ? QString::number(e.node) : QString();
    if (e.bit >= 0) what = QString("bit %1 ").arg(e.bit) + Utf8(e.label);
    const QString texts[] = {Utf8(CMonitorEvents::IsoTime(e.time)), Utf8(e.target), CMonitorEvents::KindToken(e.kind),
                             what, e.hasOld ? Utf8(e.oldValue) : QString(), Utf8(e.newValue)};
    for (int c = 0; c < 6; ++c) {
        m_events->setItem(row, c, Cell(texts[c]));
        FitColumn(m_events, c, texts[c]);
    }
    m_events->scrollToBottom();
}

void CMonitorDlg::RebuildEvents() {
    // Rebuilt from the whole log; the row limit still applies, so only the last 5000 matching
    // events remain.
    m_events->setRowCount(0);
    for (const MonitorEvent* e : m_log.Filtered(CurrentFilter())) AppendEvent(*e);
}

void CMonitorDlg::SaveCsv() {
    // m_chooseCsv, when set, stands in for the file dialog.
    const QString path = m_chooseCsv ? m_chooseCsv()
                                     : QFileDialog::getSaveFileName(this, tr("CSV保存"), QString(), "CSV (*.csv)");
    // An empty path, as from a cancelled dialog, saves nothing.
    if (path.isEmpty()) return;
    std::string why;
    // The CSV holds what the current filter selects from the whole log, not only the rows the
    // table still shows; a failure shows why in a warning.
    if (!m_log.SaveCsv(path.toStdString(), CurrentFilter(), &why))
        QMessageBox::warning(this, windowTitle(), Utf8(why));
}
