/*
 * Gives labels on a page a buddy field and gives fields with no accessible name one made from
 * nearby label text. LinkLabelsToFields walks every grid and box layout under the page. Grids pair
 * a label or check box with the fields to its right and name the other fields by their column
 * headers and row number. Boxes pair a label with the next item. Names are set only where empty,
 * so the grid pass, run first, takes precedence over the box pass.
 */
#include "model/qt/FieldLabels.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <map>

namespace {

// Strips the mnemonic and the trailing colons, ASCII or full-width: "Port(&P)" becomes "Port" and
// "&Speed:" becomes "Speed".
QString PlainLabel(const QString& text) {
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    plain.remove('&');
    while (plain.endsWith(QChar(0xFF1A)) || plain.endsWith(':')) plain.chop(1);
    return plain.trimmed();
}

// A field a label can name: one that takes the focus, or a read-only edit that shows a value.
bool IsField(QWidget* w) {
    // Labels never count as fields, even when they accept focus.
    return !qobject_cast<QLabel*>(w) && (w->focusPolicy() != Qt::NoFocus || qobject_cast<QLineEdit*>(w));
}

// The first field of a layout item.
QWidget* FocusableIn(QLayoutItem* item) {
    if (!item) return nullptr;
    if (QWidget* w = item->widget()) return IsField(w) ? w : nullptr;
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget* w = FocusableIn(l->itemAt(i))) return w;
    return nullptr;
}

// Every focusable widget of a layout item, in order.
void FocusablesIn(QLayoutItem* item, QList<QWidget*>& out) {
    if (!item) return;
    if (QWidget* w = item->widget()) {
        if (IsField(w)) out.append(w);
    } else if (QLayout* l = item->layout()) {
        for (int i = 0; i < l->count(); ++i) FocusablesIn(l->itemAt(i), out);
    }
}

void NameField(QWidget* field, const QString& name) {
    if (field && field->accessibleName().isEmpty() && !name.isEmpty()) field->setAccessibleName(name);
}

void LinkGrid(QGridLayout* grid) {
    // Column headers: the labels of the rows above the first row that holds a field.
    std::map<int, QStringList> headers;
    // Starting at rowCount means a grid with no field treats every row as a header row and names
    // nothing.
    int firstFieldRow = grid->rowCount();
    for (int i = 0; i < grid->count(); ++i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        if (FocusableIn(grid->itemAt(i))) firstFieldRow = std::min(firstFieldRow, r);
    }
    for (int r = 0; r < firstFieldRow; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QLayoutItem* item = grid->itemAtPosition(r, c))
                if (auto* label = qobject_cast<QLabel*>(item->widget())) {
                    const QString text = PlainLabel(label->text());
                    if (!headers[c].contains(text)) headers[c].append(text);
                }
    for (int i = 0; i < grid->count(); ++i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        QLayoutItem* item = grid->itemAt(i);
        auto* label = qobject_cast<QLabel*>(item->widget());
        if (label && r >= firstFieldRow) {
            QList<QWidget*> fields;
            // Fields are looked for in the cell just past the label's span, so a label spanning
            // columns 0 and 1 looks at column 2.
            FocusablesIn(grid->itemAtPosition(r, c + cs), fields);
            if (fields.isEmpty()) continue;
            label->setBuddy(fields.front());
            const QString name = PlainLabel(label->text());
            if (fields.size() == 1) {
                NameField(fields.front(), name);
            } else {
                // Several fields after one label get numbered names, such as "Range 1" and "Range
                // 2".
                for (int k = 0; k < fields.size(); ++k) NameField(fields[k], QStringLiteral("%1 %2").arg(name).arg(k + 1));
            }
            continue;
        }
        auto* check = qobject_cast<QAbstractButton*>(item->widget());
        if (check && r >= firstFieldRow) {
            // The edit beside a check box that enables it, with its unit after it.
            QWidget* edit = FocusableIn(grid->itemAtPosition(r, c + 1));
            // A second check box beside the first is not an edit to name.
            if (!edit || qobject_cast<QAbstractButton*>(edit)) continue;
            QString name = PlainLabel(check->text());
            if (QLayoutItem* unit = grid->itemAtPosition(r, c + 2))
                if (auto* unitLabel = qobject_cast<QLabel*>(unit->widget())) name += ' ' + unitLabel->text();
            NameField(edit, name);
            continue;
        }
        QWidget* field = FocusableIn(item);
        // Only direct widgets in a column with headers are named. For example, headers "Start" and
        // "Size" in column 2 and a field in the second row after the header rows give "Start Size
        // 2".
        if (field && item->widget() && r >= firstFieldRow && headers.count(c))
            NameField(field, QStringLiteral("%1 %2").arg(headers[c].join(' ')).arg(r - firstFieldRow + 1));
    }
}

void LinkBox(QBoxLayout* box) {
    // The last item has nothing after it, so it is never taken as a label.
    for (int i = 0; i + 1 < box->count(); ++i) {
        auto* label = qobject_cast<QLabel*>(box->itemAt(i)->widget());
        if (!label || label->buddy()) continue;
        QWidget* field = FocusableIn(box->itemAt(i + 1));
        if (!field) continue;
        label->setBuddy(field);
        NameField(field, PlainLabel(label->text()));
    }
}

}  // namespace

// Grids go first, so the box pass skips labels that already have a buddy.
void LinkLabelsToFields(QWidget* page) {
    for (QGridLayout* grid : page->findChildren<QGridLayout*>()) LinkGrid(grid);
    for (QBoxLayout* box : page->findChildren<QBoxLayout*>()) LinkBox(box);
}
