/*
 * Reads the fields that the official-document layout places, from a document's paragraphs split
 * into non-blank lines. TReader runs its finders in a fixed order, and each stores the line it
 * found in an optional member that later finders use as an anchor. The document number comes
 * first, then the title below it, then the masthead and header marks above whichever was found,
 * then the recipient after the title, the date and signature after that, and the release note
 * after the date. The issuing unit comes last, from the masthead and the signature. Every finding
 * passes through Propose, which checks the value with FieldValue and records its certainty, reason
 * and source paragraphs.
 */
#include "layout_reader.h"

#include "chinese_date.h"
#include "exception.h"
#include "field_values.h"
#include "layout_marks.h"
#include "layout_text.h"
#include "unicode_text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// A line of a paragraph (paragraphs hold several through w:br), not blank.
struct TLine {
    size_t Paragraph = 0; // index into the paragraphs
    std::u32string Text;  // tabs as blanks
    std::u32string Bare;  // blanks removed
};

// Where each mark is looked for: the header is the top of the first page.
constexpr size_t HeaderLines = 30;
// A title spans at most four lines, and at most three lines above the date are read as the
// signature.
constexpr size_t MaxTitleLines = 4;
constexpr size_t MaxSignatureLines = 3;
// Large as a masthead is set: over 26 points (a title is 22).
constexpr int MastheadHalfPoints = 52;

// Each paragraph is split at line breaks, with \r treated as \n and tabs made blanks. Pieces that
// are empty once blanks are removed are dropped, so "\r\n" leaves no empty line, and line indices
// drift from paragraph indices. The loop runs while at <= size, so the text after the last break
// is kept.
std::vector<TLine> LinesOf(const std::vector<TDocxParagraph>& paragraphs) {
    std::vector<TLine> lines;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        std::u32string text = CodePoints(paragraphs[p].Text);
        std::replace(text.begin(), text.end(), U'\t', U' ');
        std::replace(text.begin(), text.end(), U'\r', U'\n');
        size_t at = 0;
        while (at <= text.size()) {
            const size_t end = std::min(text.find(U'\n', at), text.size());
            TLine line{p, text.substr(at, end - at), {}};
            line.Bare = WithoutBlanks(line.Text);
            if (!line.Bare.empty()) lines.push_back(std::move(line));
            at = end + 1;
        }
    }
    return lines;
}

bool EndsWithText(std::u32string_view text, std::u32string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A line ending in these marks is body text rather than a title, masthead line or signature.
// Colons count too, so a recipient line is never taken as a title.
bool EndsAsSentence(std::u32string_view bare) {
    if (bare.empty()) return false;
    const char32_t last = bare.back();
    return last == U'。' || last == U'；' || last == U'，' || last == U'！' || last == U'？' ||
           last == U'：' || last == U':' || last == U';' || last == U',' || last == U'.';
}

// Holds a reference to the paragraphs, so they must outlive the reader. All line positions stored
// in its members index FLines.
class TReader {
public:
    explicit TReader(const std::vector<TDocxParagraph>& paragraphs)
        : FParagraphs(paragraphs), FLines(LinesOf(paragraphs)) {}

    // The order of the finders matters. FindTitle needs FNumberLine; FindMasthead and
    // FindHeaderMarks use HeaderEnd, which needs the number or the title. FindHeaderMarks also
    // needs the masthead to know whether a missing mark means "无". The recipient anchors the date
    // and signature, the date anchors the release note, and ProposeIssuingUnit needs both the
    // masthead and the signature organs.
    TLayoutReading Read() {
        FindDocumentNumber();
        FindTitle();
        FindMasthead();
        FindHeaderMarks();
        FindRecipient();
        FindDateAndSignature();
        FindReleaseNote();
        ProposeIssuingUnit();
        // Any layout field left with neither a proposal nor a reason gets the general one.
        for (size_t field = 0; field < DocumentFieldInfos.size(); ++field) {
            if (IsLayoutField(field) && !FReading.Proposals[field] &&
                FReading.WhyNotRead[field].empty())
                FReading.WhyNotRead[field] = "The document does not state it where the layout puts it.";
        }
        // FReading is moved out, so Read is to be called only once per reader.
        return std::move(FReading);
    }

private:
    // A linear search for the DocumentFieldInfos entry whose Member is this pointer.
    static size_t FieldIndex(std::string TDocumentFields::*member) {
        for (size_t i = 0; i < DocumentFieldInfos.size(); ++i)
            if (DocumentFieldInfos[i].Member == member) return i;
        return 0;
    }

    // The paragraph number is 1-based. A long text is cut at a UTF-8 boundary at or before 600
    // bytes and "…" is appended, so no multi-byte character is split.
    TFieldSource SourceOf(size_t line) const {
        const size_t paragraph = FLines[line].Paragraph;
        std::string text = FParagraphs[paragraph].Text;
        // A source shows where; a whole page of text would not help.
        constexpr size_t maxSourceBytes = 600;
        if (text.size() > maxSourceBytes) {
            text.resize(Utf8BoundaryAtOrBefore(text, maxSourceBytes));
            text += "…";
        }
        return {paragraph + 1, std::move(text)};
    }

    // Consecutive lines of the same paragraph give only one source. Each source stores paragraph +
    // 1, hence the comparison. If FieldValue throws, the field loses any earlier proposal and its
    // reason quotes the value and the error. Success clears the reason.
    void Propose(std::string TDocumentFields::*member, std::string utf8, TCertainty certainty,
                 std::string reason, const std::vector<size_t>& lines) {
        const size_t field = FieldIndex(member);
        std::vector<TFieldSource> sources;
        for (const size_t line : lines) {
            if (!sources.empty() && sources.back().Paragraph == FLines[line].Paragraph + 1)
                continue;
            sources.push_back(SourceOf(line));
        }
        try {
            FReading.Proposals[field] = TFieldProposal{FieldValue(DocumentFieldInfos[field], utf8),
                                                      utf8, certainty, std::move(reason),
                                                      std::move(sources)};
            FReading.WhyNotRead[field].clear();
        } catch (const Exception& error) {
            FReading.Proposals[field].reset();
            FReading.WhyNotRead[field] = "\"" + utf8 + "\" cannot be a value of the field: " +
                                        error.what();
        }
    }

    // An earlier proposal is kept; only a field without one gets the reason.
    void NotRead(std::string TDocumentFields::*member, std::string why) {
        const size_t field = FieldIndex(member);
        if (!FReading.Proposals[field]) FReading.WhyNotRead[field] = std::move(why);
    }

    // The field is flagged as not stated only when no proposal exists, for example a document
    // without a secrecy mark has no period.
    void NotStated(std::string TDocumentFields::*member, std::string why) {
        NotRead(member, std::move(why));
        FReading.NotStated[FieldIndex(member)] = !FReading.Proposals[FieldIndex(member)];
    }

    // Copy numbers, secrecy marks and urgency marks sit above the masthead, so they are never
    // masthead, title or header text.
    bool IsMark(size_t line) const {
        const std::u32string& text = FLines[line].Text;
        return IsCopyNumber(text) || ReadSecrecyMark(text) || ReadUrgencyMark(text);
    }

    // The document number opens a short line of the header (a signer's name may follow).
    void FindDocumentNumber() {
        // The number is searched for in the first 30 lines. It must open a line of at most 40 code
        // points without blanks.
        for (size_t i = 0; i < std::min(FLines.size(), HeaderLines); ++i) {
            const std::optional<TDocumentNumber> number = ReadDocumentNumber(FLines[i].Text);
            if (!number || !number->OpensLine || FLines[i].Bare.size() > 40) continue;
            FNumberLine = i;
            const bool alone = CodePoints(number->Number).size() == FLines[i].Bare.size();
            const TCertainty certainty =
                number->AsStandard && alone ? TCertainty::Certain : TCertainty::Likely;
            std::string reason = "The document number line of the header";
            if (!number->AsStandard) reason += ", brackets and spacing made the standard's";
            if (!alone) reason += ", the rest of the line left out";
            Propose(&TDocumentFields::DocumentNumber, number->Number, certainty, reason + ".", {i});
            return;
        }
        NotRead(&TDocumentFields::DocumentNumber,
                "No line at the top of the document opens with a document number (such as "
                "\"国办发〔2026〕12号\").");
    }

    // A title line is at most 80 code points and is none of a sentence, a mark, a document number,
    // a date or a release note.
    bool MayBeTitleLine(size_t line) const {
        const TLine& l = FLines[line];
        return l.Bare.size() <= 80 && !EndsAsSentence(l.Bare) && !IsMark(line) &&
               !ReadDocumentNumber(l.Text) && !ReadChineseDate(l.Text) &&
               !ReadReleaseNote(l.Text);
    }

    bool IsCentred(size_t line) const {
        return FParagraphs[FLines[line].Paragraph].Alignment == TParagraphAlignment::Center;
    }

    // The title ends with a genre word; it starts after the document number
    // or, without one, where centred lines begin.
    void FindTitle() {
        // With a number line, the title is searched for in the eight lines after it; without one,
        // in the first 30 lines.
        const size_t from = FNumberLine ? *FNumberLine + 1 : 0;
        const size_t to = std::min(FLines.size(), FNumberLine ? from + 8 : HeaderLines);
        for (size_t i = from; i < to; ++i) {
            const TLine& line = FLines[i];
            if (line.Bare.size() > 120 || EndsAsSentence(line.Bare)) continue;
            const std::optional<std::string> genre = GenreWordOf(line.Text);
            if (!genre) continue;
            size_t first = i;
            if (FNumberLine) {
                first = from;
                if (i - from + 1 > MaxTitleLines) first = i;
            }
            // Without a number, the title grows upward from a centred genre line over centred,
            // title-like lines that do not look like a masthead, up to four lines in all.
            while (!FNumberLine && first > 0 && i - first + 1 < MaxTitleLines &&
                   IsCentred(i) && IsCentred(first - 1) && MayBeTitleLine(first - 1) &&
                   !IsMastheadLike(first - 1))
                --first;
            bool lines = true;
            for (size_t k = first; k < i; ++k)
                lines = lines && MayBeTitleLine(k);
            // If any line in the range cannot be a title line, the title shrinks to the genre line
            // alone.
            if (!lines) first = i;
            FTitleFirst = first;
            FTitleLast = i;
            std::vector<size_t> sources;
            std::string title;
            for (size_t k = first; k <= i; ++k) {
                if (!title.empty()) title += '\n';
                title += Utf8Of(TidyBlanks(FLines[k].Text));
                sources.push_back(k);
            }
            // Certain needs both a number above and a centred genre line, Likely needs one of
            // them, and Guessed has neither. The document type then gets the same certainty as the
            // title.
            TCertainty certainty = TCertainty::Guessed;
            std::string reason;
            if (FNumberLine && IsCentred(i)) {
                certainty = TCertainty::Certain;
                reason = "The centred title under the document number, ending with its genre word.";
            } else if (FNumberLine || IsCentred(i)) {
                certainty = TCertainty::Likely;
                reason = FNumberLine ? "The title under the document number, not centred."
                                    : "A centred line ending with a genre word, without a "
                                      "document number above it.";
            } else {
                reason = "A line near the top ending with a genre word; the document has no "
                         "document number and the line is not centred.";
            }
            Propose(&TDocumentFields::DocumentTitle, title, certainty, reason, sources);
            Propose(&TDocumentFields::DocumentType, *genre, certainty,
                    "The genre word that ends the title.", {i});
            return;
        }
        // Both fields depend on the title, so both get a reason when none is found.
        NotRead(&TDocumentFields::DocumentTitle,
                "No line at the top of the document ends with a genre word (通知, 通报, 决定, "
                "意见, 报告, 请示, 批复, 函, 纪要 ...).");
        NotRead(&TDocumentFields::DocumentType,
                "The genre word ends the title, and no title was found.");
    }

    // Where the header ends: the document number, else the title.
    size_t HeaderEnd() const {
        if (FNumberLine) return *FNumberLine;
        if (FTitleFirst) return *FTitleFirst;
        return std::min(FLines.size(), size_t{8});
    }

    void FindHeaderMarks() {
        // Header marks are looked for only in the first eight lines and above the end of the
        // header.
        const size_t end = std::min(HeaderEnd(), size_t{8});
        std::optional<size_t> secrecyLine;
        std::optional<TSecrecyMark> secrecy;
        std::optional<size_t> urgencyLine;
        std::optional<std::string> urgency;
        for (size_t i = 0; i < end; ++i) {
            // Only the first secrecy mark counts. An urgency on the same line comes from its Rest,
            // and that line is then not read again as an urgency.
            if (!secrecy) {
                if ((secrecy = ReadSecrecyMark(FLines[i].Text))) {
                    secrecyLine = i;
                    if (!secrecy->Rest.empty() && !urgency) {
                        urgency = ReadUrgencyMark(secrecy->Rest);
                        urgencyLine = i;
                    }
                    continue;
                }
            }
            if (!urgency && (urgency = ReadUrgencyMark(FLines[i].Text))) urgencyLine = i;
        }
        // With a number or a masthead the document has a header, so a missing mark is read as "无"
        // rather than left unread.
        const bool header = FNumberLine || HasMasthead();
        if (secrecy) {
            Propose(&TDocumentFields::SecrecyLevel, secrecy->Level,
                    header ? TCertainty::Certain : TCertainty::Likely,
                    header ? "The secrecy mark at the top left."
                           : "A secrecy mark at the top of a document without a masthead.",
                    {*secrecyLine});
            if (!secrecy->Period.empty())
                Propose(&TDocumentFields::SecrecyPeriod, secrecy->Period,
                        header ? TCertainty::Certain : TCertainty::Likely,
                        "The period after the star of the secrecy mark.", {*secrecyLine});
            else
                NotRead(&TDocumentFields::SecrecyPeriod, "The secrecy mark states no period.");
        } else if (header) {
            Propose(&TDocumentFields::SecrecyLevel, "无", TCertainty::Likely,
                    "No secrecy mark above the masthead.", {});
            NotStated(&TDocumentFields::SecrecyPeriod, "The document bears no secrecy mark.");
        } else {
            NotRead(&TDocumentFields::SecrecyLevel,
                    "The document has neither a secrecy mark nor a masthead to tell it has none.");
            NotStated(&TDocumentFields::SecrecyPeriod, "The document bears no secrecy mark.");
        }
        if (urgency) {
            Propose(&TDocumentFields::Urgency, *urgency,
                    header ? TCertainty::Certain : TCertainty::Likely,
                    "The urgency mark at the top left.", {*urgencyLine});
        } else if (header) {
            Propose(&TDocumentFields::Urgency, "无", TCertainty::Likely,
                    "No urgency mark above the masthead.", {});
        } else {
            NotRead(&TDocumentFields::Urgency,
                    "The document has neither an urgency mark nor a masthead to tell it has none.");
        }
    }

    // The paragraph's largest font size is compared, so every line of one paragraph shares the
    // result; 52 half-points is 26 points.
    bool IsLarge(size_t line) const {
        return FParagraphs[FLines[line].Paragraph].LargestHalfPoints >= MastheadHalfPoints;
    }
    bool IsRed(size_t line) const {
        return IsRedColour(FParagraphs[FLines[line].Paragraph].Colour);
    }
    // A line counts as masthead-like when it ends in 文件, is red, or is set large.
    bool IsMastheadLike(size_t line) const {
        return EndsWithText(FLines[line].Bare, U"文件") || IsRed(line) || IsLarge(line);
    }
    bool HasMasthead() const { return !FMastheadLines.empty(); }

    // The organs a line names: "国务院办公厅文件" names 国务院办公厅; "财政部　教育部"
    // (several words of two or more characters) names two; "国 务 院" one.
    static std::vector<std::u32string> OrgansOf(std::u32string_view text) {
        std::vector<std::u32string> words;
        std::u32string word;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || IsBlank(text[i])) {
                if (!word.empty()) words.push_back(std::move(word));
                word.clear();
            } else {
                word += text[i];
            }
        }
        const bool several =
            words.size() > 1 && std::all_of(words.begin(), words.end(),
                                            [](const std::u32string& w) { return w.size() >= 2; });
        if (!several) words = {WithoutBlanks(text)};
        std::vector<std::u32string> organs;
        for (std::u32string& organ : words) {
            if (EndsWithText(organ, U"文件")) organ.resize(organ.size() - 2);
            if (!organ.empty()) organs.push_back(std::move(organ));
        }
        return organs;
    }

    // The masthead: the lines above the document number (or the title) that
    // are not marks; without a document number only lines that look like one.
    void FindMasthead() {
        const size_t end = HeaderEnd();
        for (size_t i = 0; i < end && i < HeaderLines; ++i) {
            if (IsMark(i)) continue;
            if (FLines[i].Bare.size() > 60 || EndsAsSentence(FLines[i].Bare)) {
                if (HasMasthead()) break;
                continue;
            }
            if (!FNumberLine && !IsMastheadLike(i)) {
                if (HasMasthead()) break;
                continue;
            }
            FMastheadLines.push_back(i);
            for (std::u32string& organ : OrgansOf(FLines[i].Text))
                FMastheadOrgans.push_back(std::move(organ));
        }
        // A masthead that names no organ is no masthead.
        if (FMastheadOrgans.empty()) FMastheadLines.clear();
    }

    void FindRecipient() {
        // The recipient is looked for in the three lines after the title, or in 30 lines after the
        // number or from the top.
        const size_t from = FTitleLast ? *FTitleLast + 1 : FNumberLine ? *FNumberLine + 1 : 0;
        const size_t to = std::min(FLines.size(), from + (FTitleLast ? 3 : HeaderLines));
        for (size_t i = from; i < to; ++i) {
            const std::u32string& bare = FLines[i].Bare;
            if (bare.size() < 2 || bare.size() > 300) continue;
            // A recipient line ends with a colon and holds no full stop, which keeps body
            // sentences out.
            if (bare.back() != U'：' && bare.back() != U':') continue;
            if (bare.find(U'。') != std::u32string::npos) continue;
            // The colon is dropped, then any blanks before it.
            std::u32string recipient = TidyBlanks(FLines[i].Text);
            recipient.pop_back();
            while (!recipient.empty() && IsBlank(recipient.back()))
                recipient.pop_back();
            // Certain directly under the title, Likely further down, and Guessed without a title.
            const bool underTitle = FTitleLast && i == *FTitleLast + 1;
            Propose(&TDocumentFields::MainRecipient, Utf8Of(recipient),
                    underTitle ? TCertainty::Certain
                    : FTitleLast ? TCertainty::Likely
                                : TCertainty::Guessed,
                    underTitle ? "The line under the title that ends with a colon."
                    : FTitleLast ? "A line after the title that ends with a colon."
                                : "A line ending with a colon; the document has no title to "
                                  "place it.",
                    {i});
            FRecipientLine = i;
            return;
        }
        NotRead(&TDocumentFields::MainRecipient,
                FTitleLast ? "No line under the title ends with a colon (a document addressed to "
                            "no one, or a recipient written elsewhere)."
                          : "No title, and no recipient line ending with a colon.");
    }

    // A signature line is short, no sentence, no attachment line and no letter formula. It does
    // not start with a digit and lies below the title and the recipient.
    bool MayBeSignatureLine(size_t line) const {
        const std::u32string& bare = FLines[line].Bare;
        if (bare.size() > 60 || EndsAsSentence(bare) || bare.starts_with(U"附件")) return false;
        // A letter's closing formula is no signature.
        if (bare == U"此致" || bare == U"敬礼" || bare == U"此复" || bare.starts_with(U"特此"))
            return false;
        if (DigitValue(bare.front()) >= 0) return false;
        if (bare.find(U'。') != std::u32string::npos) return false;
        if (FTitleLast && line <= *FTitleLast) return false;
        if (FRecipientLine && line <= *FRecipientLine) return false;
        return true;
    }

    // The first line after the title that is a date and nothing else; the
    // short lines just above it are the signature.
    void FindDateAndSignature() {
        // The search starts after the lowest anchor found: recipient, then title, then number,
        // else the top.
        const size_t from = FRecipientLine   ? *FRecipientLine + 1
                            : FTitleLast     ? *FTitleLast + 1
                            : FNumberLine    ? *FNumberLine + 1
                                            : 0;
        for (size_t i = from; i < FLines.size(); ++i) {
            const std::optional<std::string> date = ReadChineseDate(FLines[i].Text);
            if (!date) continue;
            FDateLine = i;
            const TParagraphAlignment dateAlignment = FParagraphs[FLines[i].Paragraph].Alignment;
            // A date set right has its signature set right above it.
            const auto aligned = [&](size_t line) {
                return dateAlignment != TParagraphAlignment::Right ||
                       FParagraphs[FLines[line].Paragraph].Alignment == dateAlignment;
            };
            for (size_t k = i; k > from && i - k < MaxSignatureLines && MayBeSignatureLine(k - 1) &&
                               aligned(k - 1);
                 --k)
                FSignatureLines.insert(FSignatureLines.begin(), k - 1);
            for (const size_t line : FSignatureLines)
                for (std::u32string& organ : OrgansOf(FLines[line].Text))
                    FSignatureOrgans.push_back(std::move(organ));
            const TParagraphAlignment alignment = FParagraphs[FLines[i].Paragraph].Alignment;
            // "Placed" means the date is set right or has a signature; "layout" means a title was
            // found. Both give Certain, one gives Likely, and neither gives Guessed.
            const bool placed = alignment == TParagraphAlignment::Right || !FSignatureLines.empty();
            const bool layout = FTitleLast.has_value();
            TCertainty certainty = TCertainty::Guessed;
            std::string reason;
            if (placed && layout) {
                certainty = TCertainty::Certain;
                reason = "The date under the signature at the end of the document.";
            } else if (placed || layout) {
                certainty = TCertainty::Likely;
                reason = layout ? "The first line after the title that is a date alone."
                                : "A date alone under a signature, in a document without a "
                                  "title.";
            } else {
                reason = "A line that is a date alone, in a document without the layout.";
            }
            Propose(&TDocumentFields::DocumentDate, *date, certainty, reason, {i});
            return;
        }
        NotRead(&TDocumentFields::DocumentDate,
                "No line after the title is a date alone (\"2026年12月11日\" or "
                "\"二〇二六年十二月十一日\").");
    }

    void FindReleaseNote() {
        // A release note is looked for after the date, or from the top without one.
        const size_t from = FDateLine ? *FDateLine + 1 : 0;
        for (size_t i = from; i < FLines.size(); ++i) {
            const std::optional<TReleaseLevel> note = ReadReleaseNote(FLines[i].Text);
            if (!note) continue;
            // A stated level after a date is Certain; a stated level or a date alone is Likely; an
            // inferred level without a date is Guessed.
            TCertainty certainty = note->Stated && FDateLine ? TCertainty::Certain
                                   : note->Stated || FDateLine ? TCertainty::Likely
                                                              : TCertainty::Guessed;
            Propose(&TDocumentFields::ReleaseLevel, note->Level, certainty,
                    note->Stated ? "The release note in brackets after the date."
                                 : "The release note keeps the document from the public: "
                                   "a specific range.",
                    {i});
            return;
        }
        NotRead(&TDocumentFields::ReleaseLevel,
                "The document has no release note such as \"（此件公开发布）\".");
    }

    static std::u32string Joined(const std::vector<std::u32string>& organs) {
        std::u32string text;
        for (const std::u32string& organ : organs) {
            if (!text.empty()) text += U'、';
            text += organ;
        }
        return text;
    }

    static std::u32string Concatenated(const std::vector<std::u32string>& organs) {
        std::u32string text;
        for (const std::u32string& organ : organs)
            text += organ;
        return text;
    }

    // The masthead names the issuing organs; the signature before the date
    // names them again.
    void ProposeIssuingUnit() {
        const bool masthead = HasMasthead();
        const bool signature = !FSignatureOrgans.empty();
        const bool agree =
            masthead && signature &&
            Concatenated(FMastheadOrgans) == Concatenated(FSignatureOrgans);
        if (masthead) {
            std::vector<size_t> sources = FMastheadLines;
            if (agree) sources.insert(sources.end(), FSignatureLines.begin(), FSignatureLines.end());
            // Whether any masthead line looks like one. Without a number, FindMasthead takes only
            // such lines, so this is then true.
            bool stated = false;
            for (const size_t line : FMastheadLines)
                stated = stated || EndsWithText(FLines[line].Bare, U"文件") || IsRed(line) ||
                         IsLarge(line);
            // Agreement gives Certain. A masthead-like masthead without a signature is also
            // Certain, but with a signature that disagrees it is Likely. A masthead that is only
            // the text above the number is Likely.
            TCertainty certainty = agree    ? TCertainty::Certain
                                   : stated ? (signature ? TCertainty::Likely : TCertainty::Certain)
                                            : TCertainty::Likely;
            std::string reason = "The masthead";
            if (FMastheadOrgans.size() > 1) reason += " of a joint document, its organs joined by 、";
            if (agree)
                reason += ", the signature before the date agreeing.";
            else if (signature)
                reason += "; the signature before the date reads \"" +
                          Utf8Of(Joined(FSignatureOrgans)) + "\".";
            else
                reason += stated ? "." : ", above the document number.";
            // A joint masthead is Certain only when the signature agrees.
            if (FMastheadOrgans.size() > 1 && certainty == TCertainty::Certain && !agree)
                certainty = TCertainty::Likely;
            Propose(&TDocumentFields::IssuingUnit, Utf8Of(Joined(FMastheadOrgans)), certainty,
                    reason, sources);
        } else if (signature) {
            // Without a masthead the signature names the unit: Likely with a title, Guessed
            // without one.
            Propose(&TDocumentFields::IssuingUnit, Utf8Of(Joined(FSignatureOrgans)),
                    FTitleLast ? TCertainty::Likely : TCertainty::Guessed,
                    "The signature before the date; the document has no masthead.",
                    FSignatureLines);
        } else {
            NotRead(&TDocumentFields::IssuingUnit,
                    "The document has no masthead and no signature before a date.");
        }
    }

    const std::vector<TDocxParagraph>& FParagraphs;
    const std::vector<TLine> FLines;
    TLayoutReading FReading;
    std::optional<size_t> FNumberLine;
    std::optional<size_t> FTitleFirst;
    std::optional<size_t> FTitleLast;
    std::optional<size_t> FRecipientLine;
    std::optional<size_t> FDateLine;
    std::vector<size_t> FMastheadLines;
    std::vector<std::u32string> FMastheadOrgans;
    std::vector<size_t> FSignatureLines;
    std::vector<std::u32string> FSignatureOrgans;
};

} // namespace

// Builds a reader for these paragraphs and reads once; the reader holds a reference, so the
// paragraphs must stay alive until Read returns.
TLayoutReading ReadOfficialLayout(const std::vector<TDocxParagraph>& paragraphs) {
    return TReader(paragraphs).Read();
}
