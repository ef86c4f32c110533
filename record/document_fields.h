// The fourteen values of one document, as the main window holds them.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Every value is a byte string in code page 936 (GBK). A multi-line value
// (title, custom field) holds its lines joined by CR LF.
struct TDocumentFields {
    std::string BarcodeNumber;
    std::string IssuingUnit;
    std::string DocumentType;
    std::string DocumentNumber;
    std::string MainRecipient;
    std::string DocumentTitle;
    std::string SecrecyLevel;
    std::string SecrecyPeriod;
    std::string Urgency;
    std::string DocumentDate;
    std::string ReleaseLevel;
    std::string BarcodeMaker;
    std::string BarcodeDate;
    std::string CustomField;
};

// A field, its name as the window labels it (UTF-8, without the asterisk of
// a required field and without the colon), whether it may span lines, and
// its name in files for programs (JSON keys).
struct TDocumentFieldInfo {
    std::string TDocumentFields::*Member;
    std::string_view Label;
    bool MultiLine;
    std::string_view Name;
};

inline constexpr std::array<TDocumentFieldInfo, 14> DocumentFieldInfos{{
    {&TDocumentFields::BarcodeNumber, "条码编号", false, "BarcodeNumber"},
    {&TDocumentFields::IssuingUnit, "发文单位", false, "IssuingUnit"},
    {&TDocumentFields::DocumentType, "文种或刊名", false, "DocumentType"},
    {&TDocumentFields::DocumentNumber, "文号或期号", false, "DocumentNumber"},
    {&TDocumentFields::MainRecipient, "主送单位", false, "MainRecipient"},
    {&TDocumentFields::DocumentTitle, "文件标题", true, "DocumentTitle"},
    {&TDocumentFields::SecrecyLevel, "秘密等级", false, "SecrecyLevel"},
    {&TDocumentFields::SecrecyPeriod, "保密期限", false, "SecrecyPeriod"},
    {&TDocumentFields::Urgency, "紧急程度", false, "Urgency"},
    {&TDocumentFields::DocumentDate, "成文日期", false, "DocumentDate"},
    {&TDocumentFields::ReleaseLevel, "发布层次", false, "ReleaseLevel"},
    {&TDocumentFields::BarcodeMaker, "条码制作单位", false, "BarcodeMaker"},
    {&TDocumentFields::BarcodeDate, "条码制作日期", false, "BarcodeDate"},
    {&TDocumentFields::CustomField, "自定义字段", true, "CustomField"},
}};

// What the window's two fixed lists offer (UTF-8): the secrecy level
// (ComboBox1) and the urgency (ComboBox2). Nothing else can reach a record
// from the window, which is what reading a record back relies on.
inline constexpr std::array<std::string_view, 4> SecrecyLevels{"无", "秘密", "机密", "绝密"};
inline constexpr std::array<std::string_view, 8> UrgencyLevels{"无",   "急件", "特急", "-------",
                                                               "平急", "加急", "特急", "特提"};
