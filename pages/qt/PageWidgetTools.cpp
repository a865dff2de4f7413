/*
 * Binds Qt widgets to a page's state: edits are filtered through the page, texts are shown, focus
 * is set, and area lists are filled.
 */
#include "pages/qt/PageWidgetTools.h"

#include <QComboBox>
#include <QLineEdit>

#include "model/AreaType.h"

void BindFilteredEdit(QLineEdit* edit, std::function<bool(const std::string&)> accept,
                      std::function<std::string()> current, bool cp932) {
    // Qt emits textEdited only for user changes, not for setText, so restoring the text below does
    // not run this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, accept, current, cp932](const QString& text) {
        std::string bytes;
        bool ok;
        if (cp932) {
            ok = ToCp932(text, bytes);
        } else {
            const QByteArray latin = text.toUtf8();
            bytes.assign(latin.constData(), static_cast<size_t>(latin.size()));
            ok = true;
        }
        if (ok && accept(bytes)) return;
        const QString previous = cp932 ? FromCp932(current()) : FromAscii(current());
        // The cursor moves back by the length the edit added. Typing one character at the end of
        // "AB" gives position 3 in a 3-character text, so the cursor becomes 3 - (3 - 2) = 2. A
        // negative result is clamped to 0.
        int cursor = edit->cursorPosition() - static_cast<int>(text.size() - previous.size());
        edit->setText(previous);
        edit->setCursorPosition(cursor < 0 ? 0 : cursor);
    });
}

void ShowText(QLineEdit* edit, const QString& text) {
    // Skipping an unchanged text keeps the cursor and the selection where they are.
    if (edit->text() != text) edit->setText(text);
}

void FocusAndSelectAll(QLineEdit* edit) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void FillAreaList(QComboBox* list) {
    for (int i = 0; i < AreaType::kListCount; ++i)
        list->addItem(QString::fromStdString(AreaType::NameFromCode(AreaType::CodeFromIndex(i))));
}
