#pragma once
// Keys pressed on the file dialog that lists names by their bytes, as a user presses them (GUI
// tests). Made before the program asks for a file: as soon as the dialog is the active window,
// the folder and the entries it shows are noted and the keys are pressed on it.

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace testsupport {

class ByteDialogKeys {
public:
    explicit ByteDialogKeys(std::initializer_list<Qt::Key> keys) : keys_(keys) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(5);
    }
    ByteDialogKeys(const ByteDialogKeys&) = delete;
    ByteDialogKeys& operator=(const ByteDialogKeys&) = delete;

    QString folder;     // the folder shown, as the dialog reads it
    QStringList names;  // the entries listed, ".." first

private:
    void look() {
        QWidget* d = QApplication::activeModalWidget();
        if (++polls_ > 1000 && d) {  // never active: end it rather than hang
            poll_.stop();
            ADD_FAILURE() << "the file dialog never took the keys";
            d->close();
            return;
        }
        if (!d || QApplication::activeWindow() != d) return;
        poll_.stop();
        auto* label = d->findChild<QLabel*>(QStringLiteral("folderLabel"));
        auto* entries = d->findChild<QListView*>(QStringLiteral("entryList"));
        if (!label || !entries) {
            ADD_FAILURE() << "not the dialog that keeps names as bytes";
            d->close();
            return;
        }
        folder = label->text();
        for (int i = 0; i < entries->model()->rowCount(); ++i) names << entries->model()->index(i, 0).data().toString();
        for (const Qt::Key key : keys_) QTest::keyClick(static_cast<QWidget*>(nullptr), key);
    }

    std::vector<Qt::Key> keys_;
    QTimer poll_;
    int polls_ = 0;
};

}  // namespace testsupport
