#pragma once
// A key pressed on each of the next message boxes, as a user presses it (GUI tests). Made before
// the program asks: as soon as a box is the active window, its text is noted and the key pressed
// on whatever has the focus there.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {

class BoxKeys {
public:
    explicit BoxKeys(Qt::Key key, int boxes = 1) : key_(key), left_(boxes) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(5);
    }
    BoxKeys(const BoxKeys&) = delete;
    BoxKeys& operator=(const BoxKeys&) = delete;

    // The texts of the boxes pressed on, in turn.
    const QStringList& texts() const { return texts_; }
    // Whether every box asked for has had the key.
    bool pressed() const { return left_ == 0; }

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const bool stillOpen = last_ && last_->isVisible();
        if (left_ == 0 && !stillOpen) {
            poll_.stop();
            return;
        }
        if (stillOpen) box = last_;  // the key did not end it
        if (!box) return;
        if (box == last_ || QApplication::activeWindow() != box) {
            if (++waits_ <= 1000) return;
            // never active, or left open: end it rather than hang
            waits_ = 0;
            ADD_FAILURE() << (box == last_ ? "the key left the box open: " : "the box never took the key: ")
                          << box->text().toStdString();
            box->close();
            return;
        }
        waits_ = 0;
        texts_ << box->text();
        last_ = box;
        --left_;
        QTest::keyClick(static_cast<QWidget*>(nullptr), key_);
    }

    Qt::Key key_;
    int left_;
    QStringList texts_;
    QPointer<QMessageBox> last_;
    QTimer poll_;
    int waits_ = 0;
};

}  // namespace testsupport
