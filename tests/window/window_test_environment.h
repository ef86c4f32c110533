// The application object of the window tests: a real TApplication whose
// error presenter records what it would show instead of opening a modal box,
// and a private folder for the documents that exports write.
#pragma once

#include "application.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct TShownError {
    QString Caption;
    QString Message;
};

inline std::vector<TShownError>& ShownErrors() {
    static std::vector<TShownError> errors;
    return errors;
}

class WindowTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The user's settings and register are never a test's: both live in
        // a folder of the test program's own.
        ASSERT_TRUE(FHome.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FHome.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(FHome.filePath(QStringLiteral("data"))));
        // Exports write their documents into a folder of the test's own and
        // open nothing.
        FApplication = std::make_unique<TApplication>(FArgc, FArgv);
        TApplication::SetDocumentPlacement({FDocuments.path(), QString()});
        TApplication::SetExceptionPresenter([](const QString& caption, const QString& message) {
            ShownErrors().push_back({caption, message});
        });
    }
    void TearDown() override { FApplication.reset(); }

private:
    int FArgc = 1;
    char FName[7] = "window";
    char* FArgv[2] = {FName, nullptr};
    QTemporaryDir FHome;
    QTemporaryDir FDocuments;
    std::unique_ptr<TApplication> FApplication;
};

inline ::testing::Environment* const WindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

// Sends the exports of a scope's windows to another folder (the opener stays
// off), and back when the scope ends.
class TDocumentFolderScope {
public:
    explicit TDocumentFolderScope(const QString& folder)
        : FSaved(TApplication::DocumentPlacement()) {
        TDocumentPlacement placement = FSaved;
        placement.Folder = folder;
        TApplication::SetDocumentPlacement(placement);
    }
    ~TDocumentFolderScope() { TApplication::SetDocumentPlacement(FSaved); }
    TDocumentFolderScope(const TDocumentFolderScope&) = delete;
    TDocumentFolderScope& operator=(const TDocumentFolderScope&) = delete;

private:
    TDocumentPlacement FSaved;
};
