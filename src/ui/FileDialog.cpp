/*
 * A chooser first looks at one process-wide handler. When it is set, the request goes to it as a
 * plain value and its answer is returned; otherwise Qt's own static dialog runs and returns the
 * path, empty on cancel.
 */
#include "FileDialog.h"

#include <QFileDialog>

namespace lactora::ui {

namespace {
FileDialog::Handler &handler() {
    // Built on first use and empty until set, so the order in which static objects are initialised
    // does not matter.
    static FileDialog::Handler h;
    return h;
}
} // namespace

QString FileDialog::folder(QWidget *parent, const QString &caption, const QString &directory) {
    if (handler())
        return handler()({Kind::Folder, caption, directory, {}});
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

QString FileDialog::openFile(QWidget *parent, const QString &caption, const QString &directory,
                             const QString &filter) {
    if (handler())
        return handler()({Kind::OpenFile, caption, directory, filter});
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString FileDialog::saveFile(QWidget *parent, const QString &caption, const QString &path,
                             const QString &filter) {
    if (handler())
        return handler()({Kind::SaveFile, caption, path, filter});
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

void FileDialog::setTestHandler(Handler h) {
    handler() = std::move(h);
}

void FileDialog::clearTestHandler() {
    handler() = nullptr;
}

} // namespace lactora::ui
