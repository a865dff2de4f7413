/*
 * Runs the modal dialogs for settings files: choosing a file to open in the older CSV format or
 * the current one, choosing a file to save in the current format, and editing a comment. Each
 * returns false when the user cancels and writes its out-parameter only on acceptance. File
 * filters start as translatable strings in the "Name (*.ext)|*.ext||" form and are cut down to the
 * part Qt takes.
 */
#include "app/qt/SettingsFileDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/qt/QtText.h"
#include "model/TextCodec.h"
#include "model/qt/QtText.h"

namespace {

// "Name (*.ext)|*.ext||" → the Qt filter "Name (*.ext)".
QString FilterOf(const char* kind) {
    QString text = QCoreApplication::translate("CQtSettingsFileDialogs", kind);
    // If the text has no '|', indexOf gives -1 and left(-1) keeps the whole string, so a
    // translation without the suffix still works as a filter.
    return text.left(text.indexOf('|'));
}

}  // namespace

bool CQtSettingsFileDialogs::ChooseFileToOpen(bool oldVersion, const std::string& startDirectory, std::string& path) {
    // QT_TRANSLATE_NOOP only marks the literal for extraction and yields it unchanged; the lookup
    // happens in FilterOf.
    const char* kind = oldVersion ? QT_TRANSLATE_NOOP("CQtSettingsFileDialogs", "FL-net設定ﾌｧｲﾙ (*.csv)|*.csv||")
                                  : QT_TRANSLATE_NOOP("CQtSettingsFileDialogs", "LinkSmith設定ﾌｧｲﾙ (*.lsm)|*.lsm||");
    QFileDialog dialog(m_parent, QString(), FromLocalPath(startDirectory), FilterOf(kind));
    dialog.setObjectName("openSettingsFileDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Appended when the typed name has no suffix.
    dialog.setDefaultSuffix(oldVersion ? "csv" : "lsm");
    // path keeps its old value on cancel or on an empty selection.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = ToLocalPath(dialog.selectedFiles().front());
    return true;
}

bool CQtSettingsFileDialogs::ChooseFileToSave(const std::string& startDirectory, std::string& path) {
    QFileDialog dialog(m_parent, QString(), FromLocalPath(startDirectory),
                       FilterOf(QT_TRANSLATE_NOOP("CQtSettingsFileDialogs", "LinkSmith設定ﾌｧｲﾙ (*.lsm)|*.lsm||")));
    dialog.setObjectName("saveSettingsFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("lsm");
    // Keeps the overwrite confirmation on, so saving onto an existing file asks first.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = ToLocalPath(dialog.selectedFiles().front());
    return true;
}

bool CQtSettingsFileDialogs::EditComment(std::string& comment) {
    QDialog dialog(m_parent);
    dialog.setObjectName("commentDialog");
    dialog.setWindowTitle(QCoreApplication::translate("CQtSettingsFileDialogs", "ｺﾒﾝﾄ入力"));
    // The group box, edit and buttons are owned by the stack-allocated dialog and are destroyed
    // with it when the function returns.
    auto* frame = new QGroupBox(QCoreApplication::translate("CQtSettingsFileDialogs", "ｺﾒﾝﾄ"), &dialog);
    auto* edit = new QPlainTextEdit(frame);
    edit->setObjectName("commentEdit");
    // Tab leaves the comment for the buttons: a keyboard alone must reach OK.
    edit->setTabChangesFocus(true);
    // The record keeps CR LF line breaks in Shift_JIS; the text box wants LF and Unicode.
    edit->setPlainText(FromCp932(comment).replace("\r\n", "\n"));
    (new QVBoxLayout(frame))->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QString::fromUtf8("OK"), QDialogButtonBox::AcceptRole)->setObjectName("commentOk");
    buttons->addButton(QCoreApplication::translate("CQtSettingsFileDialogs", "ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)
        ->setObjectName("commentCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Reverses the load: LF goes back to CR LF on the Unicode text, then the UTF-8 bytes are
    // converted to Shift_JIS. On cancel, comment keeps its old bytes.
    comment = Utf8ToCp932(edit->toPlainText().replace("\n", "\r\n").toStdString());
    return true;
}
