#pragma once

#include <QByteArray>
#include <QString>

// A real pseudo-terminal for tests: the program under test opens the slave
// side (through a COMn link), the test plays the far end of the line on the
// master side. Both sides are raw. The pair keeps a slave descriptor of its
// own, so the line does not hang up when the program closes its port.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isOpen() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }

    // Makes directory/COMn a symlink to the slave side.
    bool link(const QString& directory, int n) const;
    // What the program has set the line to, in the form "9600,N,8,1".
    QString lineSettings() const;

    // The far end of the line. Writing runs the event loop while the line is
    // full, so that the program can read; it gives up after a few seconds.
    void write(const QByteArray& bytes);
    QByteArray readAvailable();
    // Waits, running the event loop, until count bytes have arrived (or the
    // timeout) and returns what arrived.
    QByteArray waitForBytes(int count, int timeoutMs = 3000);
    // Everything that arrives within ms, running the event loop meanwhile.
    QByteArray collectFor(int ms);

    // Closes both sides, as a pulled adapter does.
    void hangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};
