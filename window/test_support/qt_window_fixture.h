#pragma once

#include "qt_texts_folder.h"
#include "qt_window.h"
#include "separators.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <memory>

// The real window on Qt's offscreen platform, opened under German settings and driven as a user
// does: by clicks and keys on its controls, found by their names. A dialog that no one closes
// fails its test instead of blocking it for good.
class QtWindowTest : public testing::Test {
protected:
    std::unique_ptr<QtWindow> window;

    void open(const interest::Separators& separators, ScreenReaderLink screenReader = {});
    void SetUp() override;
    void TearDown() override;

    template <typename Widget>
    Widget* find(const char* name) const {
        auto* widget = window->form().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }

    // As a user does it: click into the box, select everything, type over it.
    void typeInto(const char* name, const char* text) const;
    void calculate(const char* kapital, const char* zinssatz, const char* tage) const;

private:
    QTimer dialogWatchdog_;
    QPointer<QWidget> dialogSeen_;
};

// Qt's German texts for the tests that look at Qt's own texts; only those fail where the
// texts are missing, and they say which package brings them.
testing::AssertionResult loadGermanQtTexts(std::unique_ptr<QTranslator>& texts,
                                           const QString& folder = qtTextsFolder());
