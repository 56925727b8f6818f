#pragma once

#include "ModalWindow.h"

#include <QHash>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;

namespace ui {
class DataGrid;
class DateEdit;
struct EditorSpec;
} // namespace ui

namespace quality {
struct PricingRule;
}

// "Kalite Fiyat Kuralları": the dated pricing rules of milk quality, the oldest first, and the
// form of a new one (base fat and protein, the amounts per 0.1 point above and below, what a
// positive antibiotic test does, the hygiene classes), filled in from the latest rule. A rule
// applies from the first day of its month until the next rule's month; one that a posted month
// was computed with stays as it is.
class TFrm_Kalite_Kurallari : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TFrm_Kalite_Kurallari(AppContext &context, QWidget *parent = nullptr);
    ~TFrm_Kalite_Kurallari() override;

    ui::DataGrid *ruleGrid() const { return rules_; }
    ui::DataGrid *classGrid() const { return classes_; }
    ui::DateEdit *startEdit() const { return start_; }
    // The amount fields by object name ("edYagBaz", "edYagPrim" ...).
    QLineEdit *amountEdit(const QString &name) const { return amounts_.value(name); }
    QComboBox *antibioticChoice() const { return antibiotic_; }

    void addClass();
    void removeClass();
    // Stores the form as a new rule; a wrong one is refused with every reason.
    void save();
    void removeRule();

protected:
    void cancelWindow() override { leave(Rejected); }

private:
    void readRules();
    // The form as a new rule would start: the latest rule's figures from next month.
    void fillForm(const quality::PricingRule &rule);
    // The form as a rule; the sentences of what is typed wrong go to `wrong`.
    quality::PricingRule formRule(QStringList &wrong) const;

    AppContext &context_;
    std::unique_ptr<ui::EditorSpec> number_;
    Dataset *ruleRows_;
    DatasetModel *ruleModel_;
    ui::DataGrid *rules_;
    ui::DateEdit *start_;
    QHash<QString, QLineEdit *> amounts_;
    QComboBox *antibiotic_;
    QLineEdit *note_;
    Dataset *classRows_;
    DatasetModel *classModel_;
    ui::DataGrid *classes_;
};

} // namespace lactora
