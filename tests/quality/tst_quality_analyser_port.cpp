// The analyser on a serial port: recorded lines played through a pseudo-terminal pair, as an
// analyser sends them, with a line coming in two pieces, noise, the other decimal mark and a
// line that never ends.
#include "AnalyserPort.h"
#include "Error.h"

#include "PtyPair.h"

#include <QtTest>

using namespace lactora;
using namespace lactora::quality;

namespace {

// Joins a reading into one string, so a single comparison covers all six fields. An absent value
// becomes "-", which keeps it apart from a measured zero: "0,00" for added water comes out as
// "0.00".
QString described(const AnalyserReading &r) {
    const auto text = [](const std::optional<Decimal> &d) { return d ? d->toString() : QStringLiteral("-"); };
    return QStringList{r.producer,
                       text(r.reading.fat),
                       text(r.reading.protein),
                       text(r.reading.solidsNotFat),
                       text(r.reading.density),
                       text(r.reading.addedWater)}
        .join(u'|');
}

} // namespace

// One port stays open for all the rows, so bytes a row left unfinished would run into the next
// one. Each row therefore ends with a line end, or with data the port throws away.
class TestAnalyserPort : public QObject {
    Q_OBJECT
    std::unique_ptr<test::PtyPair> cable;
    std::unique_ptr<AnalyserPort> port;
    QStringList events;

private slots:
    // A skip here skips every test of the class, since none can run without the pair.
    void initTestCase() {
        if (!test::PtyPair::available())
            QSKIP("socat is not installed");
        cable = std::make_unique<test::PtyPair>();
        QVERIFY(cable->start());
        port = std::make_unique<AnalyserPort>(AnalyserFormat{});
        // Readings and refusals go into the same list, so their order is checked as well. Both are
        // connected before the port opens.
        connect(port.get(), &AnalyserPort::readingReceived, this,
                [this](const AnalyserReading &r) { events << "okundu " + described(r); });
        connect(port.get(), &AnalyserPort::lineRefused, this,
                [this](const QString &, const QString &why) { events << "reddedildi " + why; });
        port->open(cable->programEnd(), 9600);
        QVERIFY(port->isOpen());
    }
    // The port closes its end before the pair behind it is taken down.
    void cleanupTestCase() {
        port.reset();
        cable.reset();
    }
    // Runs before each data row too, so a row sees just its own events.
    void init() { events.clear(); }

    void linesPlayed_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one line") << QList<QByteArray>{"12;3,75;3,21;8,60;1,0310;0,00\r\n"}
                                  << QStringList{"okundu 12|3.75|3.21|8.60|1.0310|0.00"};
        // Both "\r\n" and "\n" end a line, and one arrival may hold several lines. "3,9" is
        // reported with two decimals, as 3.90.
        QTest::newRow("two lines at once")
            << QList<QByteArray>{"7;3,9;3,3;;;\r\n8;4,1;3,4;;;\n"}
            << QStringList{"okundu 7|3.90|3.30|-|-|-", "okundu 8|4.10|3.40|-|-|-"};
        // The cut falls inside a number: "3,8" and "0" must be joined to 3,80 before the line is
        // read.
        QTest::newRow("a line in two pieces")
            << QList<QByteArray>{"12;3,8", "0;3,30;;;\r\n"} << QStringList{"okundu 12|3.80|3.30|-|-|-"};
        // The eight bytes hold no semicolon, so they count as one field.
        QTest::newRow("noise") << QList<QByteArray>{QByteArray("\x02\xff@@#\x7f\r\n", 8)}
                               << QStringList{"reddedildi Satırda 1 alan var, 6 alan bekleniyor."};
        // One wrong mark refuses the whole line, though its protein is well written.
        QTest::newRow("the other decimal mark")
            << QList<QByteArray>{"12;3.75;3,21;;;\r\n"}
            << QStringList{"reddedildi Yağ %: \"3.75\" ondalık işareti olarak nokta kullanıyor, ayarlarda "
                           "virgül seçili."};
        // A refused line doesn't spoil the one after it. The second ends in a bare "\r", which
        // must be enough.
        QTest::newRow("cut short, then whole")
            << QList<QByteArray>{"12;3,75\r\n13;3,60;3,10;;;\r"}
            << QStringList{"reddedildi Satırda 2 alan var, 6 alan bekleniyor.", "okundu 13|3.60|3.10|-|-|-"};
        // Empty lines give neither a reading nor a refusal.
        QTest::newRow("blank lines between")
            << QList<QByteArray>{"\r\n\r\n14;3,5;3,0;;;\n\n"} << QStringList{"okundu 14|3.50|3.00|-|-|-"};
        // 1100 bytes without a line end are refused once.
        QTest::newRow("no line end for long")
            << QList<QByteArray>{QByteArray(1100, 'x')}
            << QStringList{"reddedildi Satır sonu gelmeden çok uzun veri geldi; atıldı."};
    }
    void linesPlayed() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, expected);
        for (const QByteArray &piece : pieces) {
            QVERIFY(cable->send(piece));
            // Each piece arrives on its own, as a slow line does.
            QTest::qWait(50);
        }
        // Waits for the events, which come through the event loop, and compares the whole list.
        QTRY_COMPARE(events, expected);
    }

    // Opening a missing port must throw, with the port's name in the message. Only the start of
    // the text is compared, so more may follow it.
    void missingPortSaidInTurkish() {
        AnalyserPort other(AnalyserFormat{});
        try {
            other.open(cable->programEnd() + "-yok", 9600);
            QFAIL("opened a port that is not there");
        } catch (const Error &e) {
            QVERIFY(e.message().startsWith("Analizörün bağlı olduğu " + cable->programEnd() + "-yok" +
                                           " bağlantı noktası açılamadı."));
        }
    }
};

QTEST_MAIN(TestAnalyserPort)
#include "tst_quality_analyser_port.moc"
