#pragma once

#include <QDialog>

namespace lactora {

// The about box: logo, product name, version and the maker's contact details.
class TFRMHAKKINDA : public QDialog {
    Q_OBJECT
public:
    explicit TFRMHAKKINDA(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace lactora
