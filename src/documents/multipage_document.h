// A multipage document gathered page by page in a work file of the save folder
// and placed under its target when its last page is in.
#pragma once
#include "imgserv/external_save.h"

#include "support/failure.h"

struct GatheredDocument {
    char WorkFile[129];  // SavePath with "mpscan.tmp"
    bool InWorkFile;     // the pages gathered so far lie in the work file
    DocumentEnd End;     // where the work file's last page is, when known
};

// The work file's name in savePath; false (why) when it does not fit.
bool NameWorkFile(const char* savePath, GatheredDocument* document, Failure& why);
// A document left in the work file by a placement that failed is kept aside;
// true when the work file is free.
bool SetAsideWorkFile(const GatheredDocument& document);
// The page just saved under page joins the document as its page pages + 1; it is
// deleted only once its content is safely in the work file. false: it stays where it is.
bool GatherPage(GatheredDocument* document, const char* page, int pages);
// The document leaves the work file for target, or stays and is logged; where it
// lies afterwards.
const char* PlaceDocument(GatheredDocument* document, const char* target);
// A page that could not join its document is kept under a name that tells what it
// is, the document's name and the page's number ("SCAN0004_page3.TIF"; a free name
// when that is taken), off the target name, so that the pages gathered before it can
// take it. lies (129 bytes): where the page lies afterwards.
void KeepPageApart(const char* from, const char* document, int number, char* lies);
