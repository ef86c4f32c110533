// What the register window's tests stand on (beside the window tests'
// environment, which keeps the user's settings and register out of them): a
// real SQLite store in a test's folder, and documents whose fields are given
// in UTF-8.
#pragma once

#include "document_record.h"
#include "gbk_codec.h"
#include "office_register.h"
#include "register_window.h"
#include "store_location.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace trelvanic::test {

// Typed key by key as a keyboard or a scanner types, Chinese included
// (QTest::keyClicks passes Latin-1 only).
inline void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

struct TDocument {
    std::string Number;
    std::string Unit;
    std::string DocumentNumber;
    std::string Title; // lines joined by LF
};

// The record of a document as the main window makes it, in code page 936.
inline std::string RecordOf(const TDocument& document) {
    TDocumentFields fields;
    const auto set = [&](std::string TDocumentFields::*member, std::string value) {
        for (size_t at = value.find('\n'); at != std::string::npos; at = value.find('\n', at + 2))
            value.replace(at, 1, "\r\n");
        fields.*member = Utf8ToGbk(value, "");
    };
    set(&TDocumentFields::BarcodeNumber, document.Number);
    set(&TDocumentFields::IssuingUnit, document.Unit);
    set(&TDocumentFields::DocumentType, "通知");
    set(&TDocumentFields::DocumentNumber, document.DocumentNumber);
    set(&TDocumentFields::MainRecipient, "各市人民政府");
    set(&TDocumentFields::DocumentTitle, document.Title);
    set(&TDocumentFields::SecrecyLevel, "无");
    set(&TDocumentFields::SecrecyPeriod, "");
    set(&TDocumentFields::Urgency, "特急");
    set(&TDocumentFields::DocumentDate, "20260305");
    set(&TDocumentFields::ReleaseLevel, "公开发布");
    set(&TDocumentFields::BarcodeMaker, "办公厅");
    set(&TDocumentFields::BarcodeDate, "20260305");
    return BuildDocumentRecord(fields);
}

// A document told apart from others by its barcode number.
inline TDocument NumberedDocument(int number) {
    const std::string n = std::to_string(number);
    return {"2026-" + n, "江南省档案局", "江南档发〔2026〕" + n + "号",
            "关于第" + n + "批档案归档工作的通知"};
}

// Local noon of a day, as a time of registration.
inline std::time_t Noon(int year, int month, int day) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = 12;
    time.tm_isdst = -1;
    return std::mktime(&time);
}

// A register file in a test's own folder, filled directly as trelvanic-cli
// would, beside the window that shows it.
class TTestRegister {
public:
    TTestRegister() : Path(Folder.filePath(QStringLiteral("register.sqlite3"))) {}

    TRegisterSettings Settings() const { return {Path, QStringLiteral("王文书")}; }

    void Register(const std::vector<TDocument>& documents, TDirection direction,
                  std::time_t at = 0) {
        std::vector<TNewEntry> entries;
        for (const TDocument& document : documents)
            entries.push_back({direction, RecordOf(document), {TSourceKind::Command, "", 0, 0}});
        TOfficeRegister office(ConnectToStore(Path.toStdString()));
        office.Register(entries, {"录入员", false, at});
    }

    int64_t Count(const TRegisterFilter& filter = {}) const {
        TOfficeRegister office(ConnectToStore(Path.toStdString()));
        return office.Count(filter);
    }

    std::vector<TRegisterEntry> Entries() const {
        TOfficeRegister office(ConnectToStore(Path.toStdString()));
        return office.List({});
    }

    QTemporaryDir Folder;
    QString Path;
};

} // namespace trelvanic::test
