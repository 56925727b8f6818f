#pragma once

// Two pseudo-terminals joined by socat, standing for a serial cable: the program opens one
// end as its port, the test writes what the analyser sends into the other.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace lactora::test {

class PtyPair {
public:
    static bool available() { return !QStandardPaths::findExecutable("socat").isEmpty(); }

    // Starts socat; false when the ends did not appear.
    bool start() {
        if (!dir_.isValid())
            return false;
        socat_.start(
            QStandardPaths::findExecutable("socat"),
            {"-d", "-d", "pty,raw,echo=0,link=" + programEnd(), "pty,raw,echo=0,link=" + analyserEnd()});
        if (!socat_.waitForStarted())
            return false;
        // socat makes the links once both terminals are up.
        for (int i = 0; i < 500 && !(QFile::exists(programEnd()) && QFile::exists(analyserEnd())); ++i)
            QTest::qWait(20);
        analyser_.setFileName(analyserEnd());
        return analyser_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~PtyPair() {
        analyser_.close();
        if (socat_.state() != QProcess::NotRunning) {
            socat_.terminate();
            socat_.waitForFinished();
        }
    }

    QString programEnd() const { return dir_.filePath("program"); }
    QString analyserEnd() const { return dir_.filePath("analyser"); }
    // What the analyser sends, at once.
    bool send(const QByteArray &bytes) { return analyser_.write(bytes) == bytes.size() && analyser_.flush(); }

private:
    QTemporaryDir dir_;
    QProcess socat_;
    QFile analyser_;
};

} // namespace lactora::test
