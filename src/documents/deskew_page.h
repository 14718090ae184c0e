// A saved page straightened by the host's imaging library, in place.
#pragma once

#include "host/host_suite.h"
#include "support/failure.h"

// target split as the host's file layer names it, FileName and SavePath filling
// what target does not give.
void SpecificationOfTarget(const char* target, FileSpecification* fileSpec);
// The deskewed copy is written under a free name and takes the page's place through
// the host's file layer. The page's name always holds a complete page: the original
// steps aside, the copy takes its name, and only then does the original go.
// false (why) only when the page could not take its name back and lies elsewhere;
// a page that could not be deskewed stays as scanned.
bool DeskewPage(const char* target, int32_t format, Failure& why);
