// The clerk's own official document in the main window: dropped or opened,
// its fields fill the controls marked for checking; after an export the
// symbol goes into the document, where the clerk chose once.
#include "window_test_environment.h"

#include "Unit2d.h"
#include "document_record.h"
#include "document_symbol.h"
#include "stamp_choice.h"
#include "stamp_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using trelvanic::test::RecordInDocument;

// The layout reader's own test documents (tests/official/documents).
QString OfficialDocument(const char* name) {
    const std::string file = __FILE__;
    return QString::fromStdString(file.substr(0, file.rfind('/')) + "/../official/documents/") +
           name;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Tinted(const QWidget* control) {
    return control->palette().color(QPalette::Base) != QPalette().color(QPalette::Base);
}

class Form2dOfficialDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShownErrors().clear();
        // The remembered stamp position goes to a settings folder of the test's own.
        qputenv("XDG_CONFIG_HOME", Folder.filePath("config").toUtf8());
        Form.AskStamp = [this](const QString& document, const TStampChoice& last) {
            Asked.push_back(document);
            Last = last;
            return Answer;
        };
        Form.Inform = [this](const QString& message) { Told.push_back(message); };
    }

    // A copy of a test document in the test's folder, where stamping writes.
    QString CopyOf(const char* name) {
        const QString copy = Folder.filePath(name);
        QFile::copy(OfficialDocument(name), copy);
        return copy;
    }

    void Drop(QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    QTemporaryDir Folder;
    TForm2d Form;
    std::optional<TStampChoice> Answer;
    std::optional<TStampChoice> Last;
    QStringList Asked;
    QStringList Told;
};

TEST_F(Form2dOfficialDocumentTest, TheDocumentsFieldsFillTheWindowMarkedForChecking) {
    Form.Edit1->setText("0001");
    Form.Memo2->setPlainText("自定义");
    Form.Edit6->setText("left from an earlier document");
    Form.LoadOfficialDocument(OfficialDocument("single_organ_notice.docx"));

    EXPECT_EQ(Form.Edit2->text(), "国务院办公厅");
    EXPECT_EQ(Form.Edit3->text(), "通知");
    EXPECT_EQ(Form.Edit4->text(), "国办发〔2026〕12号");
    EXPECT_EQ(Form.Memo1->toPlainText(), "国务院办公厅关于加强公文条码管理\n工作的通知");
    EXPECT_EQ(Form.ComboBox1->currentText(), "无");
    EXPECT_EQ(Form.Edit7->text(), "20261211");
    EXPECT_EQ(Form.ComboBox3->currentText(), "公开发布");
    // The barcode's own fields and the custom field stay as the clerk gave them.
    EXPECT_EQ(Form.Edit1->text(), "0001");
    EXPECT_EQ(Form.Memo2->toPlainText(), "自定义");
    // 保密期限 of a document without a secrecy mark: nothing to find, so back
    // to its start value, untinted, the reason told.
    EXPECT_EQ(Form.Edit6->text(), "");
    EXPECT_FALSE(Tinted(Form.Edit6));
    EXPECT_TRUE(Form.Edit6->toolTip().contains("没有密级标志")) << Form.Edit6->toolTip().toStdString();

    // Certain readings name their paragraph and stay untinted; a likely one is tinted.
    EXPECT_FALSE(Tinted(Form.Edit4));
    EXPECT_TRUE(Form.Edit4->toolTip().contains("3")) << Form.Edit4->toolTip().toStdString();
    EXPECT_TRUE(Tinted(Form.ComboBox1));
    // The clerk's edit ends the mark.
    QTest::keyClicks(Form.Edit6, "5");
    EXPECT_TRUE(Form.Edit6->toolTip().isEmpty());
    EXPECT_EQ(Form.OfficialDocument(), OfficialDocument("single_organ_notice.docx"));
}

TEST_F(Form2dOfficialDocumentTest, ADocxDroppedOnTheWindowOrAFieldIsLoadedAndOtherDropsAreNot) {
    Drop(Form.Edit5, {QUrl::fromLocalFile(OfficialDocument("secret_urgent_table_masthead.docx"))});
    EXPECT_EQ(Form.Edit2->text(), "江苏省人民政府");
    EXPECT_EQ(Form.ComboBox1->currentText(), "机密");
    EXPECT_EQ(Form.Edit6->text(), "1年");
    EXPECT_EQ(Form.ComboBox2->currentText(), "特急");
    EXPECT_FALSE(Form.Edit5->text().contains("file:")) << "the path is no text for the field";

    Drop(Form.Memo1->viewport(),
         {QUrl::fromLocalFile(OfficialDocument("single_organ_notice.docx"))});
    EXPECT_EQ(Form.Edit2->text(), "国务院办公厅");

    // Two files, or a file that is no .docx, are not the window's.
    Drop(&Form, {QUrl::fromLocalFile(OfficialDocument("secret_urgent_table_masthead.docx")),
                 QUrl::fromLocalFile(OfficialDocument("single_organ_notice.docx"))});
    Drop(&Form, {QUrl::fromLocalFile(OfficialDocument("libreoffice_text.txt"))});
    EXPECT_EQ(Form.Edit2->text(), "国务院办公厅");
    EXPECT_TRUE(ShownErrors().empty());
}

// A file that cannot be read is named in a message and leaves the fields;
// the document read before it is no longer the one to stamp.
TEST_F(Form2dOfficialDocumentTest, AnUnreadableDocumentIsShownAndLeavesTheFields) {
    Form.LoadOfficialDocument(CopyOf("single_organ_notice.docx"));
    Form.Edit2->setText("as typed");
    for (const char* bad :
         {"bad/broken_zip.docx", "bad/zip_bomb.docx", "bad/billion_laughs.docx"}) {
        SCOPED_TRACE(bad);
        ShownErrors().clear();
        Drop(&Form, {QUrl::fromLocalFile(OfficialDocument(bad))});
        ASSERT_EQ(ShownErrors().size(), 1u);
        EXPECT_TRUE(ShownErrors()[0].Message.contains(QString(bad).section('/', 1)))
            << ShownErrors()[0].Message.toStdString();
        EXPECT_EQ(Form.Edit2->text(), "as typed");
        EXPECT_TRUE(Form.OfficialDocument().isEmpty());
    }
}

// After the export's document, the clerk is asked; the answer is remembered,
// and the stamped copy holds the symbol of the window's record.
TEST_F(Form2dOfficialDocumentTest, AfterTheExportTheSymbolGoesIntoTheDocumentWhereChosen) {
    const QString original = CopyOf("single_organ_notice.docx");
    const QByteArray before = FileBytes(original);
    Form.LoadOfficialDocument(original);
    Form.Edit1->setText("No-17");

    Answer = std::nullopt; // left alone
    QTest::mouseClick(Form.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(ShownErrors().empty()) << ShownErrors()[0].Message.toStdString();
    ASSERT_EQ(Asked, QStringList{original});
    EXPECT_FALSE(QFile::exists(Folder.filePath("single_organ_notice（条码）.docx")));
    EXPECT_TRUE(Form.isMinimized());

    TStampChoice choice;
    choice.Position.Corner = TStampCorner::TopRight;
    choice.Position.XMillimetres = 12.5;
    Answer = choice;
    Form.showNormal();
    QTest::mouseClick(Form.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(ShownErrors().empty()) << ShownErrors()[0].Message.toStdString();
    const QString copy = Folder.filePath("single_organ_notice（条码）.docx");
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(RecordInDocument(copy), BuildDocumentRecord(Form.ReadDocumentFields()));
    EXPECT_EQ(FileBytes(original), before) << "a new file unless the clerk asks otherwise";
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Told[0].contains("single_organ_notice（条码）.docx")) << Told[0].toStdString();

    // Remembered, and offered the next time.
    const TStampChoice remembered = LoadStampChoice();
    EXPECT_EQ(remembered.Position.Corner, TStampCorner::TopRight);
    EXPECT_EQ(remembered.Position.XMillimetres, 12.5);
    EXPECT_FALSE(remembered.Position.YMillimetres.has_value());
    choice.ReplaceOriginal = true;
    Answer = choice;
    Form.showNormal();
    QTest::mouseClick(Form.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(Last.has_value());
    EXPECT_EQ(Last->Position.Corner, TStampCorner::TopRight);
    EXPECT_EQ(RecordInDocument(original), BuildDocumentRecord(Form.ReadDocumentFields()));
}

// A stamped copy never replaces a file: stamped again, the document gets the
// next free name, and the earlier copy stays as it was.
TEST_F(Form2dOfficialDocumentTest, AStampedCopyNeverReplacesAnEarlierOne) {
    Form.LoadOfficialDocument(CopyOf("single_organ_notice.docx"));
    Form.Edit1->setText("No-1");
    const QString first = Form.StampOfficialDocument(TStampChoice{});
    EXPECT_EQ(first, Folder.filePath("single_organ_notice（条码）.docx"));
    const QByteArray firstBytes = FileBytes(first);

    Form.Edit1->setText("No-2");
    const QString second = Form.StampOfficialDocument(TStampChoice{});
    EXPECT_EQ(second, Folder.filePath("single_organ_notice（条码） (2).docx"));
    EXPECT_EQ(FileBytes(first), firstBytes);
    EXPECT_EQ(RecordInDocument(second), BuildDocumentRecord(Form.ReadDocumentFields()));
    ASSERT_EQ(Told.size(), 2u);
    EXPECT_TRUE(Told[1].contains("single_organ_notice（条码） (2).docx")) << Told[1].toStdString();
}

// Replacing a document opened through a symbolic link stamps the document it
// names; one with a second name (a hard link) is refused, left as it was.
TEST_F(Form2dOfficialDocumentTest, ReplacingStampsThroughALinkAndRefusesASecondName) {
    const QString original = CopyOf("single_organ_notice.docx");
    const QString link = Folder.filePath("link.docx");
    ASSERT_TRUE(QFile::link(original, link));
    Form.LoadOfficialDocument(link);
    TStampChoice choice;
    choice.ReplaceOriginal = true;
    EXPECT_EQ(Form.StampOfficialDocument(choice), link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(RecordInDocument(original), BuildDocumentRecord(Form.ReadDocumentFields()));

    const QString second = Folder.filePath("second.docx");
    std::filesystem::create_hard_link(original.toStdString(), second.toStdString());
    const QByteArray before = FileBytes(original);
    Form.LoadOfficialDocument(second);
    Form.Edit1->setText("No-18");
    try {
        Form.StampOfficialDocument(choice);
        FAIL() << "a document with two names was replaced";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("hard links"), std::string::npos) << error.what();
    }
    EXPECT_EQ(FileBytes(original), before);
}

// The dialog shows the last choice and gives back what the clerk set; an
// offset of nothing is "in the margin".
TEST(StampDialogTest, ShowsTheLastChoiceAndGivesBackTheNewOne) {
    TStampChoice last;
    last.Position.Corner = TStampCorner::BottomRight;
    last.Position.YMillimetres = 8;
    last.ReplaceOriginal = true;
    TStampDialog dialog("公文.docx", last, nullptr);
    EXPECT_EQ(dialog.Corner->currentIndex(), 3);
    EXPECT_EQ(dialog.Across->text(), dialog.Across->specialValueText());
    EXPECT_EQ(dialog.Down->value(), 8);
    EXPECT_TRUE(dialog.ReplaceOriginal->isChecked());

    dialog.Corner->setCurrentIndex(1);
    dialog.Across->setValue(20.5);
    dialog.Down->setValue(0);
    dialog.ReplaceOriginal->setChecked(false);
    const TStampChoice chosen = dialog.Choice();
    EXPECT_EQ(chosen.Position.Corner, TStampCorner::TopRight);
    EXPECT_EQ(chosen.Position.XMillimetres, 20.5);
    EXPECT_FALSE(chosen.Position.YMillimetres.has_value());
    EXPECT_FALSE(chosen.ReplaceOriginal);
}

} // namespace

// Where nothing opens .docx files, the saved document is an information that
// says where it is and why it was not opened, not an error; the stamp offer
// follows as after any export, and the window stays.
TEST_F(Form2dOfficialDocumentTest, ADocumentSavedButNotOpenedIsAnInformationAndTheStampFollows) {
    const QString original = CopyOf("single_organ_notice.docx");
    Form.LoadOfficialDocument(original);
    QTemporaryDir documents;
    const TDocumentPlacement before = TApplication::DocumentPlacement();
    TApplication::SetDocumentPlacement({documents.path(), QStringLiteral("false")});
    QStringList saved;
    QString why;
    Form.InformSaved = [&](const QString& path, const QString& reason) {
        saved << path;
        why = reason;
    };
    QTest::mouseClick(Form.BitBtn1, Qt::LeftButton);
    TApplication::SetDocumentPlacement(before);

    EXPECT_TRUE(ShownErrors().empty()) << ShownErrors()[0].Message.toStdString();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QFileInfo(saved[0]).isFile());
    EXPECT_EQ(QFileInfo(saved[0]).absolutePath(), QFileInfo(documents.path()).absoluteFilePath());
    EXPECT_EQ(why, QStringLiteral("“false”没有找到能打开 .docx 文档的程序（退出码 1）。"));
    EXPECT_EQ(Asked, QStringList{original});
    EXPECT_FALSE(Form.isMinimized());
}
