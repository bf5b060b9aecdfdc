#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_route.h"

#include "qstring_printing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A window whose stack shows a root page with the keyboard in its field, and the page pushed
// over it: a back button first and, once it has opened, a field of its own (or its field
// first, for a page that opens at once).
struct StackWindow {
    StackWindow()
    {
        auto *column = new QVBoxLayout(&window);
        auto *root = new QWidget;
        rootField = new QLineEdit(root);
        stack = new WorkspacePageStack(root);
        column->addWidget(stack);
        outside = new QLineEdit(&window);
        column->addWidget(outside);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        rootField->setFocus();
    }
    void push(bool fieldFirst = false)
    {
        stack->push(std::make_shared<WorkspaceRoute>([this, fieldFirst] {
            page = new QWidget;
            auto *column = new QVBoxLayout(page);
            if (fieldFirst)
                open();
            auto *back = new QPushButton(u"←"_s, page);
            QObject::connect(back, &QPushButton::clicked, [this] { ++backPresses; });
            column->addWidget(back);
            return page;
        }));
    }
    // The page's field, once the page has opened.
    QLineEdit *open()
    {
        if (!field) {
            field = new QLineEdit(page);
            page->layout()->addWidget(field);
            field->show();
        }
        return field;
    }
    static void type(const char *text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text)); }

    QWidget window;
    QLineEdit *rootField = nullptr;
    QLineEdit *outside = nullptr;
    WorkspacePageStack *stack = nullptr;
    QWidget *page = nullptr;
    QLineEdit *field = nullptr;
    int backPresses = 0;
};

// A page pushed while the keyboard was on the page below holds the keyboard itself, not its
// first button: a space typed while it opens presses nothing, and what was typed reaches its
// field, in order, once the field takes the keyboard.
TEST(WorkspacePageStack, APushedPageKeepsWhatIsTypedForItsField)
{
    StackWindow w;
    w.push();
    EXPECT_EQ(QApplication::focusWidget(), w.page);
    StackWindow::type("Ab c");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(w.backPresses, 0);
    w.open()->setFocus();
    EXPECT_EQ(w.field->text(), u"Ab c "_s);
    StackWindow::type("d");
    EXPECT_EQ(w.field->text(), u"Ab c d"_s);
}

// The keys stay where the user sent the keyboard: typed before it went outside the page, they
// reach neither that field nor the page's own; a page whose first widget is a field has the
// keyboard there at once.
TEST(WorkspacePageStack, WhatIsTypedFollowsOnlyTheKeyboardOfThePage)
{
    {
        SCOPED_TRACE("the keyboard went outside the page");
        StackWindow w;
        w.push();
        StackWindow::type("xy");
        w.outside->setFocus();
        w.open()->setFocus();
        EXPECT_EQ(w.outside->text(), QString());
        EXPECT_EQ(w.field->text(), QString());
    }
    {
        SCOPED_TRACE("the page's field comes first");
        StackWindow w;
        w.push(true);
        EXPECT_EQ(QApplication::focusWidget(), w.field);
        StackWindow::type("z");
        EXPECT_EQ(w.field->text(), u"z"_s);
    }
}

} // namespace
} // namespace orvel
