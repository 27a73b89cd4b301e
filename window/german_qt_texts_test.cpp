// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// Qt's own texts as the user meets them: the text boxes' context menu in German from its first
// opening, and in Qt's English where the German texts are not installed.
#include "german_qt_texts.h"
#include "qt_window_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::StartsWith;

class GermanQtTextsTest : public QtWindowTest {
protected:
    // The entries of the menu that a right click into the box opens.
    std::vector<std::string> contextMenuOf(const char* name) const {
        QLineEdit* edit = box(name);
        const QPoint inside = edit->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, inside, edit->mapToGlobal(inside));
        QApplication::sendEvent(edit, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        std::vector<std::string> entries;
        if (menu == nullptr) {
            ADD_FAILURE() << "no context menu opened";
            return entries;
        }
        const QList<QAction*> actions = menu->actions();
        for (const QAction* action : actions) {
            if (!action->isSeparator()) entries.push_back(action->text().toStdString());
        }
        menu->close();
        return entries;
    }
};

TEST_F(GermanQtTextsTest, TheContextMenuIsGermanFromItsFirstOpening) {
    std::unique_ptr<QTranslator> installed;
    ASSERT_TRUE(loadGermanQtTexts(installed));
    installed.reset();

    const GermanQtTextsWhenNeeded texts;
    EXPECT_THAT(contextMenuOf("txtKapital"), Contains(StartsWith("&Kopieren")));
    calculate("10000", "5", "90");
    EXPECT_THAT(contextMenuOf("txtZinsen"), Contains(StartsWith("&Kopieren")));
}

TEST_F(GermanQtTextsTest, WhereTheyAreMissingTheMenuIsInEnglishAndTheWindowWorks) {
    const QTemporaryDir empty;
    const GermanQtTextsWhenNeeded texts(empty.path());
    EXPECT_THAT(contextMenuOf("txtKapital"), Contains(StartsWith("&Copy")));
    calculate("10000", "5", "90");
    EXPECT_EQ(box("txtZinsen")->text().toStdString(), "125,00 €");
}

}  // namespace
