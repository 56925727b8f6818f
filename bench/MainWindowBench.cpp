#include "MainWindowBench.h"

#include "Dataset.h"
#include "DateEdit.h"
#include "Fb.h"
#include "Installation.h"
#include "SchemaFiles.h"
#include "TFRMANAFORM.h"

#include <QApplication>

namespace lactora::bench {

MainWindowBench::MainWindowBench(const DatabaseSettings &s, const QString &company, const QDate &from,
                                 const QDate &to) {
    dm.openCompany(s, company);
    const QString registry = settings::registryDatabaseName(s.directory);
    if (!installation::databaseExists(registry, s.user, s.password)) {
        schema::createRegistryDatabase(registry, s.user, s.password);
        fb::Connection c;
        c.open(registry, s.user, s.password);
        installation::addUser(c, QStringLiteral("KIYAS"), QStringLiteral("kiyas"), QStringLiteral("Kıyas"));
        installation::addCompany(c, company, QStringLiteral("Kıyas Şirketi"), company);
    }
    firma.openRegistry(s);
    for (Dataset *d : {firma.Tbl_Firmalar, firma.Tbl_Kullanicilar})
        d->open();
    firma.Tbl_Firmalar->locate(QStringLiteral("FIRMA_KODU"), company);
    firma.Tbl_Kullanicilar->locate(QStringLiteral("KULLANICI_ADI"), QStringLiteral("KIYAS"));
    context.dm = &dm;
    context.firma = &firma;
    context.database = s;
    context.programDir = s.isServer() ? QApplication::applicationDirPath() : s.directory;
    main = std::make_unique<TFRMANAFORM>(context);
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->resize(1280, 800);
    main->show();
    QApplication::processEvents();
    main->tarih1()->setDate(from);
    main->tarih2()->setDate(to);
    main->btnSorgulaClick();
    QApplication::processEvents();
}

MainWindowBench::~MainWindowBench() = default;

bool MainWindowBench::chooseLocationWith(int accounts) {
    Dataset *cari = dm.Tbl_Cari_Liste;
    for (int m = 0; m < dm.Tbl_Mevki_Liste->rowCount(); ++m) {
        dm.Tbl_Mevki_Liste->setCurrentRow(m);
        QApplication::processEvents();
        cari->fetchAll();
        if (cari->rowCount() >= accounts)
            return true;
    }
    return false;
}

} // namespace lactora::bench
