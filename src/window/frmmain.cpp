/*
 * Builds the window, looks up its controls by object name, wires signals to handlers and then runs
 * start-up. The steps depend on each other: the layout creates the controls, BindControls fills
 * the member pointers from them, and ConnectEvents connects through those pointers. From then on
 * control enters through button clicks, the port combo box, Timer2 and OnComm, each leading to a
 * frmMain method.
 */
#include "window/frmmain.h"

#include "window/layout/branding.h"
#include "window/layout/changing_label.h"
#include "window/layout/reply_box.h"
#include "window/layout/resource_png.h"
#include "window/layout/scaled_image.h"
#include "window/layout/selection_combo.h"
#include "window/layout/window_fonts.h"
#include "window/layout/window_layout.h"
#include "window/message_box.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

// The pictures live in the window's static library, which the linker would
// otherwise leave out.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace {

// Gives the object name of one element of a control array: Indexed("txtValue", 2) is
// "txtValue(2)".
QString Indexed(const char* name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

} // namespace

frmMain::frmMain(const QString& programDirectory, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      programDirectory_(programDirectory)
{
    // Must run before the first ":/" path is read, here the window icon.
    LoadResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(branding::WindowCaption());
    setWindowIcon(QIcon(ResourcePng(QStringLiteral(":/icon/luxtool.png"))));
    setFont(WindowFont(layout::Font::Window));
    setPalette(layout::Grey(palette()));
    setAutoFillBackground(true);

    layout::Build(this);
    findChild<QLabel*>(QStringLiteral("Label4"))->setText(branding::FooterText());
    BindControls();

    // No layout: resizing the window moves and resizes no control.
    resize(layout::Px(layout::kFormWidth), layout::Px(layout::kFormHeight));
    // Follows the resize because rect() has to hold the final size; without a screen the window
    // keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Qt's default coarse timer may be off by 5 percent, which is 50 ms in a cycle of 1000 ms.
    Timer2.setTimerType(Qt::PreciseTimer);
    // Set before start-up runs, so that a port opened there already resolves its COMn link in this
    // directory.
    MSComm1.setPortDirectory(programDirectory_);
    ConnectEvents();
    StartUp();
}

frmMain::~frmMain() = default;

void frmMain::BindControls()
{
    // W comes from the member pointer's type, so a control must match in both class and name;
    // otherwise the pointer is null and a debug build stops here, printing the name.
    const auto find = [this]<typename W>(W*& control, const QString& name) {
        control = findChild<W*>(name);
        Q_ASSERT_X(control, "frmMain", qPrintable(name));
    };
    find(PictureShow, QStringLiteral("PictureShow"));
    find(txtStationID, QStringLiteral("txtStationID"));
    find(txtFunID, QStringLiteral("txtFunID"));
    find(txtStartID, QStringLiteral("txtStartID"));
    find(txtDataLength, QStringLiteral("txtDataLength"));
    find(txtTimerSet, QStringLiteral("txtTimerSet"));
    find(txtCommand, QStringLiteral("txtCommand"));
    find(txtState, QStringLiteral("txtState"));
    find(Combo1, QStringLiteral("Combo1"));
    find(Combo2, QStringLiteral("Combo2"));
    find(imgNotConnected, QStringLiteral("imgNotConnected"));
    find(ImgYellow, QStringLiteral("ImgYellow"));
    find(imgConnected, QStringLiteral("imgConnected"));
    find(lblErrCounter, QStringLiteral("lblErrCounter"));
    find(lblCounter, QStringLiteral("lblCounter"));
    for (int i = 0; i < int(txtValue.size()); ++i)
        find(txtValue[i], Indexed("txtValue", i));
    for (int i = 0; i < int(txtSetID.size()); ++i)
        find(txtSetID[i], Indexed("txtSetID", i));
    for (int i = 0; i < int(txtsetValue.size()); ++i)
        find(txtsetValue[i], Indexed("txtsetValue", i));
    // The combo boxes open with their default texts and no item selected.
    Combo1->setEditText(QStringLiteral("COM4"));
    Combo2->setEditText(QStringLiteral("19200"));
}

void frmMain::ConnectEvents()
{
    connect(Combo1, &SelectionCombo::clicked, this, &frmMain::SelectPort);
    connect(&Timer2, &QTimer::timeout, this, &frmMain::CycleTick);
    connect(&MSComm1, &MSComm::OnComm, this, &frmMain::HandleCommEvent);
    const std::pair<const char*, void (frmMain::*)()> buttons[] = {
        {"cmdCom", &frmMain::SaveSerialSettings},
        {"comDoOnce", &frmMain::QueryOnce},
        {"cmdOneM", &frmMain::StartCycle},
        {"cmdStopOnce", &frmMain::StopCycle},
        {"cmdReadAdd", &frmMain::ReadAddress},
        {"cmdChangeID", &frmMain::ChangeAddress},
    };
    for (const auto& [name, handler] : buttons)
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, handler);
    for (int row = 0; row < int(txtsetValue.size()); ++row) {
        // row is captured by value, since the loop variable is gone when a click comes; each
        // button keeps its own number, 0 to 4.
        connect(findChild<QPushButton*>(Indexed("cmdREAD", row)), &QPushButton::clicked, this,
                [this, row] { ReadParameter(row); });
        connect(findChild<QPushButton*>(Indexed("cmdSet", row)), &QPushButton::clicked, this,
                [this, row] { WriteParameter(row); });
    }
}

QString frmMain::FrontIndicator() const
{
    // raise() moves a widget to the end of its parent's children.
    const QObjectList& stack = imgConnected->parent()->children();
    // Searches from the topmost child down, passing over siblings of other classes; after
    // BringToFront(imgConnected) the first hit is "imgConnected".
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if (auto* image = qobject_cast<ScaledImage*>(*it))
            return image->objectName();
    return {};
}

// Hides no other image: the stacking order alone tells which indicator is current, and
// FrontIndicator reads it back.
void frmMain::BringToFront(ScaledImage* image) { image->raise(); }

void frmMain::Message(const QString& text) { ShowMessage(this, {text, false, QString()}); }
