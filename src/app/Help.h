#pragma once

#include <QDialog>
#include <QString>

class QApplication;
class QTextBrowser;

namespace lactora::help {

// The user guide, shown at one of its sections.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const QString &section, QWidget *parent = nullptr);
    QTextBrowser *browser() const { return browser_; }

private:
    QTextBrowser *browser_;
};

// A window may name its section itself in this property (a wizard, by its page).
inline constexpr char kSectionProperty[] = "helpSection";

// The guide's section for a window (by its object name or class, else its owner's): daily
// purchases, bulk purchases, payments, reports, backups, server and installation, or the
// main window's.
QString sectionFor(const QWidget *window);
// F1 in any window of the application opens the guide at that window's section.
void installF1(QApplication &app);

} // namespace lactora::help
