// libFuzzer entry: reads arbitrary bytes as a template and fills what loads.
#include "reportengine/DataSource.h"
#include "reportengine/LayoutEngine.h"
#include "reportengine/TemplateModel.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {
// Swallows Qt's messages, which broken templates would otherwise print on run after run.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Must come before the application object is created, since Qt chooses its platform plugin
    // there; offscreen needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quiet);
    static QGuiApplication app(*argc, *argv); // fonts need a GUI application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    rpt::ReportTemplate t;
    QString error;
    if (!t.loadFromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &error))
        return 0;
    (void)t.toXml();
    // The rows mix integer, fraction, null and empty text.
    rpt::MemoryDataSource rows({"A", "B"}, {{1, "x"}, {2.5, QString()}, {QVariant(), "zz"}});
    rpt::DataSourceMap sources{{"fr_ru", &rows}};
    int budget = 0;
    // The callback turns false at its 50th call or at 200 pages, which bounds the time one input
    // can take.
    rpt::LayoutEngine engine(t, sources, {},
                             [&](int, int, int pages) { return ++budget < 50 && pages < 200; });
    rpt::PreparedReport out;
    engine.run(out, &error);
    return 0;
}
