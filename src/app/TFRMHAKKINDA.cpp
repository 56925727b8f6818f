/*
 * Shows a fixed-size, frameless box with a logo, a two-column table of product details and a close
 * button. The constructor builds everything once from texts held in the code, and paintEvent then
 * draws the border that the missing window frame would give. The layout margins and the border
 * width both rest on the fixed size of 369 by 299.
 */
#include "TFRMHAKKINDA.h"

#include "Artwork.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lactora {

TFRMHAKKINDA::TFRMHAKKINDA(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFRMHAKKINDA"));
    setWindowTitle(QStringLiteral("Hakkında"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(369, 299);
    setFont(artwork::formFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *logo = new QLabel(this);
    // The width is the window's 369 px less the left and right margins of 5.
    logo->setPixmap(artwork::aboutLogo(QSize(359, 96)));

    // The table takes its row count from this list, so a new entry needs no other change, but each
    // row uses 18 px of the fixed height; these seven take 126.
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Ürün Adı"), QStringLiteral(": Keta Lactora Programı")},
        {QStringLiteral("Ürün Sürümü"), QStringLiteral(": 1.0.2.2")},
        {QStringLiteral("Telif Hakkı"), QStringLiteral(": Keta Yazılım")},
        {QStringLiteral("E-Mail"), QStringLiteral(": destek@ketayazilim.com.tr")},
        {QStringLiteral("Web Adresi"), QStringLiteral(": www.ketayazilim.com.tr")},
        {QStringLiteral("GSM No"), QStringLiteral(": (532) 000 00 00")},
        {QStringLiteral("Telefon No"), QStringLiteral(": (224) 000 00 00")},
    };
    auto *list = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    list->setObjectName(QStringLiteral("lstBilgi"));
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    // With selection and focus also off, the table behaves like plain text.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    for (int r = 0; r < rows.size(); ++r) {
        list->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        list->setItem(r, 1, new QTableWidgetItem(rows[r].second));
        list->setRowHeight(r, 18);
    }
    list->setColumnWidth(0, 100);
    list->horizontalHeader()->setStretchLastSection(true);

    auto *close = new QPushButton(QStringLiteral("&Kapat"), this);
    close->setObjectName(QStringLiteral("btnKapat"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 8);
    layout->addWidget(logo);
    layout->addWidget(list);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    bottom->setContentsMargins(0, 0, 8, 0);
    layout->addLayout(bottom);
    close->setFocus();
}

void TFRMHAKKINDA::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    // The 5 px frame in the button-shadow colour.
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Dark), 5));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the line, so the rectangle is moved inwards: its left edge at 2 covers
    // pixels 0 to 4, its right edge at 366 covers 364 to 368, the last column.
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}

} // namespace lactora
