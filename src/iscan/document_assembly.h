// The documents of a scan run: each written page joins the document under way,
// which is placed under its target and announced to the host when complete.
#pragma once

struct DocumentUnderWay {
    char Target[129];  // the target its first page fixed
    bool Complete;     // no page of it was lost
};

void BeginDocument(DocumentUnderWay* document);
// The page the run just wrote (deskewed first where asked) joins the document.
void TakeWrittenPage(DocumentUnderWay* document);
// A page of a multipage document could not be saved: the document ends here.
void LoseFailedPage(DocumentUnderWay* document);
// A complete document with pages is placed and announced; lastSaved (129 bytes)
// takes its name and *runPages its pages. With AutoName the next document gets a name
// of its own.
void FinishDocument(const DocumentUnderWay& document, char* lastSaved, int* runPages);
