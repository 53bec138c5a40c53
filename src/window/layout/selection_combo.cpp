#include "window/layout/selection_combo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWheelEvent>

SelectionCombo::SelectionCombo(QWidget* parent) : QComboBox(parent)
{
    // Made editable with a line edit of its own: setEditable(true) would also
    // make the list and its popup now, which Qt otherwise makes as the list
    // first opens.
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    setLineEdit(edit);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        selected_ = -1;
        typed_ = true;
    });
    connect(this, &QComboBox::activated, this, &SelectionCombo::onActivated);
}

void SelectionCombo::selectItem(int index)
{
    setCurrentIndex(index);
    selected_ = index;
    typed_ = false;
    emit clicked();
}

void SelectionCombo::showPopup()
{
    listOpen_ = true;
    QComboBox::showPopup();
}

void SelectionCombo::hidePopup()
{
    QComboBox::hidePopup();
    // Qt closes the list before it reports the item chosen in it, so the flag
    // lives until the current event has been handled.
    QTimer::singleShot(0, this, [this] { listOpen_ = false; });
}

void SelectionCombo::onActivated(int index)
{
    // activated() after typing, with no list open, is the edit field being
    // committed: typed text selects nothing.
    if (typed_ && !listOpen_)
        return;
    selectItem(index);
}

void SelectionCombo::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        typed_ = false; // stepping through the list is a choice from it
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void SelectionCombo::wheelEvent(QWheelEvent* event)
{
    typed_ = false;
    QComboBox::wheelEvent(event);
}
