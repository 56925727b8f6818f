/*
 * Pressing F1 opens the user guide at the section that fits the window in use. An event filter on
 * the application catches the key, takes the top-level window of the widget that got it and asks
 * sectionFor for a section name. That search climbs from the window through its owners until one
 * of them has a section, and falls back to the main window's. The name then becomes the anchor of
 * the guide page that a modal HelpWindow loads.
 */
#include "Help.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace lactora::help {

namespace {
// The object name wins where one is set. Otherwise the class name serves without its namespaces:
// "lactora::RestoreWindow" gives "RestoreWindow".
QString windowName(const QObject *o) {
    const QString className =
        QString::fromLatin1(o->metaObject()->className()).section(QStringLiteral("::"), -1);
    return o->objectName().isEmpty() ? className : o->objectName();
}

// Looks at this one object only and returns an empty string when it has no section; climbing to
// the owner is left to sectionFor.
QString knownSection(const QObject *o) {
    // A window whose pages differ says which section its current page has.
    const QString own = o->property(kSectionProperty).toString();
    if (!own.isEmpty())
        return own;
    static const QHash<QString, QString> sections = {
        {QStringLiteral("TFrm_Alis"), QStringLiteral("gunluk-alis")},
        {QStringLiteral("TFrm_Tahsilat"), QStringLiteral("gunluk-alis")},
        {QStringLiteral("ProducerImportWindow"), QStringLiteral("hesap-aktarimi")},
        {QStringLiteral("TFrm_Toplu_Alis"), QStringLiteral("toplu-alis")},
        {QStringLiteral("TFrm_Satis"), QStringLiteral("odemeler")},
        {QStringLiteral("TFrm_Odeme"), QStringLiteral("odemeler")},
        {QStringLiteral("TFrm_Toplu_Odeme"), QStringLiteral("odemeler")},
        {QStringLiteral("TFrm_Toplam"), QStringLiteral("odemeler")},
        {QStringLiteral("TFrm_Rapor_Filtre"), QStringLiteral("raporlar")},
        {QStringLiteral("TFrm_Rapor_Filtre1"), QStringLiteral("raporlar")},
        {QStringLiteral("PreviewDialog"), QStringLiteral("raporlar")},
        {QStringLiteral("DesignerDialog"), QStringLiteral("raporlar")},
        {QStringLiteral("TFrm_Mustahsil_Makbuzlari"), QStringLiteral("e-mustahsil")},
        {QStringLiteral("RestoreWindow"), QStringLiteral("yedekler")},
        {QStringLiteral("BackupSettingsWindow"), QStringLiteral("yedekler")},
        {QStringLiteral("FirstStartWizard"), QStringLiteral("kurulum")},
        {QStringLiteral("TFrm_Giris"), QStringLiteral("kurulum")},
    };
    // The class name is tried as well, so a window whose object name is not in the table is still
    // found by its class.
    for (const QString &name :
         {windowName(o),
          QString::fromLatin1(o->metaObject()->className()).section(QStringLiteral("::"), -1)}) {
        const auto it = sections.constFind(name);
        if (it != sections.constEnd())
            return *it;
    }
    return {};
}

class F1Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The type is tested first because the casts to QKeyEvent hold only for key events. A key
        // press also passes the filter for the native window object, which is no widget; it goes
        // on from there to the widget, where it is handled. Shift+F1 and other combinations stay
        // free for the windows.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier || !watched->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        // F1 inside the guide is swallowed, so no second guide opens on top of the first.
        if (qobject_cast<HelpWindow *>(window))
            return true;
        HelpWindow help(sectionFor(window), window);
        help.exec();
        // The key stops here and does not reach the widget once the guide has closed.
        return true;
    }
};
} // namespace

QString sectionFor(const QWidget *window) {
    // A dialog without a section takes its owner's: one opened from TFrm_Alis shows "gunluk-alis".
    // A null window skips the loop and gets the main window's section.
    for (const QObject *o = window; o; o = o->parent()) {
        const QString section = knownSection(o);
        if (!section.isEmpty())
            return section;
    }
    return QStringLiteral("ana-pencere");
}

HelpWindow::HelpWindow(const QString &section, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Keta Lactora Kullanım Kılavuzu"));
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    browser_->setSource(QUrl(QStringLiteral("qrc:/help/kilavuz.html#") + section));
    auto *close = new QPushButton(QStringLiteral("&Kapat"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *l = new QVBoxLayout(this);
    l->addWidget(browser_, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    l->addLayout(row);
    resize(720, 560);
}

void installF1(QApplication &app) {
    // Both runFromExecutable and the Program constructor call this, so the filter is looked up by
    // name and installed only once.
    const QString name = QStringLiteral("HelpF1Filter");
    if (app.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new F1Filter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}

} // namespace lactora::help
