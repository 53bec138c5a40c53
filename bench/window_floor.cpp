// The floor of the window's cost per reply and of its share of a query's
// latency: the least a Qt Widgets program does to put on the screen what the
// window shows per poll, over the same line. One top-level widget of the
// window's size with no controls (a flat background where the window has its
// panels), a QSerialPort at 9600 8N1, and per poll the same two frames with
// the same rectangles as the window repaints them (found by logging the
// window's paint events): after the request the yellow indicator, the request
// count and the reply box emptied; after the reply the green indicator, the
// reply count, the reply's hex text and the 36-point value. Every picture and
// glyph is made once at start; a poll only copies them. It prints "name value"
// lines as bench_window does:
//   bench_window_floor poll DEVICE PERIOD_MS SECONDS
//   bench_window_floor latency DEVICE COUNT
#include "offscreen.h"
#include "polling_report.h"

#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <iostream>
#include <optional>
#include <string>

namespace {

using bench::MonotonicNs;
using bench::Print;
using bench::RunFor;

// The window's size and the places of what it repaints per poll, in the
// window's pixels (its paint events' rectangles, mapped to the window).
constexpr QSize kWindowSize{834, 653};
constexpr QRect kIndicator{456, 88, 16, 16};
constexpr QRect kRequestCount{581, 88, 34, 17};
constexpr QRect kReplyCount{513, 88, 34, 17};
constexpr QRect kReplyLine{73, 556, 138, 20}; // the reply box's first line, as the window repaints it
constexpr QRect kValue{128, 136, 193, 52};    // the value box with its frame
constexpr QRect kButton{288, 420, 112, 40};   // 单次, away from what a poll repaints

const QByteArray kRequest = QByteArray::fromHex("010300000001840A");
constexpr int kReplyLength = 7;

const QColor kBackground{0xf0, 0xf0, 0xf0};

// The glyphs of a font drawn once into pictures; a text is then drawn by
// copying them side by side, with no layout or shaping.
class Glyphs {
public:
    Glyphs(const QFont& font, const QString& characters) : metrics_(font)
    {
        for (const QChar c : characters) {
            QImage glyph(metrics_.horizontalAdvance(c), metrics_.height(), QImage::Format_ARGB32_Premultiplied);
            glyph.fill(Qt::transparent);
            QPainter painter(&glyph);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(0, metrics_.ascent(), QString(c));
            pictures_.insert(c, glyph);
        }
    }

    void DrawCentred(QPainter& painter, const QRect& box, const QString& text) const
    {
        int width = 0;
        for (const QChar c : text)
            width += pictures_.value(c).width();
        DrawFrom(painter, {box.left() + (box.width() - width) / 2, box.top() + (box.height() - metrics_.height()) / 2},
                 text);
    }

    void DrawFrom(QPainter& painter, QPoint at, const QString& text) const
    {
        for (const QChar c : text) {
            const QImage glyph = pictures_.value(c);
            painter.drawImage(at, glyph);
            at.rx() += glyph.width();
        }
    }

private:
    QFontMetrics metrics_;
    QHash<QChar, QImage> pictures_;
};

QFont Font(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QImage Dot(const QColor& colour)
{
    QImage dot(kIndicator.size(), QImage::Format_ARGB32_Premultiplied);
    dot.fill(kBackground);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(dot.rect().adjusted(1, 1, -1, -1));
    return dot;
}

class Floor : public QWidget {
public:
    explicit Floor(const QString& device)
        : small_(Font(QStringLiteral("Noto Sans Mono CJK SC"), 9), QStringLiteral("0123456789ABCDEF ")),
          large_(Font(QStringLiteral("Noto Serif CJK SC"), 36), QStringLiteral("0123456789.-"))
    {
        setAttribute(Qt::WA_OpaquePaintEvent); // it fills what it paints: no background filled first
        resize(kWindowSize);
        button_.setGeometry(kButton);
        connect(&button_, &QPushButton::clicked, this, &Floor::Request);
        port_.setPortName(device);
        port_.setBaudRate(QSerialPort::Baud9600);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        connect(&port_, &QSerialPort::readyRead, this, &Floor::Read);
    }

    bool Open() { return port_.open(QIODevice::ReadWrite); }
    QPushButton& Button() { return button_; }
    long Requests() const { return requests_; }

    // Clears the value box, so that the next reply changes it.
    void BlankValue()
    {
        value_.clear();
        update(kValue);
    }

    // When the value was last set from a reply, and when it was next painted.
    std::optional<std::int64_t> valueSetAt, valuePaintedAt;

    // Runs the event loop until the value box has been painted with a reply's value.
    bool WaitValuePainted(int timeoutMs)
    {
        QEventLoop loop;
        waiting_ = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!valuePaintedAt)
            loop.exec();
        waiting_ = nullptr;
        return valuePaintedAt.has_value();
    }

    void Request()
    {
        port_.write(kRequest);
        port_.flush(); // out before the frame is painted
        ++requests_;
        replyText_.clear();
        heard_.clear();
        requestOut_ = true;
        update(kIndicator);
        update(kRequestCount);
        update(kReplyLine);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRegion& region = event->region();
        if (event->rect() == rect()) // the first frame: the window at rest
            painter.fillRect(rect(), kBackground);
        if (region.intersects(kIndicator))
            painter.drawImage(kIndicator.topLeft(), requestOut_ ? yellow_ : green_);
        if (region.intersects(kRequestCount))
            Count(painter, kRequestCount, requests_);
        if (region.intersects(kReplyCount))
            Count(painter, kReplyCount, replies_);
        if (region.intersects(kReplyLine)) {
            painter.fillRect(kReplyLine, Qt::white);
            small_.DrawFrom(painter, kReplyLine.topLeft() + QPoint(2, 2), replyText_);
        }
        if (region.intersects(kValue)) {
            painter.fillRect(kValue, Qt::white);
            painter.setPen(Qt::gray);
            painter.drawRect(kValue.adjusted(0, 0, -1, -1));
            large_.DrawCentred(painter, kValue, value_);
            if (valueSetAt && !valuePaintedAt) {
                valuePaintedAt = MonotonicNs();
                if (waiting_)
                    QTimer::singleShot(0, waiting_, &QEventLoop::quit); // after the frame is sent
            }
        }
    }

private:
    void Count(QPainter& painter, const QRect& box, long count) const
    {
        painter.fillRect(box, kBackground);
        small_.DrawCentred(painter, box, QString::number(count));
    }

    void Read()
    {
        heard_ += port_.readAll();
        if (heard_.size() < kReplyLength)
            return;
        ++replies_;
        // " 01 03 …", as the window writes it
        replyText_ = u' ' + QString::fromLatin1(heard_.left(kReplyLength).toHex(' ').toUpper());
        value_ = QString::number((quint8(heard_[3]) << 8) | quint8(heard_[4]));
        valueSetAt = MonotonicNs();
        heard_.clear();
        requestOut_ = false;
        update(kIndicator);
        update(kReplyCount);
        update(kReplyLine);
        update(kValue);
    }

    const QImage yellow_ = Dot(Qt::yellow);
    const QImage green_ = Dot(Qt::green);
    Glyphs small_, large_;
    QPushButton button_{QStringLiteral("单次"), this};
    QSerialPort port_;
    QByteArray heard_;
    long requests_ = 0, replies_ = 0;
    bool requestOut_ = false; // the indicator yellow
    QString replyText_, value_;
    QEventLoop* waiting_ = nullptr;
};

void Poll(Floor& floor, int periodMs, int seconds)
{
    std::vector<std::int64_t> ticks;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(periodMs);
    QObject::connect(&timer, &QTimer::timeout, &floor, [&] {
        ticks.push_back(MonotonicNs());
        floor.Request();
    });
    bench::PollAndReport(
        periodMs, seconds, [&] { timer.start(); },
        [&] {
            timer.stop();
            return floor.Requests();
        },
        ticks);
}

void Latency(Floor& floor, int count)
{
    bench::PressAndReport(
        count, [&] { floor.BlankValue(); },
        [&](int giveUpMs) -> std::optional<bench::ValueShown> {
            floor.valueSetAt.reset();
            floor.valuePaintedAt.reset();
            floor.Button().click();
            if (!floor.WaitValuePainted(giveUpMs))
                return std::nullopt;
            return bench::ValueShown{*floor.valueSetAt, *floor.valuePaintedAt};
        });
}

int Usage()
{
    std::cerr << "usage: bench_window_floor poll DEVICE PERIOD_MS SECONDS | latency DEVICE COUNT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bench::UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3)
        return Usage();
    Floor floor(arguments[1]);
    if (!floor.Open()) {
        std::cerr << "bench_window_floor: cannot open " << arguments[1].toStdString() << "; check the device.\n";
        return 1;
    }
    floor.show();
    if (!QTest::qWaitForWindowExposed(&floor))
        return 1;
    const QString mode = arguments[0];
    const int number = arguments[2].toInt();
    if (mode == "poll" && arguments.size() == 4)
        Poll(floor, number, arguments[3].toInt());
    else if (mode == "latency" && arguments.size() == 3)
        Latency(floor, number);
    else
        return Usage();
    return 0;
}
