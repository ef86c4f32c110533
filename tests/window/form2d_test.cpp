/*
 * Checks the main window as the clerk meets it. It covers the designed size, defaults and hidden
 * encoder settings, the Tab order, which combo boxes accept typing, and where Enter goes. It also
 * covers how each control is read into a GBK field, and how Help finds and opens its page. Each
 * fixture test gets a window that is shown and active, so focus and key clicks reach it. Loops
 * whose cases change a control build a fresh window per case instead.
 */
#include "window_test_environment.h"

#include "Unit2d.h"
#include "document_fields.h"
#include "exception.h"
#include "help_page.h"
#include "help_viewer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>

#include <functional>
#include <string>
#include <vector>

namespace {

class Form2dTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShownErrors().clear();
        Form.show();
        // Key clicks go to the focused widget, so the window has to be active before any test
        // types into it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }

    // The widget that receives the keys once the control has the focus.
    QWidget* Focus(QWidget* control) {
        control->setFocus();
        return QApplication::focusWidget();
    }

    TForm2d Form;
};

TEST_F(Form2dTest, StartsWithTheDesignedWindowAndDefaults) {
    EXPECT_EQ(Form.windowTitle(), "Velmora - Trelvanic 1.00");
    EXPECT_EQ(Form.size(), QSize(415, 482));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(Form.minimumSize(), Form.maximumSize()) << "the window must not be resizable";
    EXPECT_EQ(Form.pos(), QPoint(335, 141));
    EXPECT_TRUE(Form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(Form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(Form.windowIcon().availableSizes(),
              (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    EXPECT_EQ(QApplication::focusWidget(), Form.Edit1);

    for (QLineEdit* edit :
         {Form.Edit1, Form.Edit2, Form.Edit3, Form.Edit4, Form.Edit5, Form.Edit6, Form.Edit8}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(edit->text(), "");
    }
    EXPECT_EQ(Form.Memo1->toPlainText(), "");
    EXPECT_EQ(Form.Memo2->toPlainText(), "");

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(Form.Edit7->text(), today);
    EXPECT_EQ(Form.Edit9->text(), today);

    struct ComboStart {
        QComboBox* Combo;
        QStringList Items;
        int Index;
        QString Text;
    };
    const std::vector<ComboStart> combos{
        {Form.ComboBox1, {"无", "秘密", "机密", "绝密"}, 0, "无"},
        {Form.ComboBox2,
         {"无", "急件", "特急", "-------", "平急", "加急", "特急", "特提"},
         0,
         "无"},
        {Form.ComboBox3, {"特定范围", "公开发布", "县团级", "市地师级", "省军级"}, -1, ""},
    };
    for (const ComboStart& start : combos) {
        SCOPED_TRACE(start.Combo->objectName().toStdString());
        QStringList items;
        for (int i = 0; i < start.Combo->count(); ++i)
            items << start.Combo->itemText(i);
        EXPECT_EQ(items, start.Items);
        EXPECT_EQ(start.Combo->currentIndex(), start.Index);
        EXPECT_EQ(start.Combo->currentText(), start.Text);
        EXPECT_TRUE(start.Combo->isEditable());
        // Each item in the open list is 13 pixels high.
        EXPECT_EQ(start.Combo->view()->sizeHintForRow(0), 13) << "list item height";
    }
    // Reading records back relies on the document core knowing the fixed lists.
    const auto listed = [](const auto& values) {
        QStringList items;
        for (const std::string_view value : values)
            items << QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
        return items;
    };
    // If the core's lists drifted from the combo items, reading a record back would give values
    // the window cannot show.
    EXPECT_EQ(listed(SecrecyLevels), combos[0].Items);
    EXPECT_EQ(listed(UrgencyLevels), combos[1].Items);

    // Hidden parts: the encoding control and the decorations.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Form.PDF417Barcode1, Form.Image2,
                                                           Form.Label17, Form.Label18}) {
        SCOPED_TRACE(hidden->objectName().toStdString());
        EXPECT_FALSE(hidden->isVisible());
    }
    EXPECT_FALSE(Form.Image2->pixmap().isNull());
    // Seven fixed columns, error level 3 and two-pixel rows are what give the export tests their
    // 188-pixel-wide picture with an even height.
    EXPECT_EQ(Form.PDF417Barcode1->Options(), TPDF417Options{poFixedColumn});
    EXPECT_EQ(Form.PDF417Barcode1->FixedColumn(), 7);
    EXPECT_EQ(Form.PDF417Barcode1->ErrorLevel(), 3);
    EXPECT_EQ(Form.PDF417Barcode1->LineHeight(), 2);
    EXPECT_FALSE(Form.PDF417Barcode1->AutoSize());
    // The encoder widget is kept at 1×1 and is not sized to its symbol.
    EXPECT_EQ(Form.PDF417Barcode1->size(), QSize(1, 1));

    EXPECT_EQ(Form.font().pixelSize(), 11);
    EXPECT_EQ(Form.Label3->font().pixelSize(), 12);
    EXPECT_EQ(Form.Label17->font().pixelSize(), 9);
}

TEST_F(Form2dTest, TabGoesThroughTheFieldsThenHelpExportExit) {
    const QStringList expected{"Edit2", "Edit3",     "Edit4",   "Edit5",     "Memo1", "ComboBox1",
                               "Edit6", "ComboBox2", "Edit7",   "ComboBox3", "Edit8", "Edit9",
                               "Memo2", "BitBtn2",   "BitBtn1", "BitBtn3",   "Edit1"};
    QStringList visited;
    // There are 17 Tab presses for 17 stops; the last one must come back to Edit1, which shows the
    // order wraps around.
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // An editable combo box's line edit forwards its focus to the box.
        if (focus && focus->parentWidget() && qobject_cast<QComboBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        visited << (focus ? focus->objectName() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(visited, expected);
}

// ComboBox1 and ComboBox2 take no typed character, Backspace and the
// Ctrl+V, Ctrl+X and Ctrl+Z that arrive as characters included, but list
// choices, Delete and the context menu still work; ComboBox3 accepts typing.
TEST_F(Form2dTest, OnlyTheReleaseLevelComboAcceptsTyping) {
    struct Case {
        const char* Name;
        // A pointer to a member of the generated UI class, so each case can pick the same combo
        // box on the fresh window it builds.
        QComboBox* Ui_TForm2d::*Combo;
        std::function<void(QWidget* focus, QComboBox* combo)> Act;
        QString Expected;
    };
    const auto type = [](const char* text) {
        return [text](QWidget* focus, QComboBox*) {
            QTest::keyClicks(focus, QString::fromUtf8(text));
        };
    };
    const auto key = [](Qt::Key k, int times = 1) {
        return [k, times](QWidget* focus, QComboBox*) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(focus, k);
        };
    };
    const auto compose = [](const char* text) {
        return [text](QWidget* focus, QComboBox*) {
            // A commit string is how an input method hands over composed text, so this reaches the
            // combo box without any key event.
            QInputMethodEvent event;
            event.setCommitString(QString::fromUtf8(text));
            QApplication::sendEvent(focus, &event);
        };
    };
    const auto selectAllThen = [](std::function<void(QWidget*, QComboBox*)> act) {
        return [act](QWidget* focus, QComboBox* combo) {
            combo->lineEdit()->selectAll();
            act(focus, combo);
        };
    };
    const auto menuPaste = [](QWidget*, QComboBox* combo) {
        QApplication::clipboard()->setText(QStringLiteral("机密"));
        combo->lineEdit()->selectAll();
        // Pasting through the line edit, as the menu does, must still work on ComboBox1, while
        // keyboard Ctrl+V below is refused.
        combo->lineEdit()->paste(); // what the context menu's Paste does
    };
    const auto ctrl = [](Qt::Key k) {
        return [k](QWidget* focus, QComboBox*) { QTest::keyClick(focus, k, Qt::ControlModifier); };
    };
    const auto keyboardPaste = [](QWidget* focus, QComboBox* combo) {
        QApplication::clipboard()->setText(QStringLiteral("机密"));
        combo->lineEdit()->selectAll();
        QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    };

    const std::vector<Case> cases{
        {"letters into secrecy level", &TForm2d::ComboBox1, type("ab c1"), "无"},
        {"Backspace into secrecy level", &TForm2d::ComboBox1, key(Qt::Key_Backspace, 2), "无"},
        {"input method into secrecy level", &TForm2d::ComboBox1, compose("绝密"), "无"},
        {"typing over a selection", &TForm2d::ComboBox1, selectAllThen(type("x")), "无"},
        {"Down key chooses", &TForm2d::ComboBox1, key(Qt::Key_Down), "秘密"},
        {"Delete still deletes", &TForm2d::ComboBox1, selectAllThen(key(Qt::Key_Delete)), ""},
        {"context-menu paste", &TForm2d::ComboBox1, menuPaste, "机密"},
        {"Ctrl+V is a typed character", &TForm2d::ComboBox1, keyboardPaste, "无"},
        {"Ctrl+X too", &TForm2d::ComboBox2, selectAllThen(ctrl(Qt::Key_X)), "无"},
        {"and Ctrl+Z", &TForm2d::ComboBox1,
         [](QWidget* focus, QComboBox* combo) {
             combo->lineEdit()->selectAll();
             QTest::keyClick(focus, Qt::Key_Delete);
             QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
         },
         ""},
        {"Ctrl+V into release level", &TForm2d::ComboBox3, keyboardPaste, "机密"},
        {"letters into urgency", &TForm2d::ComboBox2, type("zz"), "无"},
        {"Backspace into urgency", &TForm2d::ComboBox2, key(Qt::Key_Backspace), "无"},
        {"the hyphen row is an item", &TForm2d::ComboBox2, key(Qt::Key_Down, 3), "-------"},
        {"letters into release level", &TForm2d::ComboBox3, type("abc"), "abc"},
        {"Backspace into release level", &TForm2d::ComboBox3,
         [](QWidget* focus, QComboBox*) {
             QTest::keyClicks(focus, "abc");
             QTest::keyClick(focus, Qt::Key_Backspace);
         },
         "ab"},
        {"input method into release level", &TForm2d::ComboBox3, compose("本单位"), "本单位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case changes a combo box, so each one runs on a new window that is shown and
        // active.
        TForm2d form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QComboBox* combo = form.*c.Combo;
        c.Act(Focus(combo), combo);
        EXPECT_EQ(combo->currentText(), c.Expected);
    }
}

TEST_F(Form2dTest, ChoosingFromTheOpenListSetsTheUrgency) {
    QComboBox* combo = Form.ComboBox2;
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Index 6 is the second "特急" in the list; choosing it must still read as the urgency value.
    const QRect item = list->visualRect(combo->model()->index(6, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(combo->currentIndex(), 6);
    EXPECT_EQ(Form.ReadDocumentFields().Urgency, "\xCC\xD8\xBC\xB1"); // 特急
}

// Enter in a single-line control runs the export through the default button;
// a memo takes it as a line break; Esc does nothing.
TEST_F(Form2dTest, EnterRunsTheExportFromSingleLineControlsOnly) {
    struct Case {
        const char* Control;
        Qt::Key Key;
        const char* KeyName;
        int ExportClicks;
    };
    const std::vector<Case> cases{
        {"Edit1", Qt::Key_Return, "Return", 1},     {"Edit9", Qt::Key_Enter, "keypad Enter", 1},
        {"ComboBox1", Qt::Key_Return, "Return", 1}, {"ComboBox3", Qt::Key_Return, "Return", 1},
        {"Memo1", Qt::Key_Return, "Return", 0},     {"Memo2", Qt::Key_Return, "Return", 0},
        {"Edit1", Qt::Key_Escape, "Esc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.KeyName) + " in " + c.Control);
        TForm2d form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QSignalSpy exports(form.BitBtn1, &QPushButton::clicked);
        // Clearing the clipboard means a picture on it afterwards can only come from an export run
        // by this key press.
        QApplication::clipboard()->clear();
        QTest::keyClick(Focus(form.findChild<QWidget*>(c.Control)), c.Key);
        EXPECT_EQ(exports.count(), c.ExportClicks);
        // A picture appears exactly when the export button was clicked, and is absent otherwise.
        EXPECT_EQ(QApplication::clipboard()->image().isNull(), c.ExportClicks == 0);
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_TRUE(ShownErrors().empty());
}

TEST_F(Form2dTest, EnterInTheReleaseLevelAddsNoItem) {
    QWidget* focus = Focus(Form.ComboBox3);
    QTest::keyClicks(focus, "typed");
    QTest::keyClick(focus, Qt::Key_Return);
    // Enter leaves the five items as they were, so the typed text stays as the current text
    // without being added to the list.
    EXPECT_EQ(Form.ComboBox3->count(), 5);
    EXPECT_EQ(Form.ComboBox3->currentText(), "typed");
}

TEST_F(Form2dTest, EnterInAMemoStartsALineThatReadsAsCrLf) {
    QWidget* focus = Focus(Form.Memo1);
    QTest::keyClicks(focus, "L1");
    QTest::keyClick(focus, Qt::Key_Return);
    QTest::keyClicks(focus, "L2");
    // The memo's line break is read as CR LF.
    EXPECT_EQ(Form.ReadDocumentFields().DocumentTitle, "L1\r\nL2");
}

// The trailing space, the caret and pipe, and a date that is no date are all passed through
// unchanged; only the encoding and line breaks change.
TEST_F(Form2dTest, ReadsEveryControlIntoItsFieldAsGbk) {
    Form.Edit1->setText("A-001 ");
    Form.Edit2->setText("Unit ^|");
    Form.Edit3->setText("Notice");
    Form.Edit4->setText("No.7");
    Form.Edit5->setText("Recipient");
    Form.Memo1->setPlainText("Line1\nLine2");
    Form.ComboBox1->setCurrentIndex(1);
    Form.Edit6->setText("10年");
    Form.ComboBox2->setCurrentIndex(3);
    Form.Edit7->setText("20240102");
    Form.ComboBox3->setEditText("Typed level");
    Form.Edit8->setText("Maker");
    Form.Edit9->setText("not a date");
    Form.Memo2->setPlainText("x\n\ny\n");

    const TDocumentFields fields = Form.ReadDocumentFields();
    struct Expected {
        std::string TDocumentFields::*Member;
        std::string Bytes;
    };
    const std::vector<Expected> expected{
        {&TDocumentFields::BarcodeNumber, "A-001 "},
        {&TDocumentFields::IssuingUnit, "Unit ^|"},
        {&TDocumentFields::DocumentType, "Notice"},
        {&TDocumentFields::DocumentNumber, "No.7"},
        {&TDocumentFields::MainRecipient, "Recipient"},
        {&TDocumentFields::DocumentTitle, "Line1\r\nLine2"},
        {&TDocumentFields::SecrecyLevel, "\xC3\xD8\xC3\xDC"}, // 秘密
        {&TDocumentFields::SecrecyPeriod, "10\xC4\xEA"},      // 10年
        {&TDocumentFields::Urgency, "-------"},
        {&TDocumentFields::DocumentDate, "20240102"},
        {&TDocumentFields::ReleaseLevel, "Typed level"},
        {&TDocumentFields::BarcodeMaker, "Maker"},
        {&TDocumentFields::BarcodeDate, "not a date"},
        {&TDocumentFields::CustomField, "x\r\n\r\ny\r\n"},
    };
    // The expected list must cover the fields one for one, so a field added to DocumentFieldInfos
    // fails here until it gets a case. Index i ties each case to a label, so the list follows that
    // order.
    ASSERT_EQ(expected.size(), DocumentFieldInfos.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(std::string(DocumentFieldInfos[i].Label));
        EXPECT_EQ(fields.*expected[i].Member, expected[i].Bytes);
    }
}

// Single-line values hold no line breaks, even pasted ones; nothing of the
// pasted text is lost.
// Both lines of a two-line title or custom field stay in sight in the
// memo's designed height, the first line too after Enter.
TEST_F(Form2dTest, TheMemosShowTwoFullLines) {
    for (QPlainTextEdit* memo : {Form.Memo1, Form.Memo2}) {
        SCOPED_TRACE(memo->objectName().toStdString());
        EXPECT_EQ(memo->height(), 33);
        // Records the memo font size in the test report, so a font that clips the lines can be
        // spotted there.
        RecordProperty("memo_font_pixels", memo->font().pixelSize());
        memo->setFocus();
        memo->insertPlainText(QStringLiteral("关于做好档案工作"));
        QTest::keyClick(memo, Qt::Key_Return);
        memo->insertPlainText(QStringLiteral("的通知 Ag"));
        QApplication::processEvents();
        const QRect viewport = memo->viewport()->rect();
        QTextCursor cursor(memo->document());
        // The start of the text checks the first line and the end checks the second; both caret
        // rectangles must sit inside the viewport.
        for (int line = 0; line < 2; ++line) {
            cursor.movePosition(line == 0 ? QTextCursor::Start : QTextCursor::End);
            const QRect place = memo->cursorRect(cursor);
            EXPECT_GE(place.top(), viewport.top()) << line;
            EXPECT_LE(place.bottom(), viewport.bottom()) << line;
        }
    }
}

TEST_F(Form2dTest, PastedLineBreaksBecomeBlanksInSingleLineControls) {
    struct Case {
        QLineEdit* Edit;
        std::string TDocumentFields::*Member;
    };
    const std::vector<Case> cases{
        {Form.Edit2, &TDocumentFields::IssuingUnit},
        {Form.Edit9, &TDocumentFields::BarcodeDate},
        {Form.ComboBox3->lineEdit(), &TDocumentFields::ReleaseLevel},
        {Form.ComboBox1->lineEdit(), &TDocumentFields::SecrecyLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit->parentWidget()->objectName().toStdString() + "/" +
                     c.Edit->objectName().toStdString());
        // CR LF, LF, CR and U+2029 each become a single blank, so five pieces come out as "a b c d
        // e" with nothing dropped.
        QApplication::clipboard()->setText(QString::fromUtf8("a\r\nb\nc\rd\u2029e"));
        c.Edit->selectAll();
        c.Edit->paste();
        EXPECT_EQ(c.Edit->text(), "a b c d e");
        EXPECT_EQ(Form.ReadDocumentFields().*c.Member, "a b c d e");
    }
}

// A character without a GBK code stops the read with the field's name as
// the window labels it, without the asterisk and the colon.
TEST_F(Form2dTest, ACharacterOutsideGbkNamesItsField) {
    struct Case {
        std::function<void(TForm2d&)> Fill;
        const char* Field;
    };
    const std::vector<Case> cases{
        {[](TForm2d& f) { f.Edit2->setText("部门😀"); }, "发文单位"},
        {[](TForm2d& f) { f.Memo1->setPlainText("ok\n😀"); }, "文件标题"},
        {[](TForm2d& f) { f.ComboBox3->setEditText("😀"); }, "发布层次"},
        {[](TForm2d& f) { f.Edit9->setText("😀"); }, "条码制作日期"},
    };
    // A fresh window per case, so a character left by one case cannot make the next one fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        TForm2d form;
        c.Fill(form);
        try {
            form.ReadDocumentFields();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.Field), std::string::npos) << message;
            // The field name in the message comes without the label's asterisk and the full-width
            // colon.
            EXPECT_EQ(message.find("*"), std::string::npos) << message;
            EXPECT_EQ(message.find("："), std::string::npos) << message;
        }
    }
}

// Receives the URLs passed to QDesktopServices once it is registered as a scheme handler, in place
// of a real browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

TEST_F(Form2dTest, HelpOpensTheLocalPageAndExitClosesTheWindow) {
    UrlRecorder browser;
    // With no browser set, the window hands the URL to QDesktopServices, which passes file URLs to
    // the registered handler.
    Form.HelpBrowser.clear(); // Qt's choice, which the handler answers
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
    QTest::mouseClick(Form.BitBtn2, Qt::LeftButton);
    // The handler is removed before any assertion, so a failing check cannot leave it registered
    // for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(browser.Opened.size(), 1);
    EXPECT_TRUE(browser.Opened[0].isLocalFile());
    EXPECT_TRUE(browser.Opened[0].path().endsWith(QString::fromLatin1(HelpPageFileName)));

    // Enter on a focused button presses that button, not the default one.
    QSignalSpy exports(Form.BitBtn1, &QPushButton::clicked);
    // BitBtn3 is the exit button: Enter on it closes the window and does not reach the default
    // export button.
    QTest::keyClick(Focus(Form.BitBtn3), Qt::Key_Return);
    EXPECT_EQ(exports.count(), 0);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(ShownErrors().empty());
}

// Where no browser can be started (none there, or the launcher finds none),
// help opens in the program's own viewer.
TEST_F(Form2dTest, HelpWithoutABrowserOpensInTheProgramsOwnViewer) {
    // "false" starts but exits with a failure code, while the second path cannot be started at
    // all; both must end in the built-in viewer.
    for (const char* browser : {"false", "/nonexistent/browser"}) {
        SCOPED_TRACE(browser);
        Form.HelpBrowser = QString::fromUtf8(browser);
        QTest::mouseClick(Form.BitBtn2, Qt::LeftButton);
        // QTRY_VERIFY retries the check until it holds or times out, so it covers a viewer that is
        // shown after the click returns.
        QTRY_VERIFY(Form.findChild<THelpViewer*>() && Form.findChild<THelpViewer*>()->isVisible());
        Form.findChild<THelpViewer*>()->close();
        // A closed viewer has to be gone from the window, so the next round checks a newly opened
        // one.
        QTRY_VERIFY(!Form.findChild<THelpViewer*>());
    }
    EXPECT_TRUE(ShownErrors().empty());
}

// The viewer shows the offline page itself, and says so when it is missing.
TEST(HelpViewer, ShowsTheOfflinePageOrSaysItIsMissing) {
    const std::string source = __FILE__;
    // The page is found relative to this source file, so the test reads the help page that ships
    // with the program.
    const QString page = QString::fromStdString(source.substr(0, source.rfind('/'))) +
                         "/../../app/window/help/" + HelpPageFileName;
    const THelpViewer viewer(QUrl::fromLocalFile(page));
    EXPECT_TRUE(viewer.Browser->toPlainText().contains(QStringLiteral("公文二维条码 使用帮助")));
    const THelpViewer missing(QUrl::fromLocalFile(QStringLiteral("/nonexistent/help.html")));
    EXPECT_TRUE(missing.Browser->toPlainText().startsWith(QStringLiteral("找不到帮助页面")));
}

TEST(HelpPageUrl, PrefersThePageBesideTheProgramThenTheInstalledOne) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath("bin");
    const QString share = root.filePath("share/trelvanic");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(share));
    const auto page = [](const QString& dir) { return dir + "/" + HelpPageFileName; };
    const auto create = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write("<html></html>") > 0;
    };

    // With neither page present, the result is still the path beside the program.
    EXPECT_EQ(HelpPageUrl(bin).toLocalFile(), page(bin)) << "neither exists";
    ASSERT_TRUE(create(page(share)));
    // Only the page under share/trelvanic exists, found from bin's sibling folder in the same
    // root.
    EXPECT_EQ(HelpPageUrl(bin).toLocalFile(), page(share));
    ASSERT_TRUE(create(page(bin)));
    // Once both exist, the page beside the program wins.
    EXPECT_EQ(HelpPageUrl(bin).toLocalFile(), page(bin));
}

} // namespace

#include "form2d_test.moc"
