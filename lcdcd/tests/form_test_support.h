#pragma once
// The main form offscreen over a settings file, for the window tests.

#include "lcdcd/main_form.h"
#include "lcd_test_support.h"

#include <QApplication>
#include <QtTest/QTest>

#include <memory>

namespace lcdtest {

struct FormRig {
    explicit FormRig(const fs::path& ini) : file(ini) {
        QApplication::setStyle(QStringLiteral("Windows"));
        qxcd::MainFormSetup setup;
        setup.file = &file;
        setup.screen = {9600, 7200};
        form = std::make_unique<qxcd::MainForm>(setup);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    qxcd::SettingsFile file;
    std::unique_ptr<qxcd::MainForm> form;
};

}  // namespace lcdtest
