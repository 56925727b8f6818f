/*
 * Builds the bottom row of an import window and hands its parts back for the caller to connect.
 * The widgets are children of `owner`, but the layout has no parent until the caller adds it to
 * another layout.
 */
#include "ImportBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace lactora::ui {

ImportBar importBar(QWidget *owner, const QString &importCaption, const QString &closeCaption) {
    ImportBar bar;
    bar.skip = new QCheckBox(QStringLiteral("Hatalı satırları atla"), owner);
    bar.skip->setObjectName(QStringLiteral("chkAtla"));
    bar.import = new QPushButton(importCaption, owner);
    bar.import->setObjectName(QStringLiteral("btnAktar"));
    bar.import->setEnabled(false);
    bar.close = new QPushButton(closeCaption, owner);
    bar.close->setObjectName(QStringLiteral("btnKapat"));
    // Inside a QDialog push buttons are auto-default unless this is turned off.
    for (QPushButton *b : {bar.import, bar.close})
        b->setAutoDefault(false);
    bar.layout = new QHBoxLayout;
    bar.layout->addWidget(bar.skip);
    bar.layout->addStretch();
    bar.layout->addWidget(bar.import);
    bar.layout->addWidget(bar.close);
    return bar;
}

} // namespace lactora::ui
