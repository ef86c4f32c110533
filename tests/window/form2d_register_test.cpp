// The main window's export registers the document it sends, asks before a
// barcode number the office issued with another record goes out again, and
// Ctrl+N gives the number after the last one issued.
#include "window_test_environment.h"

#include "Unit2d.h"
#include "document_record.h"
#include "register_settings.h"
#include "sqlite_connection.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Form2dRegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShownErrors().clear();
        // The user's own register settings are kept here and written back in TearDown, so the
        // tests never leave the real register in place of theirs.
        Saved = LoadRegisterSettings();
        // Every export registers into a fresh SQLite file inside the test's temporary folder,
        // under the clerk name that RegisteredBy is checked against.
        SaveRegisterSettings({Folder.filePath("register.sqlite3"), QStringLiteral("发文员")});
        Form.Inform = [this](const QString& message) { Told << message; };
        QApplication::clipboard()->setText(QStringLiteral("held before the export"));
    }
    void TearDown() override { SaveRegisterSettings(Saved); }

    std::vector<TRegisterEntry> Entries() {
        // Opens the register through a connection of its own, so the test reads what the window
        // wrote rather than any state the window holds.
        TOfficeRegister office(std::make_unique<TSqliteConnection>(Folder.filePath("register.sqlite3").toStdString()));
        return office.List({});
    }

    void Export() {
        Form.BitBtn1Click();
        // A fatal assertion inside this helper only returns from the helper, so the calling test
        // carries on after a failure here.
        ASSERT_TRUE(ShownErrors().empty()) << ShownErrors()[0].Message.toStdString();
    }

    QTemporaryDir Folder;
    TRegisterSettings Saved;
    QStringList Told;
    TForm2d Form;
};

TEST_F(Form2dRegisterTest, TheExportIsRegisteredOnceAndAReusedNumberIsAskedAbout) {
    Form.Edit1->setText("2026-0007");
    Form.Memo1->setPlainText("关于年终工作的通知");
    Export();
    std::vector<TRegisterEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Direction, TDirection::Sent);
    EXPECT_EQ(entries[0].Source.Kind, TSourceKind::Export);
    EXPECT_EQ(entries[0].RegisteredBy, "发文员");
    EXPECT_EQ(entries[0].Record, BuildDocumentRecord(Form.ReadDocumentFields()));

    // The same document again: nothing asked, nothing registered twice.
    QStringList asked;
    // Captured by reference, so the test can change the clerk's answer between exports without
    // setting the hook again.
    bool goOn = false;
    Form.AskGoOn = [&](const QString& question) {
        asked << question;
        return goOn;
    };
    // The same number with the same record is no reuse: no question is asked and the register
    // keeps one entry.
    Export();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Entries().size(), 1u);

    // Another document under the same number: asked, and stopped.
    Form.Memo1->setPlainText("关于另一件事的通知");
    // The clipboard still holds the first export's symbol, so the marker is put back to show that
    // the stopped export copied nothing.
    QApplication::clipboard()->setText(QStringLiteral("held before the export"));
    Export();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("条码编号“2026-0007”已于 "))) << asked[0].toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("held before the export"));
    EXPECT_EQ(Entries().size(), 1u);
    // Asked again, and the clerk goes on: registered as a repeat.
    goOn = true;
    Export();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The repeat entry points back at the entry first issued under the number.
    EXPECT_EQ(entries[1].RepeatOf, entries[0].Id);
    EXPECT_TRUE(Told.isEmpty()) << Told.join('\n').toStdString();
}

TEST_F(Form2dRegisterTest, CtrlNGivesTheNumberAfterTheLastIssued) {
    // With an empty register there is no number to continue from, so the clerk is told, and
    // nothing else in this test depends on Edit1.
    Form.FillNextBarcodeNumber();
    ASSERT_EQ(Told.size(), 1);
    EXPECT_EQ(Told[0], QStringLiteral("登记簿中还没有发文的条码编号。"));
    Form.Edit1->setText("办发-0099");
    Export();
    Form.Edit1->clear();
    Form.FillNextBarcodeNumber();
    // The trailing digits are counted up and keep their width: 0099 becomes 0100, and the prefix
    // stays as issued.
    EXPECT_EQ(Form.Edit1->text(), QStringLiteral("办发-0100"));
}

TEST_F(Form2dRegisterTest, AnExportGoesOutWhenTheRegisterCannotBeOpened) {
    // A folder path cannot be opened as the register. The export still reaches the clipboard, and
    // the clerk is told once that nothing will be registered.
    SaveRegisterSettings({Folder.path(), QStringLiteral("发文员")}); // a folder, no register
    Export();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told[0].startsWith(QStringLiteral("无法打开登记簿："))) << Told[0].toStdString();
    EXPECT_TRUE(Told[0].endsWith(QStringLiteral("导出的公文不会登记。")));
}

} // namespace
