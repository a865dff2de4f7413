/*
 * Frames a status view in a dialog with an auto-refresh box, a CSV copy button, and update and
 * close buttons. Bind places the row under the caller's content and wires the buttons, the timer
 * and the view's state observer. exec opens the view, refreshes it and then runs the modal loop.
 * Update clicks and timer ticks both go through the view and then AfterExchange, which redraws,
 * re-enables buttons and finishes a close that was held back while a read was busy.
 */
#include "status/qt/StatusDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "model/Messages.h"
#include "model/qt/QtText.h"
#include "model/qt/FieldLabels.h"
#include "status/StatusView.h"

// The timer is created stopped and is started only when the auto-refresh box is checked, so OnTick
// never runs before Bind has set m_view.
CStatusDialog::CStatusDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_timer = new QTimer(this);
    m_timer->setObjectName("autoRefreshTimer");
    connect(m_timer, &QTimer::timeout, this, &CStatusDialog::OnTick);
}

CStatusDialog::~CStatusDialog() {
    // The view is a member of the derived dialog and is already gone here, observer and all.
    if (m_cursorOverridden) QApplication::restoreOverrideCursor();
}

// Must run before exec and AddButton, which use m_view and m_buttonRow. The content gets stretch
// 1, so extra height goes to it and the button row keeps its natural height.
void CStatusDialog::Bind(CStatusView& view, QBoxLayout* content) {
    m_view = &view;
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(content, 1);

    m_buttonRow = new QHBoxLayout;
    m_autoRefresh = new QCheckBox(MessageString(Msg::kAutoRefresh), this);
    m_autoRefresh->setObjectName("autoRefresh");
    m_copyCsv = new QPushButton(MessageString(Msg::kCopyCsv), this);
    m_copyCsv->setObjectName("copyCsvButton");
    // An auto-default button would become the default when focused, and Enter would then copy.
    m_copyCsv->setAutoDefault(false);
    m_updateButton = new QPushButton(tr("更新(&U)"), this);
    m_updateButton->setObjectName("updateButton");
    m_closeButton = new QPushButton(tr("閉じる(&C)"), this);
    m_closeButton->setObjectName("closeButton");
    m_buttonRow->addWidget(m_autoRefresh);
    m_buttonRow->addWidget(m_copyCsv);
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(m_updateButton);
    m_buttonRow->addWidget(m_closeButton);
    outer->addLayout(m_buttonRow);

    connect(m_updateButton, &QPushButton::clicked, this, &CStatusDialog::OnUpdate);
    connect(m_closeButton, &QPushButton::clicked, this, &CStatusDialog::reject);
    connect(m_autoRefresh, &QCheckBox::toggled, this, &CStatusDialog::OnAutoRefreshToggled);
    connect(m_copyCsv, &QPushButton::clicked, this, &CStatusDialog::OnCopyCsv);
    // The view calls this whenever its state changes, including in the middle of a read, so the
    // buttons and the cursor follow it.
    view.SetStateObserver([this] { SyncButtons(); });
    // Each label leads to the field it names, which screen readers then call by it.
    LinkLabelsToFields(this);
}

// The row holds the checkbox, copy button, stretch, update and close, which is 5 items. Inserting
// at 5 - 2 = 3 puts the new button after the stretch.
QPushButton* CStatusDialog::AddButton(const char* objectName, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    // Before the update and close buttons at the row's end.
    m_buttonRow->insertWidget(m_buttonRow->count() - 2, button);
    return button;
}

// Returns false with no bound view or when the view fails to open. exec then returns Rejected
// without showing the dialog.
bool CStatusDialog::OpenView() {
    if (!m_view || !m_view->Open()) return false;
    Refresh();
    SyncButtons();
    return true;
}

int CStatusDialog::exec() {
    if (!OpenView()) return QDialog::Rejected;
    m_updateButton->setFocus();
    return QDialog::exec();
}

// Reached from the close button and the close box. While the view is busy, only m_closePending is
// set, and AfterExchange calls reject again once the read returns.
void CStatusDialog::reject() {
    // A read is waiting and pumping messages: close once it has returned.
    if (m_view && m_view->IsBusy()) {
        m_closePending = true;
        return;
    }
    StopAutoRefresh();
    QDialog::reject();
}

void CStatusDialog::keyPressEvent(QKeyEvent* event) {
    // Escape never closes a status view; only the close button and the close box do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CStatusDialog::SyncButtons() {
    if (!m_view) return;
    m_updateButton->setEnabled(m_view->IsUpdateEnabled());
    m_closeButton->setEnabled(m_view->IsCloseEnabled());
    FollowBusyCursor();
}

// Qt stacks override cursors, so m_cursorOverridden keeps each set matched by exactly one restore.
// The destructor restores a cursor that is still set.
void CStatusDialog::FollowBusyCursor() {
    if (!m_waitCursorWhileBusy) return;
    if (m_view->IsBusy() && !m_cursorOverridden) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorOverridden = true;
    } else if (!m_view->IsBusy() && m_cursorOverridden) {
        QApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
}

void CStatusDialog::AfterExchange() {
    Refresh();
    SyncButtons();
    // The view may switch auto refresh off by itself. Here the timer stops and the box is
    // unchecked to match.
    if (!m_view->AutoRefresh().IsOn() && m_autoRefresh->isChecked()) StopAutoRefresh();
    // The close is handled after the refresh, so a held-back close still ends with the dialog
    // showing the last read.
    if (m_closePending) {
        m_closePending = false;
        reject();
        return;
    }
    m_updateButton->setFocus();
}

void CStatusDialog::OnUpdate() {
    // Ignored while a read or a question is in progress, so a second exchange never starts inside
    // the first.
    if (m_view->IsBusy() || m_view->IsAsking()) return;
    m_view->Update();
    AfterExchange();
}

void CStatusDialog::OnTick() {
    // The timer runs on while a read waits or a question of the view is open; the next tick
    // after that reads.
    if (m_view->IsBusy() || m_view->IsAsking()) return;
    m_view->AutoRefreshTick();
    AfterExchange();
}

void CStatusDialog::OnAutoRefreshToggled(bool on) {
    m_view->AutoRefresh().SetOn(on);
    if (on) {
        // The interval is read each time the box turns on.
        m_timer->start(m_view->AutoRefresh().IntervalMs());
    } else {
        m_timer->stop();
    }
}

void CStatusDialog::StopAutoRefresh() {
    m_timer->stop();
    if (m_view) m_view->AutoRefresh().SetOn(false);
    // Blocking signals keeps setChecked from calling OnAutoRefreshToggled again. Restoring the
    // previous state leaves any outer block in place.
    const bool blocked = m_autoRefresh->blockSignals(true);
    m_autoRefresh->setChecked(false);
    m_autoRefresh->blockSignals(blocked);
}

void CStatusDialog::OnCopyCsv() {
    m_copied = QString::fromStdString(m_view->ToCsv());
    // m_copied keeps the last text copied, even when no clipboard is available.
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(m_copied);
}
