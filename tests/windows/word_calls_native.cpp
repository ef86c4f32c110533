// The export's Word calls (AddExportDocument) on the recording stand-in: the
// transcript that the same calls through COM under Wine must reproduce
// (word_calls_com.cpp).
#include "automation_server.h"
#include "exception.h"
#include "print_lines.h"
#include "recording_automation.h"
#include "word_calls_inputs.h"
#include "word_document_calls.h"

namespace {

std::string Run(int failAtCall) {
    trelvanic::test::RecordingAutomation automation;
    automation.FailAtCall = failAtCall;
    TAutoObject word = automation.CreateInstance(kWordProgId);
    automation.Log.clear();
    TWordApplication application;
    try {
        AddExportDocument(std::move(word), application, kTestUsageNote, [&] {
            automation.Log.push_back("information text");
            return std::u16string(kTestInformation);
        });
    } catch (const Exception&) {
        automation.Log.push_back("exception");
    }
    return TranscriptBlock(failAtCall ? "failing call " + std::to_string(failAtCall) : "export",
                           automation.Log, automation.Held());
}

} // namespace

int main() {
    std::string lines = Run(0);
    for (int failing = 1; failing <= kWordCallCount; ++failing)
        lines += Run(failing);
    return PrintLines(lines);
}
