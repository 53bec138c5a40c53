#pragma once

// The window after a start-up with comm.set "3,9600": COM3 open on a
// pseudo-terminal whose far side the test plays, every message box recorded.
#include "open_window.h"

struct LinkedWindow : OpenWindow {
    BoxRecorder boxes;

    // The far side answers. A reply shorter than the receive threshold would
    // never raise an event, so the threshold comes down to its length first.
    // True once the window has handled it.
    bool reply(const QByteArray& bytes)
    {
        MSComm& comm = window->SerialControl();
        if (bytes.size() < comm.RThreshold())
            comm.setRThreshold(int(bytes.size()));
        const std::int32_t events = window->State().RecvCount;
        pty.write(bytes);
        return WaitUntil([&] { return window->State().RecvCount > events; });
    }

    // Marks the two hex text boxes, so a test can see whether a request touched them.
    void markHexBoxes()
    {
        SetText(*window, "txtCommand", kUntouched);
        Control<ReplyBox>(*window, "txtState")->setPlainText(kUntouched);
    }
    static inline const QString kUntouched = QStringLiteral("untouched");

    // A read of row 0 left awaiting its reply, for a refused request to leave alone.
    void readRowZero()
    {
        Click(*window, "cmdREAD(0)");
        QCOMPARE(pty.waitForBytes(8), QByteArray::fromHex("010300010001D5CA"));
        markHexBoxes();
    }
    // What a refused request must leave as it was.
    void expectReadRowZeroPending()
    {
        const WindowState& state = window->State();
        QCOMPARE(int(state.CmdType), 2);
        QCOMPARE(int(state.ParamIndex), 0);
        QCOMPARE(window->SerialControl().RThreshold(), 7);
        QCOMPARE(TextOf(*window, "txtCommand"), kUntouched);
        QCOMPARE(TextOf(*window, "txtState"), kUntouched);
        QCOMPARE(window->FrontIndicator(), QStringLiteral("ImgYellow"));
    }
};

inline const QString kReadRowZeroText = QStringLiteral("01 03 00 01 00 01 D5 CA ");
