#pragma once

class QWidget;

// Every label beside a field becomes the field's buddy (its mnemonic focuses the field, and
// screen readers name the field by it); a field without a label of its own (a table cell, an
// edit beside its check box) is named by the headers above its column, or by its check box,
// and the line it is on. Run once the page has been laid out in its layouts.
void LinkLabelsToFields(QWidget* page);
