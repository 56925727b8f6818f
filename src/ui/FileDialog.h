#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lactora::ui {

// The program's file and folder choosers, so that tests can answer them without a person,
// as they answer message boxes.
class FileDialog {
public:
    enum class Kind { Folder, OpenFile, SaveFile };
    struct Request {
        Kind kind = Kind::Folder;
        QString caption;
        QString directory;
        QString filter;
    };
    // Returns the chosen path; empty when the choice was cancelled.
    using Handler = std::function<QString(const Request &)>;

    static QString folder(QWidget *parent, const QString &caption, const QString &directory);
    static QString openFile(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter);

    // A file to write; `path` is the name offered. An existing file is asked about.
    static QString saveFile(QWidget *parent, const QString &caption, const QString &path,
                            const QString &filter);

    // With a handler set, no dialog is shown: the handler chooses.
    static void setTestHandler(Handler handler);
    static void clearTestHandler();
};

} // namespace lactora::ui
