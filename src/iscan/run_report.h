// What a scan run tells the operator besides its error boxes: the page under
// way and its document in the scan dialog's caption, what the run saved when
// it ends, and what a batch asks after a request that brought no page.
#pragma once
#include <cstdint>

class RunReport {
public:
    RunReport();
    ~RunReport();  // the summary, in the caption and the log
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // Before the page request: its number in the document, and the document's
    // file name when it is known already (null or "" when not).
    void PageStarting(int32_t page, const char* document);
    void DocumentSaved(int32_t pages);

private:
    int32_t documents_ = 0;
    int32_t pages_ = 0;
    int32_t skippedBefore_;  // the driver's count of blank sheets, -1 when it keeps none
};

// The caption the driver's dialog gives, once the operator acts on the idle dialog.
void RestoreScanCaption();

// The question after a request that brought no page in a batch or multipage
// run; noPage: the driver said there was none (else it failed). True for Retry.
bool AskContinueScanning(bool noPage);
// A single scan the driver answered "no page".
void TellNoPage();
