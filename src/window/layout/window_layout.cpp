/*
 * Builds the window's contents from one table whose rows give a control's kind, name, container,
 * text, place and looks. Build walks the rows in order, has Create make the Qt widget under its
 * container, then applies name, geometry, font, colours, tooltip and visibility. Containers are
 * looked up by the object name set on an earlier pass of the loop, so a container's row has to
 * come before the rows inside it, and names have to stay unique. The serial and polling code fills
 * and reads the controls afterwards.
 */
#include "window/layout/window_layout.h"

#include "window/layout/control_table.h"

#include "window/layout/accessible_controls.h"
#include "window/layout/changing_label.h"
#include "window/layout/line_control.h"
#include "window/layout/panel_box.h"
#include "window/layout/reply_box.h"
#include "window/layout/resource_png.h"
#include "window/layout/scaled_image.h"
#include "window/layout/selection_combo.h"
#include "window/layout/text_box_style.h"
#include "window/layout/window_fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace layout {
namespace {

using enum Kind;

// The order carries the port number: TakeSelectedPort sets port selectedIndex() + 1, so COM3 has
// to stay at index 2. StartUp finds the saved port by comparing item text, so the spelling matters
// too.
constexpr const char* kPortItems = "COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8|COM9|COM10|COM11|COM12|COM13|COM14|COM15|COM16";
// Shared by the three stacked indicator images, so hovering gives the same text whichever one
// BringToFront has raised.
constexpr const char* kIndicatorTip = "数据采集通讯状态指示";

// Left and top count from the container's corner; a null container puts the control straight on
// the window. An Image row's text is a resource path, and a Combo row's is its item list, split at
// each bar. The chosen rate of Combo2 is kept in a signed 16-bit integer, which ends at 32767, so
// 19200 fits but 38400 would not; StartUp also looks at just the first four items.
constexpr Control kControls[] = {
    {Panel, "Frame10", nullptr, "MODBUS设置", 120, 120, 6015, 735},
    {Panel, "Frame2", nullptr, "观察窗", 0, 960, 6135, 3375},
    {Panel, "Frame12", nullptr, "设备地址修改操作", 120, 4440, 5895, 1455},
    {Panel, "Frame11", nullptr, "数据查询操作", 120, 6360, 12135, 1215},
    {Panel, "Frame1", nullptr, "二次开发命令观察窗口", 120, 7680, 12135, 1695},
    {Panel, "Frame5", nullptr, "串口设置", 6360, 120, 5835, 900},
    {Panel, "Frame6", nullptr, "运行状态指示", 6360, 1080, 5895, 615},
    {Panel, "Frame7", nullptr, "参数", 6360, 1800, 5895, 4095},
    {Label, "Label4", nullptr, nullptr, 120, 9480, 12375, 255}, // the maker's footer, from branding

    // Request fields.
    {Label, "Label8(0)", "Frame10", "设备地址", 120, 360, 855, 255},
    {TextBox, "txtStationID", "Frame10", "2", 840, 360, 495, 270, Centred},
    {Label, "Label8(3)", "Frame10", "功 能 码", 1560, 360, 855, 255},
    {TextBox, "txtFunID", "Frame10", "3", 2280, 360, 495, 270, Centred},
    {Label, "Label8(1)", "Frame10", "超始地址", 2880, 360, 855, 255},
    {TextBox, "txtStartID", "Frame10", "0", 3600, 360, 495, 270, Centred},
    {Label, "Label8(2)", "Frame10", "数据长度", 4320, 360, 735, 255},
    {TextBox, "txtDataLength", "Frame10", "1", 5040, 360, 495, 270, Centred},

    // Measured-value display; only the first row lies inside the picture box.
    {Picture, "PictureShow", "Frame2", nullptr, 120, 240, 5895, 2895, Hidden | Sunken},
    {Label, "lblDanWei(2)", "PictureShow", "光 照 度", 360, 960, 1455, 495, Plain, Font::DisplayCaption},
    {TextBox, "txtValue(0)", "PictureShow", "0", 1800, 840, 2895, 780, Centred, Font::DisplayValue},
    {Label, "lblDanWei(0)", "PictureShow", "LX", 4800, 1200, 735, 495, Red, Font::DisplayCaption},
    {Label, "lblDanWei(1)", "PictureShow", "温     度", 360, 4680, 2535, 495, Plain, Font::DisplayCaption},
    {TextBox, "txtValue(1)", "PictureShow", "0", 3240, 4680, 2895, 780, Centred, Font::DisplayValue},
    {Label, "lblDanWei(3)", "PictureShow", "℃", 6240, 4680, 495, 495, Red, Font::DisplayCaption},
    {Label, "lblDanWei(10)", "PictureShow", "", 6120, 4800, 495, 495, Red, Font::DisplayCaption},
    {Label, "lblDanWei(5)", "PictureShow", "湿     度", 360, 5880, 2415, 615, Plain, Font::DisplayCaption},
    {TextBox, "txtValue(2)", "PictureShow", "0", 3120, 5760, 2895, 780, Centred, Font::DisplayValue},
    {Label, "lblDanWei(4)", "PictureShow", "", 6240, 6000, 495, 495, Red, Font::DisplayCaption},
    {Label, "lblDanWei(7)", "PictureShow", "气     压", 360, 7080, 2535, 735, Plain, Font::DisplayCaption},
    {TextBox, "txtValue(3)", "PictureShow", "0", 3120, 6960, 2895, 780, Centred, Font::DisplayValue},

    // Device address.
    {Label, "Label2(7)", "Frame12", "将地址       改为", 360, 480, 1575, 255},
    {TextBox, "txtSetID(0)", "Frame12", "1", 960, 480, 435, 270},
    {TextBox, "txtSetID(1)", "Frame12", "1", 2280, 480, 555, 270},
    {Label, "Label2(13)", "Frame12", "地址值范围为：1-250", 360, 960, 1815, 255, Red},
    {Button, "cmdChangeID", "Frame12", "执行", 4080, 240, 1215, 495},
    {Button, "cmdReadAdd", "Frame12", "读地址", 4080, 840, 1215, 495},

    // Query buttons and cycle period.
    {Label, "Label8(4)", "Frame11", "定时时长(ms)", 960, 480, 1215, 255},
    {TextBox, "txtTimerSet", "Frame11", "1000", 2400, 480, 615, 270},
    {Button, "comDoOnce", "Frame11", "单次", 4320, 360, 1680, 600, Plain, Font::QueryButton},
    {Button, "cmdOneM", "Frame11", "循环", 6960, 360, 1920, 600, Plain, Font::QueryButton},
    {Button, "cmdStopOnce", "Frame11", "停止", 9840, 360, 1800, 600, Plain, Font::QueryButton},

    // Request and reply hex text.
    {Label, "Label1", "Frame1", "发送命令:", 120, 240, 855, 255},
    {TextBox, "txtCommand", "Frame1", "", 960, 240, 4575, 315},
    {Label, "Label7", "Frame1", "接收命令:", 120, 600, 855, 255},
    {MultiLineTextBox, "txtState", "Frame1", "", 960, 600, 10935, 855},

    // Port and baud rate.
    {Label, "Label3", "Frame5", "串口号", 120, 240, 615, 255},
    {Combo, "Combo1", "Frame5", kPortItems, 720, 240, 1095, 300},
    {Label, "Label5(2)", "Frame5", "波特率", 2040, 240, 615, 255},
    {Combo, "Combo2", "Frame5", "4800|9600|14400|19200", 2640, 240, 1095, 300},
    {Button, "cmdCom", "Frame5", "保存设置", 4080, 240, 1095, 495},

    // Link indicator and counters. Of the stacked images the last lies in front.
    {Picture, "Picture2", "Frame6", nullptr, 120, 240, 900, 255},
    {Image, "imgConnected", "Picture2", ":/indicator/green.png", 360, 0, 240, 240, Plain, Font::Window, kIndicatorTip},
    {Image, "ImgYellow", "Picture2", ":/indicator/yellow.png", 360, 0, 240, 240, Plain, Font::Window, kIndicatorTip},
    {Image, "imgNotConnected", "Picture2", ":/indicator/red.png", 360, 0, 225, 240, Plain, Font::Window, kIndicatorTip},
    {Label, "lblErrCounter", "Frame6", "0", 1200, 240, 855, 255, Centred | Opaque, Font::Window, "误码率"},
    {Line, "Line1", "Frame6", nullptr, 2040, 240, 120, 240}, // from (2160, 240) to (2040, 480)
    {Label, "lblCounter", "Frame6", "0", 2280, 240, 735, 255, Centred | Opaque, Font::Window, "测试统计"},

    // The five calibration parameters, with a red range hint beneath each row.
    {Label, "lblsetValue(0)", "Frame7", "量程缩放系数", 240, 360, 1215, 255},
    {TextBox, "txtsetValue(0)", "Frame7", "1.0000", 1680, 360, 975, 270, Centred},
    {Button, "cmdREAD(0)", "Frame7", "读出", 2760, 240, 1215, 495},
    {Button, "cmdSet(0)", "Frame7", "写入", 4080, 240, 1215, 495},
    {Label, "Label2(1)", "Frame7", "值范围为：0.2000-6.0000", 240, 720, 2175, 255, Red},
    {Label, "lblsetValue(1)", "Frame7", "偏移量", 240, 1080, 1095, 255},
    {TextBox, "txtsetValue(1)", "Frame7", "0.00", 1680, 1080, 975, 270, Centred},
    {Button, "cmdREAD(1)", "Frame7", "读出", 2760, 1080, 1215, 495},
    {Button, "cmdSet(1)", "Frame7", "设置", 4080, 1080, 1215, 495},
    {Label, "Label2(3)", "Frame7", "值范围为：1-1000，默认为500", 240, 1440, 2535, 255, Red},
    {Label, "lblsetValue(2)", "Frame7", "4mA时DA值", 240, 1920, 1095, 255},
    {TextBox, "txtsetValue(2)", "Frame7", "1", 1680, 1920, 975, 270, Centred},
    {Button, "cmdREAD(2)", "Frame7", "读出", 2760, 1800, 1215, 495},
    {Button, "cmdSet(2)", "Frame7", "设置", 4080, 1800, 1215, 495},
    {Label, "Label2(6)", "Frame7", "值范围：650-800", 240, 2400, 5295, 255, Red},
    {Label, "lblsetValue(3)", "Frame7", "20mA时DA值", 240, 2760, 1095, 255},
    {TextBox, "txtsetValue(3)", "Frame7", "1", 1680, 2760, 975, 270, Centred},
    {Button, "cmdREAD(3)", "Frame7", "读出", 2760, 2640, 1215, 495},
    {Button, "cmdSet(3)", "Frame7", "设置", 4080, 2640, 1215, 495},
    {Label, "Label2(0)", "Frame7", "值范围：3000-4095", 360, 3000, 5295, 255, Red},
    {Label, "lblsetValue(4)", "Frame7", "光照度量程", 240, 3360, 1095, 255},
    {TextBox, "txtsetValue(4)", "Frame7", "1", 1680, 3360, 975, 270, Centred},
    {Button, "cmdREAD(4)", "Frame7", "读出", 2760, 3240, 1215, 495},
    {Button, "cmdSet(4)", "Frame7", "设置", 4080, 3240, 1215, 495},
    {Label, "Label2(2)", "Frame7", "值范围：500-65535", 240, 3720, 5295, 255, Red},
};

const QColor kRed(255, 0, 0);
const QColor kWindowGrey(224, 224, 224);

// Makes the bare widget for one row and leaves name, geometry, font and colours to Build. The
// parent owns the result through Qt's object tree, so nothing here deletes it.
QWidget* Create(const Control& c, QWidget* parent)
{
    // A null text, as in the Picture and Line rows, becomes an empty string. The literals are
    // decoded as UTF-8, which the Chinese captions need.
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    const Qt::Alignment alignment = (c.style & Centred) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    switch (c.kind) {
    case Panel:
        return new PanelBox(text, parent);
    case Picture: {
        auto* box = new QFrame(parent);
        box->setFrameStyle((c.style & Sunken) ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
        return box;
    }
    case Label: {
        // Two rows carry Opaque, lblErrCounter and lblCounter, whose text is rewritten on serial
        // events and polling ticks.
        if (c.style & Opaque) {
            auto* label = new ChangingLabel(text, parent);
            label->setAlignment(alignment);
            return label;
        }
        auto* label = new QLabel(text, parent);
        label->setAlignment(alignment);
        return label;
    }
    case TextBox: {
        // Its text comes once its font is set (Build): laid out once, in that font.
        auto* box = new QLineEdit(parent);
        box->setAlignment(alignment);
        return box;
    }
    case MultiLineTextBox: {
        auto* box = new ReplyBox(parent);
        box->setPlainText(text);
        return box;
    }
    case Button:
        return new QPushButton(text, parent);
    case Combo: {
        auto* combo = new SelectionCombo(parent);
        combo->addItems(text.split(u'|'));
        // A QComboBox makes its first item current when it is filled. Clearing that leaves no port
        // or rate chosen until StartUp or the operator picks one; TakeSelectedPort asks for a port
        // while selectedIndex() is below 0.
        combo->setCurrentIndex(-1);
        return combo;
    }
    case Image: {
        return new ScaledImage(ResourcePng(text), parent);
    }
    case Line:
        return new LineControl(parent);
    }
    // Build uses the result without a null check, so a new kind needs a case above before a row
    // may use it.
    return nullptr;
}

} // namespace

std::span<const Control> Controls() { return kControls; }

// Works on its own copy, so the caller's palette is untouched and the caller has to apply the
// result. Roles other than these two, such as the text colours, come through unchanged.
QPalette Grey(QPalette palette)
{
    palette.setColor(QPalette::Window, kWindowGrey);
    palette.setColor(QPalette::Button, kWindowGrey);
    return palette;
}

void Build(QWidget* window)
{
    InstallAccessibleControls();
    // One style object serves all the single-line text boxes. QWidget::setStyle does not take
    // ownership, so the window is made its parent and frees it.
    auto* textBoxStyle = new TextBoxStyle;
    textBoxStyle->setParent(window);
    for (const Control& c : Controls()) {
        // findChild searches the whole tree below the window, so nested containers work:
        // PictureShow is found inside Frame2, and txtValue(0) is then created inside PictureShow.
        // The name of a container not yet created gives null and trips the assertion.
        QWidget* parent = c.container ? window->findChild<QWidget*>(QString::fromLatin1(c.container)) : window;
        Q_ASSERT(parent);
        QWidget* widget = Create(c, parent);
        widget->setObjectName(QString::fromLatin1(c.name));
        // For txtStationID, 840, 360, 495 and 270 twips become 56, 24, 33 and 18 pixels, counted
        // from the corner of Frame10. Qt clips a child to its parent: PictureShow is 193 pixels
        // high, so its row at 4680 twips, pixel 312, stays out of sight.
        widget->setGeometry(Px(c.left), Px(c.top), Px(c.width), Px(c.height));
        // The window's font and grey pass down to every control; only other
        // ones are set (each set font costs the start-up a font lookup).
        if (c.font != Font::Window)
            widget->setFont(WindowFont(c.font));
        if (c.kind == TextBox)
            static_cast<QLineEdit*>(widget)->setText(QString::fromUtf8(c.text));
        // Starts from the palette the widget already has, so what it inherits is kept and only the
        // text colour changes. WindowText is the role a label draws its text with, and the table
        // uses Red on Label rows only.
        if (c.style & Red) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::WindowText, kRed);
            widget->setPalette(palette);
        }
        // Panels, pictures, images, text boxes and the counters fill their own
        // background, so what changes in them repaints without everything
        // beneath it. Other labels stay transparent: some overlap the buttons
        // above them.
        const bool opaque = c.kind == Panel || c.kind == Picture || c.kind == Image || c.kind == TextBox;
        widget->setAutoFillBackground(opaque || (c.style & Opaque));
        if (c.kind == TextBox)
            widget->setStyle(textBoxStyle);
        if (c.tooltip)
            widget->setToolTip(QString::fromUtf8(c.tooltip));
        // PictureShow starts hidden, and the controls inside it stay out of sight until StartUp
        // shows it, even though they are marked visible here.
        widget->setVisible(!(c.style & Hidden));
    }
}

} // namespace layout
