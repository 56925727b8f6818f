#pragma once

// A company database and its data module for the widget tests, with committed writes
// through a connection of their own.
#include "Fb.h"
#include "MessageBox.h"
#include "SqlHelper.h"
#include "TFrm_DataModule.h"
#include "TestDatabase.h"
#include "WindowTest.h"

#include <QMessageBox>
#include <QtTest>
#include <memory>

namespace lactora::test {

class UiFixture {
public:
    explicit UiFixture(const QString &dataYol) : dataYol_(dataYol) { dbs.createCompany(dataYol); }

    void committed(const QString &statement, const QVariantMap &params = {}) {
        fb::Connection c;
        c.open(settings::companyDatabaseName(dbs.settings().directory, dataYol_), dbs.settings().user,
               dbs.settings().password);
        fb::Transaction t(c);
        Sql(c, t).exec(statement, params);
        t.commit();
    }

    TFrm_DataModule &open() {
        dm = std::make_unique<TFrm_DataModule>();
        dm->openCompany(dbs.settings(), dataYol_);
        return *dm;
    }

    // Every message box is answered with `answer` and recorded.
    static void answerBoxes(QMessageBox::StandardButton answer) {
        ui::MessageBox::clearShown();
        ui::MessageBox::setTestHandler([answer](const ui::MessageBox::Shown &) { return answer; });
    }

    TestDatabases dbs;
    std::unique_ptr<TFrm_DataModule> dm;

private:
    QString dataYol_;
};

} // namespace lactora::test
