// Documents received registered from a handheld scanner that types into the
// register window: a record once, a second scan of it named as a repeat with
// the entry it matches and registered again only when asked, a title of two
// lines typed with Enter between them, and what is no record (a scanner that
// types question marks for Chinese, a barcode of something else) named
// without registering anything.
#include "window_test_environment.h"

#include "register_window_fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace trelvanic::test;

namespace {

class RegisterWedgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Window.WedgeEdit->setFocus();
    }

    // As a scanner in keyboard mode sends it: the characters, then Enter;
    // a line break inside the record is an Enter too.
    void Scan(const QString& text) {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (const QString& line : lines) {
            Type(Window.WedgeEdit, line);
            QTest::keyClick(Window.WedgeEdit, Qt::Key_Return);
        }
    }

    static QString Typed(const TDocument& document) {
        return QString::fromStdString(GbkToUtf8(RecordOf(document), "record"));
    }

    TTestRegister Store;
    TRegisterWindow Window{Store.Settings(), nullptr};
};

TEST_F(RegisterWedgeTest, ARecordIsRegisteredOnceAndASecondScanIsARepeat) {
    const TDocument document{"2026-0301", "江南省人民政府办公厅", "江南政办发〔2026〕21号",
                             "关于加强公文处理工作的通知\n（请各单位认真贯彻）"};
    Scan(Typed(document));
    EXPECT_EQ(Window.WedgeLabel->text(), "已登记：收文 2026-0001（序号 1）");
    ASSERT_EQ(Store.Count(), 1);
    const TRegisterEntry entry = Store.Entries()[0];
    EXPECT_EQ(entry.Record, RecordOf(document)) << "the title's two lines, CR LF between them";
    EXPECT_EQ(entry.Direction, TDirection::Received);
    EXPECT_EQ(entry.Source.Kind, TSourceKind::Scanner);
    EXPECT_EQ(entry.RegisteredBy, "王文书");
    EXPECT_EQ(Window.Model()->rowCount(), 1);
    EXPECT_EQ(Window.EntryTable->currentIndex().row(), 0);
    EXPECT_TRUE(Window.WedgeEdit->text().isEmpty());
    EXPECT_FALSE(Window.AgainButton->isVisible());

    Scan(Typed(document));
    EXPECT_EQ(Window.WedgeLabel->text(), "重复：登记簿中已有 收文 2026-0001（序号 1），未再登记。");
    EXPECT_EQ(Store.Count(), 1);
    ASSERT_TRUE(Window.AgainButton->isVisible());

    // 仍然登记: a second entry, marked as repeating the first.
    Window.AgainButton->click();
    EXPECT_EQ(Window.WedgeLabel->text(), "已登记：收文 2026-0002（序号 2）");
    ASSERT_EQ(Store.Count(), 2);
    EXPECT_EQ(Store.Entries()[1].RepeatOf, 1);
    EXPECT_FALSE(Window.AgainButton->isVisible());
    EXPECT_EQ(Window.Model()->rowCount(), 2);
}

TEST_F(RegisterWedgeTest, WhatIsNoRecordIsNamedAndNothingRegistered) {
    QString garbled = Typed(NumberedDocument(7));
    for (QChar& c : garbled)
        if (c.unicode() >= 0x80) c = u'?';
    const struct {
        const char* What;
        QString Text;
        const char* Said;
    } cases[] = {
        {"a scanner without Chinese", garbled, "串口"},
        {"another barcode", QStringLiteral("6901234567892"), "不是公文条码记录"},
        {"a record cut short", Typed(NumberedDocument(8)).chopped(2), "不完整"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.What);
        Scan(test.Text);
        // The next scan shows what became of one whose end never came.
        if (QString(test.What) == "a record cut short") Scan(Typed(NumberedDocument(9)));
        EXPECT_TRUE(Window.WedgeLabel->text().contains(QString::fromUtf8(test.Said)))
            << Window.WedgeLabel->text().toStdString();
        EXPECT_FALSE(Window.AgainButton->isVisible());
    }
    EXPECT_EQ(Store.Count(), 1) << "only the whole record scanned after the cut one";
    EXPECT_EQ(Store.Entries()[0].Record, RecordOf(NumberedDocument(9)));
}

} // namespace
