// The screenshot program on a fresh demo installation: one picture per window class.
#include <QImage>
#include <QProcess>
#include <QtTest>

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void picturesOfEveryWindow() {
        QTemporaryDir dir;
        // The tools are looked for in a bin directory beside the test's own, so the build must put
        // them there.
        const QString bin = QDir(QCoreApplication::applicationDirPath()).filePath("../bin");
        const QString prog = dir.filePath("program");
        QProcess setup;
        setup.start(QDir(bin).filePath("lactora-setup"),
                    {"--program-dir", prog, "--db-dir", dir.filePath("data"), "--user", "DEMO", "--demo"});
        QVERIFY(setup.waitForStarted());
        setup.write("demo\n");
        // The password arrives on standard input; closing the channel tells the tool that no more
        // is coming.
        setup.closeWriteChannel();
        QVERIFY(setup.waitForFinished(120000));
        QCOMPARE(setup.exitCode(), 0);
        // The templates travel with the program.
        QDir().mkpath(prog + "/Rapor");
        for (const QString &f : QDir(bin + "/Rapor").entryList({"*.fr3"}))
            QFile::copy(bin + "/Rapor/" + f, prog + "/Rapor/" + f);

        QProcess screens;
        screens.start(QDir(bin).filePath("lactora-screens"),
                      {"--program-dir", prog, "--out", dir.filePath("out")});
        // waitForFinished is also false when the program never started, so no separate start check
        // is needed.
        QVERIFY(screens.waitForFinished(180000));
        QVERIFY2(screens.exitCode() == 0, screens.readAllStandardError().constData());
        for (const char *name : {"TFrm_Giris", "TFRMANAFORM", "TFrm_Tanimlar", "TFRMHAKKINDA", "HelpWindow",
                                 "FirstStartWizard"}) {
            // A missing or unreadable file gives a null image, and the failure then names the
            // window.
            const QImage img(dir.filePath(QString("out/%1.png").arg(name)));
            QVERIFY2(!img.isNull(), name);
            QVERIFY(img.width() > 200 && img.height() > 150);
        }
    }
};

// No window is opened in this process, and QImage needs no GUI application.
QTEST_GUILESS_MAIN(TestScreens)
#include "tst_screens.moc"
