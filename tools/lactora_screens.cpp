// Opens the program's windows offscreen on an installation and writes one PNG per window,
// named after the window's class, so that the screens can be seen without a display.
#include "AppContext.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "Error.h"
#include "FirstStartWizard.h"
#include "Help.h"
#include "MessageBox.h"
#include "Screens.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFRMHAKKINDA.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Giris.h"
#include "TFrm_Mustahsil_Makbuzlari.h"
#include "TFrm_Tanimlar.h"
#include "Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <cstdio>

using namespace lactora;

namespace lactora::screens {

bool save(QWidget *w, const QString &dir) {
    w->show();
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(w->objectName() + QStringLiteral(".png"));
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "yazıldı:" : "YAZILAMADI:", qPrintable(path));
    return ok;
}

} // namespace lactora::screens

namespace {

// Moves the main window to an account that has purchases in the current month.
void selectBusyAccount(TFrm_DataModule &dm) {
    Dataset *mevki = dm.Tbl_Mevki_Liste;
    for (int r = 0; r < mevki->rowCount(); ++r) {
        mevki->setCurrentRow(r);
        Dataset *cari = dm.Tbl_Cari_Liste;
        cari->fetchAll();
        for (int c = 0; c < cari->rowCount(); ++c) {
            cari->setCurrentRow(c);
            if (dm.Tbl_Alis_Liste->rowCount() > 2 && dm.Tbl_Satis_Liste->rowCount() > 0)
                return;
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Programın pencerelerinin resimlerini çeker."));
    p.addHelpOption();
    QCommandLineOption programDir(QStringLiteral("program-dir"), QStringLiteral("Programın dizini."),
                                  QStringLiteral("DIR"));
    QCommandLineOption outDir(QStringLiteral("out"), QStringLiteral("Resimlerin yazılacağı dizin."),
                              QStringLiteral("DIR"));
    p.addOptions({programDir, outDir});
    p.process(app);
    if (!p.isSet(programDir) || !p.isSet(outDir)) {
        std::fprintf(stderr, "%s\n", qPrintable(p.helpText()));
        return 2;
    }
    const QString out = p.value(outDir);
    QDir().mkpath(out);
    // A message box would wait for a person: record it and go on.
    ui::MessageBox::setTestHandler([](const ui::MessageBox::Shown &s) {
        std::fprintf(stderr, "mesaj: %s\n", qPrintable(s.text));
        return QMessageBox::Ok;
    });

    AppContext context;
    context.programDir = QDir(p.value(programDir)).absolutePath();
    TFrm_DataModule_Firma firma;
    TFrm_DataModule dm;
    TFrm_DataModule_Rapor rapor(dm, context.programDir);
    context.firma = &firma;
    context.dm = &dm;
    context.rapor = &rapor;
    ui::installTurkishTranslations(app);
    bool ok = true;
    try {
        TFrm_Giris login(context, {});
        ok &= screens::save(&login, out);
        // The screens need the data, not the password: open the first company directly.
        Dataset *firmalar = firma.Tbl_Firmalar;
        if (!firmalar->isOpen() || firmalar->isEmpty())
            throw Error(QStringLiteral("Kayıtlı şirket yok."));
        dm.openCompany(context.database, firmalar->value(QStringLiteral("DATA_YOL")).toString());
        // The status bar names the user of the login: the first one.
        firma.Tbl_Kullanicilar->open();
        login.hide();

        TFRMANAFORM main(context);
        main.setAttribute(Qt::WA_DeleteOnClose, false);
        main.resize(1280, 800);
        main.show();
        QApplication::processEvents();
        main.resize(1280, 800);
        selectBusyAccount(dm);
        ok &= screens::save(&main, out);

        ok &= screens::masterData(main, out);
        ok &= screens::movements(main, out);

        TFrm_Tanimlar tanimlar(context, &main);
        ok &= screens::save(&tanimlar, out);
        tanimlar.btnIptalClick();
        TFrm_Mustahsil_Makbuzlari makbuzlar(context, firmalar->value(QStringLiteral("FIRMA_KODU")).toString(),
                                            QString(), main.tarih1()->date(), main.tarih2()->date(),
                                            dm.Tbl_Cari_Liste->value(QStringLiteral("ID")), &main);
        ok &= screens::save(&makbuzlar, out);
        TFRMHAKKINDA about(&main);
        ok &= screens::save(&about, out);
        help::HelpWindow guide(QStringLiteral("gunluk-alis"), &main);
        ok &= screens::save(&guide, out);
        // The first start of a program without an installation.
        FirstStartWizard wizard(QDir(out).filePath(QStringLiteral("kurulumsuz")));
        ok &= screens::save(&wizard, out);
    } catch (const Error &e) {
        std::fprintf(stderr, "Hata: %s\n", e.what());
        // A command line has room for the engine's own words too.
        if (!e.details().isEmpty())
            std::fprintf(stderr, "%s\n", e.details().toUtf8().constData());
        return 1;
    }
    return ok ? 0 : 1;
}
