#pragma once

#include <QComboBox>

// A combo box with an edit field that keeps its own notion of the selected
// item. Qt's current index does not fit: adding items makes item 0 current,
// typing keeps the old index, and committing typed text that matches an item
// emits activated(). Here a choice from the list or a selection by the program
// selects an item; typing clears the selection and keeps the typed text.
// clicked() fires for both kinds of selection, at once, inside the call.
class SelectionCombo : public QComboBox {
    Q_OBJECT

public:
    explicit SelectionCombo(QWidget* parent = nullptr);

    int selectedIndex() const { return selected_; }
    void selectItem(int index); // as the program selects: fires clicked()

    void showPopup() override;
    void hidePopup() override;

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void onActivated(int index);

    int selected_ = -1;
    bool typed_ = false;    // the field holds text typed since the last selection
    bool listOpen_ = false; // the list is open, or closed in the event being handled
};
