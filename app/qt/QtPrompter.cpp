/*
 * Shows a modal message box for a message id and its inserts, and maps the chosen button back to a
 * PromptAnswer. A call from a thread other than the application's is forwarded to that thread, and
 * the caller blocks until the user answers.
 */
#include "app/qt/QtPrompter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "model/Messages.h"
#include "model/qt/QtText.h"

PromptAnswer CQtPrompter::Show(int messageId, const std::vector<std::string>& inserts, PromptButtons buttons,
                               PromptIcon icon) {
    // A completion callback reports from the middleware's thread; a message box may only live on
    // the user-interface thread, which is pumping while it waits for that very command.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        PromptAnswer answer = PromptAnswer::Cancel;
        // The blocking connection keeps this frame alive until the lambda has run, which is why
        // capturing the arguments and answer by reference holds. If the call cannot be queued,
        // answer stays Cancel.
        QMetaObject::invokeMethod(
            app, [&] { answer = Show(messageId, inserts, buttons, icon); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    QMessageBox box(m_parent);
    box.setWindowTitle(MessageString(Msg::kProductName));
    box.setText(Utf8(FormatMessage(messageId, inserts)));
    switch (icon) {
    case PromptIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    // Exclamation and Warning share the warning icon; None leaves the box without one.
    case PromptIcon::Exclamation:
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::None: break;
    }
    switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    // Any result other than the three buttons above counts as Cancel.
    default: return PromptAnswer::Cancel;
    }
}
