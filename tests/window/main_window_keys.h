// The main window shown and active, for the tests of the windows its keys
// open (Ctrl+R, Ctrl+B, Ctrl+L): a shortcut answers in the active window only.
#pragma once

#include "window_test_environment.h"

#include "Unit2d.h"

#include <QTest>

namespace trelvanic::test {

class MainWindowKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShownErrors().clear();
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }
    void TearDown() override { EXPECT_TRUE(ShownErrors().empty()); }

    // Ctrl and the key, typed into `focus` with the main window active.
    void PressCtrl(QWidget* focus, Qt::Key key) {
        Form.activateWindow();
        if (!QTest::qWaitForWindowActive(&Form)) ADD_FAILURE() << "the main window is not active";
        focus->setFocus();
        QTest::keyClick(focus, key, Qt::ControlModifier);
    }

    TForm2d Form;
};

} // namespace trelvanic::test
