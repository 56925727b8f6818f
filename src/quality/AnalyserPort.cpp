#include "AnalyserPort.h"

#include "Error.h"

#include <QSerialPort>

namespace lactora::quality {

namespace {

// No analyser writes a line this long: bytes beyond it without a line end are noise, and
// would otherwise pile up for as long as the port is open.
const qsizetype kLongestLine = 1024;

qsizetype firstLineEnd(const QByteArray &bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\r')
            return i;
    return -1;
}

} // namespace

AnalyserPort::AnalyserPort(const AnalyserFormat &format, QObject *parent)
    : QObject(parent), format_(format), port_(new QSerialPort(this)) {
    connect(port_, &QSerialPort::readyRead, this, &AnalyserPort::readAvailable);
}

AnalyserPort::~AnalyserPort() = default;

void AnalyserPort::open(const QString &portName, int baud) {
    close();
    port_->setPortName(portName);
    port_->setBaudRate(baud);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Analizörün bağlı olduğu %1 bağlantı noktası açılamadı. Bağlantıyı ve "
                                   "\"Ayarlar\"daki bağlantı noktasını denetleyiniz.")
                        .arg(portName),
                    port_->errorString());
}

void AnalyserPort::close() {
    if (port_->isOpen())
        port_->close();
    pending_.clear();
}

bool AnalyserPort::isOpen() const {
    return port_->isOpen();
}

void AnalyserPort::readAvailable() {
    pending_ += port_->readAll();
    // "\r\n", "\n" and "\r" all end a line; the empty line between "\r" and "\n" is passed over.
    for (qsizetype end = firstLineEnd(pending_); end >= 0; end = firstLineEnd(pending_)) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        takeLine(line);
    }
    if (pending_.size() > kLongestLine) {
        const QByteArray noise = pending_.left(80);
        pending_.clear();
        emit lineRefused(QString::fromLatin1(noise),
                         QStringLiteral("Satır sonu gelmeden çok uzun veri geldi; atıldı."));
    }
}

void AnalyserPort::takeLine(const QByteArray &bytes) {
    // Analysers write ASCII; anything else is shown as it came rather than refused here.
    const QString line = QString::fromUtf8(bytes);
    const AnalyserLineResult r = parseAnalyserLine(format_, line);
    if (r.isEmpty)
        return;
    if (r.reading)
        emit readingReceived(*r.reading);
    else
        emit lineRefused(line, r.error);
}

} // namespace lactora::quality
