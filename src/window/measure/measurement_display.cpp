// The reply to a measurement query, written into the display boxes.
#include "protocol/display_text.h"
#include "window/field_text.h"
#include "window/frmmain.h"

#include <QLineEdit>

void frmMain::ShowMeasurement(Reply reply)
{
    const int offset = display::SlotOffset(TextOf(txtStartID));
    for (const display::RegisterShown& shown : display::MeasurementRegisters(reply, offset)) {
        if (shown.slot)
            txtValue[std::size_t(*shown.slot)]->setText(QString::fromStdString(shown.text));
        // The box coloured is the register's position, not its slot.
        if (shown.position < int(txtValue.size())) {
            QLineEdit* box = txtValue[std::size_t(shown.position)];
            QPalette palette = box->palette();
            // Set only when it changes: a new palette restyles and repaints the box.
            if (palette.color(QPalette::Text) != Qt::black) {
                palette.setColor(QPalette::Text, Qt::black);
                box->setPalette(palette);
            }
        }
    }
}
