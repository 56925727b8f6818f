#pragma once

#include "AnalyserLine.h"

#include <QByteArray>
#include <QObject>

class QSerialPort;

namespace lactora::quality {

// An analyser sending its lines over a serial port as it measures samples. Bytes are
// gathered until a line ends (a line may come in several pieces), and each line is read in
// the company's layout: a reading is announced, a line that is none is announced with why.
class AnalyserPort : public QObject {
    Q_OBJECT
public:
    explicit AnalyserPort(const AnalyserFormat &format, QObject *parent = nullptr);
    ~AnalyserPort() override;

    // Opens the port for reading; throws an Error with the Turkish reason when it cannot.
    void open(const QString &portName, int baud);
    void close();
    bool isOpen() const;

signals:
    void readingReceived(const lactora::quality::AnalyserReading &reading);
    void lineRefused(const QString &line, const QString &reason);

private:
    void readAvailable();
    void takeLine(const QByteArray &bytes);

    AnalyserFormat format_;
    QSerialPort *port_;
    QByteArray pending_;
};

} // namespace lactora::quality

Q_DECLARE_METATYPE(lactora::quality::AnalyserReading)
